// The desktop's scriptable ad layer: scripts taken in request order, readiness from the script
// next in line, and the answers sent through the given native methods one a frame, from the
// frame after showAd.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "host/desktop_ads.h"
#include "host/desktop_java_side.h"

using namespace engine;
using namespace engine::java;
using engine::jni::Helper;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Native methods cannot capture: they write to one journal.
std::vector<std::string>& heard() {
  static std::vector<std::string> lines;
  return lines;
}
JNIEnv* heardEnv = nullptr;

void started(JNIEnv* env, jclass) {
  heardEnv = env;
  heard().push_back("started");
}
void showing(JNIEnv*, jclass) { heard().push_back("showing"); }
void completed(JNIEnv*, jclass) { heard().push_back("completed"); }
void closed(JNIEnv*, jclass) { heard().push_back("closed"); }
void failed(JNIEnv*, jclass) { heard().push_back("failed"); }

class DesktopAdsTest : public engine::test::JavaEnvTest {
 protected:
  void SetUp() override {
    JavaEnvTest::SetUp();
    heard().clear();
    DesktopJavaSide(DesktopJavaConfig{}).install();
    ads.emplace(AdProviderNatives{&started, &showing, &completed, &closed, &failed});
    ads->install();
  }
  void TearDown() override {
    ads.reset();
    JavaEnvTest::TearDown();
  }
  static bool ready(int unit) { return Helper::callStatic<bool>(kMellixAdsClass, "isAdReady", unit); }
  static void show(int unit) { Helper::callStatic<void>(kMellixAdsClass, "showAd", unit, std::string("p") + std::to_string(unit)); }

  engine::test::Harness h;
  std::optional<DesktopAds> ads;
};

}  // namespace

TEST_F(DesktopAdsTest, EachAnswerArrivesOneCallbackAFrameAfterTheRequest) {
  struct Case {
    AdAnswer answer;
    std::vector<std::string> callbacks;
  };
  const std::vector<Case> cases = {
      {AdAnswer::kCompleted, {"started", "showing", "completed", "closed"}},
      {AdAnswer::kClosedEarly, {"started", "showing", "closed"}},
      {AdAnswer::kFailed, {"failed"}},
      {AdAnswer::kNoAnswer, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    heard().clear();
    ads->push({true, c.answer});
    show(8);
    EXPECT_THAT(heard(), IsEmpty()) << "never inside showAd";
    for (size_t frame = 1; frame <= c.callbacks.size(); ++frame) {
      h.step();
      EXPECT_EQ(heard().size(), frame);
    }
    h.advance(30.0f);
    EXPECT_EQ(heard(), c.callbacks);
    EXPECT_EQ(ads->pendingCallbacks(), 0u);
  }
  EXPECT_EQ(heardEnv, Helper::getEnv()) << "called with the GL thread's environment";
  ASSERT_EQ(ads->shown().size(), cases.size());
  EXPECT_EQ(ads->shown()[2].unit, 8);
  EXPECT_EQ(ads->shown()[2].placement, "p8");
  EXPECT_EQ(ads->shown()[2].answer, AdAnswer::kFailed);
}

TEST_F(DesktopAdsTest, ScriptsAreTakenInRequestOrderThenTheDefault) {
  EXPECT_TRUE(ready(6)) << "the default: ready, watched to the end";
  ads->push({false, AdAnswer::kFailed});
  ads->push({true, AdAnswer::kClosedEarly});
  EXPECT_FALSE(ready(6));
  EXPECT_FALSE(ready(17)) << "asking does not take the script";
  show(6);
  EXPECT_TRUE(ready(6));
  show(7);
  EXPECT_EQ(ads->queued(), 0u);
  ads->setDefault({false, AdAnswer::kNoAnswer});
  EXPECT_FALSE(ready(6));
  show(9);
  h.advance(1.0f);
  EXPECT_THAT(heard(), ElementsAre("failed", "started", "showing", "closed"))
      << "the second video's answers wait for the first's";
  ASSERT_EQ(ads->shown().size(), 3u);
  EXPECT_EQ(ads->shown()[2].answer, AdAnswer::kNoAnswer);
}

TEST_F(DesktopAdsTest, AnswersStillToComeAreDroppedWithTheAdLayer) {
  show(8);
  h.step(2);
  ads.reset();
  h.advance(1.0f);
  EXPECT_THAT(heard(), ElementsAre("started", "showing"));
}

TEST_F(DesktopAdsTest, AMissingNativeMethodIsSkippedWithALogLine) {
  ads.emplace(AdProviderNatives{&started, nullptr, &completed, &closed, &failed});
  ads->install();
  show(8);
  h.advance(1.0f);
  EXPECT_THAT(heard(), ElementsAre("started", "completed", "closed"));
  EXPECT_TRUE(logcap::contains("no native method given"));
}
