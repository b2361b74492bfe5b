#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numeric>
#include <set>

#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "framework/services/util/colors.h"
#include "framework/services/util/dates.h"
#include "framework/services/util/digest.h"
#include "framework/services/util/screen.h"
#include "framework/services/util/shuffle.h"
#include "framework/services/util/strings.h"
#include "harness_support.h"
#include "test_support.h"

using engine::Color4B;
using svc_test::localTime;

namespace {

class UtilsTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    // Local dates are computed in a fixed zone, so the expected values hold on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    HarnessTest::SetUp();
  }
};

TEST_F(UtilsTest, Md5DigestsMatchTheKnownAnswersInBase64) {
  // RFC 1321's test suite, with the digests written in Base64.
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "1B2M2Y8AsgTpgAmY7PhCfg=="},
      {"a", "DMF1ucDxtqgxw5niaXcmYQ=="},
      {"abc", "kAFQmDzST7DWlj99KOF/cg=="},
      {"message digest", "+WtpfXy3k41SWi8xqvFh0A=="},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "V+30oivjyVWsSdouIQe2eg=="},
  };
  for (const auto& c : cases) EXPECT_EQ(zorva::computeMD5(c.text), c.digest) << c.text;

  // A file of several 4096-byte blocks gives the digest of its bytes.
  const std::string bytes(10000, 'z');
  std::ofstream(writable("blob.bin"), std::ios::binary) << bytes;
  EXPECT_EQ(zorva::computeFileMD5(writable("blob.bin")), zorva::computeMD5(bytes));
  EXPECT_EQ(zorva::computeFileMD5(writable("missing.bin")), "");
  EXPECT_EQ(zorva::computeFileMD5(""), "");
}

