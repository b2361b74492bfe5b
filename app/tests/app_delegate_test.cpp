// The application's start: what the entry point makes, the launch steps in their order, the
// design resolution for each kind of screen, and the order of the background and foreground steps.
#include "app/launch/app_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch/splash_scene.h"
#include "app/sounds.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/jni/jni_types.h"
#include "engine/platform/file_system.h"
#include "engine/platform/gl_view.h"
#include "engine/platform/glue.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"
#include "tools/sim/offline_api.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using engine::LanguageType;

// Each analytics call with what could be seen of the launch when it came.
struct Step {
  std::string what;
  bool popupsOff = false;
  bool languagesSet = false;  // the game's twelve, rather than the framework's default list
  bool hasView = false;
  size_t audioCalls = 0;
  bool animating = false;
  bool deploymentRead = false;
};

class Journal : public StatsSink {
 public:
  Journal() { Stats::setSink(this); }
  ~Journal() override { Stats::setSink(nullptr); }

  std::vector<Step> steps;
  nlohmann::json networkParams;

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Step& s : steps) out.push_back(s.what);
    return out;
  }

  void platformEvent(const std::string& name, const nlohmann::json* params) override {
    if (name == "Ad_network_status" && params) networkParams = *params;
    note("event " + name);
  }
  void platformUserProperty(const std::string& name, const std::string&) override { note("property " + name); }
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override { note("launch"); }
  void ownServiceEnterBackground() override { note("background"); }
  void ownServiceEnterForeground() override { note("foreground"); }
  void attributionEvent(const std::string&) override {}

 private:
  static bool languagesSet() {
    const auto& langs = zorva::getSupportedLangs();
    return langs.size() == 12 && langs[1] == LanguageType::Japanese;
  }
  void note(const std::string& what) {
    engine::Director* d = engine::Director::getInstance();
    steps.push_back({what, !engine::FileSystem::getInstance()->missingFilePopups(),
                     languagesSet(), d->getView() != nullptr,
                     engine::AudioEngine::journal().size(), d->isAnimating(),
                     !zorva::kPrivacyUrl().empty()});
  }
};

engine::test::HarnessConfig config(engine::Size frame = {750, 1334}, bool createGLView = false) {
  engine::test::HarnessConfig c;
  c.assetRoots = {engine::test::assetsDir()};
  c.frameSize = frame;
  c.createGLView = createGLView;
  return c;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::java::installDesktopEnv();
    engine::java::DesktopJavaConfig java = engine::java::DesktopJavaConfig::standard();
    java.networkStatus = "wifi";
    engine::java::DesktopJavaSide(java).install();
  }
  void TearDown() override {
    engine::java::DesktopEnv::instance().reset();
    engine::logcap::setEcho(true);
  }
  bool launch(engine::test::Harness& h) {
    // The home scene's first requests go to the loopback server, not out of the machine.
    pointApiAt(h.http().baseUrl() + "/api/");
    return h.launch([] { engine_android_main(nullptr); });
  }
};

TEST_F(LaunchTest, TheEntryPointMakesTheApplicationObjectAndLogsItsName) {
  engine::test::Harness h(config());
  ASSERT_EQ(engine::Application::getInstance(), nullptr);
  engine_android_main(nullptr);
  EXPECT_NE(dynamic_cast<AppDelegate*>(engine::Application::getInstance()), nullptr);
  bool logged = false;
  for (const engine::LogLine& line : h.log())
    logged |= line.channel == engine::LogChannel::Android && line.tag == "main" &&
              line.text.find("engine_android_main") != std::string::npos;
  EXPECT_TRUE(logged);

  // A second object replaces the first; there is still exactly one.
  engine_android_main(nullptr);
  EXPECT_NE(dynamic_cast<AppDelegate*>(engine::Application::getInstance()), nullptr);
}

TEST_F(LaunchTest, LaunchRunsItsStepsInOrder) {
  engine::test::Harness h(config());
  Journal journal;
  ASSERT_TRUE(launch(h));

  EXPECT_EQ(engine::GLView::getContextAttributes(), (engine::ContextAttributes{8, 8, 8, 8, 24, 8, 0}));

  // Analytics start, then the time tracker's first-launch properties; neither sees the languages
  // or a view yet, and both come after the missing-file popups are off.
  ASSERT_GE(journal.steps.size(), 3u);
  EXPECT_EQ(journal.steps.front().what, "launch");
  EXPECT_TRUE(journal.steps.front().deploymentRead) << "the deployment settings come before analytics";
  const Step& network = journal.steps.back();
  EXPECT_EQ(network.what, "event Ad_network_status");
  for (size_t i = 0; i + 1 < journal.steps.size(); ++i) {
    SCOPED_TRACE(journal.steps[i].what);
    EXPECT_TRUE(journal.steps[i].popupsOff);
    EXPECT_FALSE(journal.steps[i].languagesSet);
    EXPECT_FALSE(journal.steps[i].hasView);
    EXPECT_EQ(journal.steps[i].audioCalls, 0u);
    if (i > 0) {
      EXPECT_EQ(journal.steps[i].what.rfind("property ", 0), 0u);
    }
  }
  EXPECT_THAT(journal.names(), ::testing::Contains("property continuous_login_days"));

  // The network status is the last step: by then the languages, the view, the home scene and
  // the sounds are all in place.
  EXPECT_EQ(journal.networkParams, (nlohmann::json{{"st", "wifi"}}));
  EXPECT_TRUE(network.languagesSet);
  EXPECT_TRUE(network.hasView);
  EXPECT_THAT(zorva::getSupportedLangs(),
              ElementsAre(LanguageType::English, LanguageType::Japanese, LanguageType::Korean,
                          LanguageType::Portuguese, LanguageType::French, LanguageType::German,
                          LanguageType::Spanish, LanguageType::Russian, LanguageType::Chinese,
                          LanguageType::ChineseTraditional, LanguageType::Italian, LanguageType::Dutch));
  EXPECT_EQ(zorva::L_STR("SETTING"), "SETTINGS") << "the string tables are loaded";

  // Every effect is preloaded before the looping track starts.
  const auto& audio = h.audio();
  ASSERT_EQ(audio.size(), network.audioCalls);
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(audio.back().op, "play");
  EXPECT_EQ(audio.back().file, Sounds::kBackgroundMusic);
  EXPECT_TRUE(audio.back().loop);
  size_t preloads = 0;
  for (size_t i = 0; i + 1 < audio.size(); ++i) preloads += audio[i].op == "preload";
  EXPECT_EQ(preloads, audio.size() - 1);

  engine::Director* director = engine::Director::getInstance();
  ASSERT_NE(director->getView(), nullptr);
  EXPECT_EQ(director->getView()->getViewName(), "Crodmere");
  EXPECT_FALSE(engine::FileSystem::getInstance()->missingFilePopups());

  h.step();
  auto* home = dynamic_cast<SplashScene*>(h.runningScene());
  ASSERT_NE(home, nullptr) << "the home scene is the first scene";
  EXPECT_NE(h.find("splash_bg"), nullptr);
  EXPECT_NE(h.find("loading"), nullptr) << "the first home scene of a process shows the loading layout";
}

// The design area keeps the frame's aspect ratio with at least 750 x 1334 design units, and the
// whole of it is shown.
TEST_F(LaunchTest, TheDesignResolutionFollowsTheFramesAspectRatio) {
  struct Case {
    engine::Size frame;
    engine::Size design;
  };
  const float tall = 1080.f / 2400.f;
  const float tablet = 1536.f / 2048.f;
  const float hd = 1080.f / 1920.f;
  const Case cases[] = {
      {{1080, 2400}, {750, 750 / tall}},   // taller than the reference: wider is fixed
      {{1080, 1920}, {1334 * hd, 1334}},   // 0.5625, just above the threshold: 750.375 wide
      {{750, 1334}, {750, 1334}},          // exactly the threshold takes the second branch
      {{1536, 2048}, {1334 * tablet, 1334}},
      {{2048, 1536}, {1334 * (2048.f / 1536.f), 1334}},  // landscape
      {{0, 1334}, {750, 1334}},            // no area: the reference size
      {{750, 0}, {750, 1334}},
      {{0, 0}, {750, 1334}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
    const engine::Size design = AppDelegate::designResolutionFor(c.frame);
    EXPECT_FLOAT_EQ(design.width, c.design.width);
    EXPECT_FLOAT_EQ(design.height, c.design.height);
  }
  EXPECT_FLOAT_EQ(AppDelegate::designResolutionFor({1080, 1920}).width, 750.375f);
}

TEST_F(LaunchTest, LaunchSetsTheDesignResolutionOnTheViewItMakes) {
  engine::test::Harness h(config({1080, 2400}));
  ASSERT_TRUE(launch(h));
  engine::GLView* view = engine::Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getViewName(), "Crodmere");
  EXPECT_FLOAT_EQ(view->getDesignResolution().width, 750);
  EXPECT_FLOAT_EQ(view->getDesignResolution().height, 750 / (1080.f / 2400.f));
  EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ShowAll);
  EXPECT_FLOAT_EQ(view->getScaleX(), 1.44f);
}

TEST_F(LaunchTest, AnExistingViewIsKeptAndItsFrameDecides) {
  engine::test::Harness h(config({1536, 2048}, true));
  ASSERT_TRUE(launch(h));
  engine::GLView* view = engine::Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->getViewName(), "Crodmere");
  EXPECT_FLOAT_EQ(view->getDesignResolution().width, 1334 * 0.75f);
  EXPECT_FLOAT_EQ(view->getDesignResolution().height, 1334);
}

TEST_F(LaunchTest, BackgroundAndForegroundRunTheirStepsInOrder) {
  engine::test::Harness h(config());
  Journal journal;
  ASSERT_TRUE(launch(h));
  // Before the home scene has even entered.
  journal.steps.clear();
  const size_t audioBefore = h.audio().size();

  engine::glue::pause();
  ASSERT_EQ(journal.names(), std::vector<std::string>{"background"});
  EXPECT_FALSE(journal.steps[0].animating) << "the loop stops first";
  ASSERT_EQ(h.audio().size(), audioBefore + 1);
  EXPECT_EQ(h.audio().back().op, "pauseAll");
  EXPECT_EQ(journal.steps[0].audioCalls, audioBefore + 1) << "sounds before analytics";

  // Frozen: frames do not advance while in the background.
  const uint64_t frames = engine::Director::getInstance()->getTotalFrames();
  h.step(5);
  EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);

  engine::glue::resume();
  ASSERT_EQ(journal.names(), (std::vector<std::string>{"background", "foreground"}));
  EXPECT_TRUE(journal.steps[1].animating);
  EXPECT_EQ(h.audio().back().op, "resumeAll");
  EXPECT_EQ(journal.steps[1].audioCalls, audioBefore + 2);
  h.step();
  EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames + 1);
}

}  // namespace