TEST_F(UtilsTest, ColourTexts) {
  struct Case {
    const char* text;
    Color4B expected;
  };
  const Case cases[] = {
      {"#f80", {255, 136, 0, 255}},   {"#ff8800", {255, 136, 0, 255}}, {"#FF8800", {255, 136, 0, 255}},
      {"#80ff8800", {255, 136, 0, 128}}, {"ff8800", Color4B::WHITE},     {"#ff880", Color4B::WHITE},
      {"", Color4B::WHITE},           {"#", Color4B::WHITE},           {"#zz8800", {0, 136, 0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(zorva::toColor4B(c.text), c.expected) << c.text;

  const nlohmann::json element = {{"color", "#102030"}, {"number", 5}};
  EXPECT_EQ(zorva::getColor(element, "color"), Color4B(16, 32, 48, 255));
  EXPECT_EQ(zorva::getColor(element, "number"), Color4B::WHITE);
  EXPECT_EQ(zorva::getColor(element, "absent"), Color4B::WHITE);
  EXPECT_EQ(zorva::getColor(nlohmann::json("#000"), "color"), Color4B::WHITE);
}

TEST_F(UtilsTest, LabOfReferenceColours) {
  struct Case {
    engine::Color4F rgb;
    float l, a, b;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 100.f, 0.f, 0.f},
      {{0, 0, 0, 0.5f}, 0.f, 0.f, 0.f},
      {{1, 0, 0, 1}, 53.24f, 80.09f, 67.20f},
      {{0, 0, 1, 1}, 32.30f, 79.19f, -107.86f},
  };
  for (const auto& c : cases) {
    const zorva::LabColor lab = zorva::rgb2lab(c.rgb);
    EXPECT_NEAR(lab.l, c.l, 0.05f);
    EXPECT_NEAR(lab.a, c.a, 0.05f);
    EXPECT_NEAR(lab.b, c.b, 0.05f);
    EXPECT_EQ(lab.alpha, c.rgb.a);
  }
}

TEST_F(UtilsTest, DurationsAndMonthNames) {
  zorva::loadStrings();
  EXPECT_EQ(zorva::formatDuration(59), "00:59");
  EXPECT_EQ(zorva::formatDuration(3599), "59:59");
  EXPECT_EQ(zorva::formatDuration(3600), "01:00:00");
  EXPECT_EQ(zorva::formatDuration(86399), "23:59:59");
  EXPECT_EQ(zorva::formatDuration(86400 + 3600 + 61), "01d 01h");
  EXPECT_EQ(zorva::formatDuration(12 * 86400 + 5 * 3600), "12d 05h");
  EXPECT_EQ(zorva::getMonthName(1), "January");
  EXPECT_EQ(zorva::getAbbrMonthName(12), "Dec");
  EXPECT_EQ(zorva::getMonthName(0), "");
  EXPECT_EQ(zorva::getAbbrMonthName(13), "");
  zorva::setLang(engine::LanguageType::German);
  EXPECT_EQ(zorva::getMonthName(3), "März");
}

TEST_F(UtilsTest, CalendarArithmetic) {
  EXPECT_EQ(zorva::daysInMonth(1900, 2), 28);
  EXPECT_EQ(zorva::daysInMonth(2000, 2), 29);
  EXPECT_EQ(zorva::daysInMonth(2024, 2), 29);
  EXPECT_EQ(zorva::daysInMonth(2023, 2), 28);
  EXPECT_EQ(zorva::daysInMonth(2023, 4), 30);
  EXPECT_EQ(zorva::daysInMonth(2023, 13), 31);
  EXPECT_EQ(zorva::getWeekDay(2024, 1, 1), 1);
  EXPECT_EQ(zorva::getWeekDay(2023, 12, 31), 0);

  struct Case {
    const char* what;
    int64_t from;
    int months;
    int64_t expected;
  };
  const Case months[] = {
      {"31 Jan + 1: last of Feb", localTime(2023, 1, 31, 10, 30), 1, localTime(2023, 2, 28, 10, 30)},
      {"31 Jan 2024 + 1: leap Feb", localTime(2024, 1, 31), 1, localTime(2024, 2, 29)},
      {"30 Apr + 1: last of May", localTime(2023, 4, 30), 1, localTime(2023, 5, 31)},
      {"15 Mar + 11", localTime(2023, 3, 15), 11, localTime(2024, 2, 15)},
      {"15 Mar + 25", localTime(2023, 3, 15), 25, localTime(2025, 4, 15)},
      {"30 Jan + 1: cut to Feb", localTime(2023, 1, 30), 1, localTime(2023, 2, 28)},
      {"15 Mar - 3", localTime(2023, 3, 15), -3, localTime(2022, 12, 15)},
  };
  for (const auto& c : months) EXPECT_EQ(zorva::addMonths(c.from, c.months), c.expected) << c.what;
  EXPECT_EQ(zorva::addYears(localTime(2024, 2, 29), 1), localTime(2025, 3, 1));
  EXPECT_EQ(zorva::addDays(localTime(2023, 12, 31), 2), localTime(2024, 1, 2));
  EXPECT_EQ(zorva::formatDate(localTime(2024, 3, 7, 23, 59)), "03/07/2024");
}

TEST_F(UtilsTest, RemainingTimeTodayCountsToLocalMidnight) {
  engine::clock::setWallBase(localTime(2024, 5, 1, 23, 0, 0));
  EXPECT_EQ(zorva::getRemainTimeToday(), 3600);
  engine::clock::setWallBase(localTime(2024, 5, 1, 0, 0, 0));
  EXPECT_EQ(zorva::getRemainTimeToday(), 86400);
}

TEST_F(UtilsTest, StringHelpers) {
  std::string text = "aaa";
  zorva::replaceAll(text, "a", "aa");
  EXPECT_EQ(text, "aaaaaa");
  text = "a-b-c";
  zorva::replaceAll(text, "", "x");
  EXPECT_EQ(text, "a-b-c");
  zorva::replaceAll(text, "-", "");
  EXPECT_EQ(text, "abc");

  EXPECT_EQ(zorva::baseFileName("dir/file.png"), "file.png");
  EXPECT_EQ(zorva::baseFileName("file.png"), "");
  EXPECT_EQ(zorva::baseFileName("dir/"), "");
  EXPECT_EQ(zorva::baseFileName("dir/file"), "");
  EXPECT_EQ(zorva::basename("a/b\\c.png"), "a/b");
  EXPECT_EQ(zorva::basename("c.png"), "c.png");

  EXPECT_EQ(zorva::to_string("%s-%03d", "lv", 7), "lv-007");
  EXPECT_EQ(zorva::to_string("%s", std::string(300, 'x').c_str()), std::string(127, 'x'));
}

TEST_F(UtilsTest, ShuffleIsAPermutationThatRepeatsUnderTheSameSeed) {
  std::vector<int> a(20), b(20);
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 0);
  engine::random::seed(7);
  zorva::shuffle(a.begin(), a.end());
  engine::random::seed(7);
  zorva::shuffle(b.begin(), b.end());
  EXPECT_EQ(a, b);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(20);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
  EXPECT_NE(a, identity);

  // Every order of three elements comes up.
  std::set<std::vector<int>> seen;
  for (int i = 0; i < 200; ++i) {
    std::vector<int> three = {1, 2, 3};
    zorva::shuffle(three.begin(), three.end());
    seen.insert(three);
  }
  EXPECT_EQ(seen.size(), 6u);
  std::vector<int> one = {5};
  zorva::shuffle(one.begin(), one.end());
  EXPECT_EQ(one, std::vector<int>{5});
}

TEST_F(UtilsTest, SafeAreaIsTheVisibleRectangleWhenTheJavaSideHasNoCutout) {
  h().runScene(engine::Scene::create());
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  ASSERT_GT(visible.width, 0);
  EXPECT_EQ(zorva::getSafeAreaRect(), engine::Rect({0, 0}, visible));
}

TEST_F(UtilsTest, SafeAreaIsTheVisibleRectangleLessTheCutoutInDesignUnits) {
  // Pixels as the engine helper delivers them: bottom, left, right, top.
  java().define("org/engine/lib/EngineHelper", "getSafeInsets", "()[I", [](const auto&) {
    return engine::java::JValue{std::vector<int32_t>{60, 20, -10, 120}};
  });
  h().runScene(engine::Scene::create());
  engine::GLView* view = engine::Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  const engine::Size frame = view->getFrameSize();
  // Two pixels to the design unit.
  view->setDesignResolution(frame.width / 2, frame.height / 2, engine::ResolutionPolicy::ExactFit);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Rect halved(10, 30, visible.width - 10, visible.height - 30 - 60);
  EXPECT_EQ(zorva::getSafeAreaRect(), halved);

  // The rectangle is kept until it is reset, then follows the view's new scale.
  view->setDesignResolution(frame.width, frame.height, engine::ResolutionPolicy::ExactFit);
  EXPECT_EQ(zorva::getSafeAreaRect(), halved);
  zorva::resetSafeAreaRect();
  EXPECT_EQ(zorva::getSafeAreaRect(), engine::Rect(20, 60, frame.width - 20, frame.height - 60 - 120));
  size_t asked = 0;
  for (const auto& call : java().calls()) asked += call.method == "getSafeInsets";
  EXPECT_EQ(asked, 1u) << "the insets are asked once per process";
}

TEST_F(UtilsTest, GlobalZOrderReachesEveryDescendant) {
  engine::Node* root = engine::Node::create();
  engine::Node* child = engine::Node::create();
  engine::Node* grandchild = engine::Node::create();
  root->addChild(child);
  child->addChild(grandchild);
  zorva::setGlobalZOrderRecursively(root, 7);
  EXPECT_EQ(root->getGlobalZOrder(), 7.f);
  EXPECT_EQ(child->getGlobalZOrder(), 7.f);
  EXPECT_EQ(grandchild->getGlobalZOrder(), 7.f);
}

}  // namespace
