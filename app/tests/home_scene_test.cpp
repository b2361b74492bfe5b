// The home scene from the entry point: the first launch through loading and consent into the
// lesson, a later launch into the content, a return within the process, the back key, the
// account change, where the play button leads, and the mini event's list and popups.
#include "app/launch/splash_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/launch/app_delegate.h"
#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/jni/jni_types.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/update/update_checker.h"
#include "game/dialogs/att_reward.h"
#include "game/dialogs/message_dialogs.h"
#include "game/dialogs/privacy_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/update_dialogs.h"
#include "game/modes/flip_enter_dialog.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/big_picture_boxes.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/mini_event.h"
#include "game/progression/mini_event_dialogs.h"
#include "game/progression/tests/event_package_fixture.h"
#include "game/social/deeplink_helper.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"
#include "tools/sim/offline_api.h"

namespace {

class HomeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::java::installDesktopEnv();
    engine::java::JavaRegistry::instance().clearCalls();
    engine::java::DesktopJavaSide().install();
    SplashScene::resetResourceLoaded();
    zorva::UpdateChecker::reset();
    engine::test::HarnessConfig config = harnessConfig();
    config.assetRoots = {engine::test::assetsDir()};
    h_ = std::make_unique<engine::test::Harness>(config);
    // The API answers from the loopback server; nothing leaves the machine.
    pointApiAt(h().http().baseUrl() + "/api/");
    // Progress stored before a launch goes where the launch will look for it.
    zorva::BaseDbHelper::setFolder(h().writableDir());
    engine::test::fixtures::virtualFile("res/logo.png", engine::test::fixtures::png(400, 200));
  }
  void TearDown() override {
    h_.reset();
    engine::java::DesktopEnv::instance().reset();
    engine::logcap::setEcho(true);
  }

  virtual engine::test::HarnessConfig harnessConfig() const { return {}; }
  engine::test::Harness& h() { return *h_; }
  void launch() { ASSERT_TRUE(h().launch([] { engine_android_main(nullptr); })); }
  // What a player who accepted the terms and finished the lesson before has stored.
  static void returningPlayer() {
    Settings::set(Settings::kAcceptPrivacy, true);
    Settings::set(Settings::kFirstUse, false);
  }
  static int javaCalls(const char* method) {
    int n = 0;
    for (const auto& call : engine::java::JavaRegistry::instance().calls()) n += call.method == method;
    return n;
  }
  static int notificationRequests() { return javaCalls("requestNotificationPermission"); }
  // The popup of that type on the running scene, or null.
  template <class T>
  T* popup() {
    engine::Scene* scene = h().runningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
  }
  PrivacyDialog* privacyDialog() { return popup<PrivacyDialog>(); }
  // A first start waits for the consent; the player accepts it as soon as it shows.
  void acceptPrivacyWhenAsked() {
    if (Settings::getBool(Settings::kAcceptPrivacy, false)) return;
    ASSERT_TRUE(h().runUntil([this] { return privacyDialog() != nullptr; }));
    h().advance(0.5f);  // the popup's way in
    ASSERT_TRUE(h().tapByName("btn_accept"));
  }
  SplashScene* home() { return dynamic_cast<SplashScene*>(h().runningScene()); }
  bool logged(const std::string& fragment) const { return engine::logcap::contains(fragment); }
  // The first `count` levels of the game finished, as the board scene stores a win.
  static void finishLevels(int count) {
    for (int g = 0; g < count; ++g) {
      Puzzle* p = UserData::shared()->getCurrentPuzzle();
      ASSERT_NE(p, nullptr);
      UserData::shared()->saveFinished(p, 3, nullptr, false);
    }
  }
  // The remote switch of the memory flip mode on, as a run that wants the mode sets it.
  static void flipSwitchOn() {
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.intConfig["flip_open_switch"] = 1;
    engine::java::DesktopJavaSide(config).install();
  }
  // Brings the home content up on a returning player's launch.
  void launchToContent() {
    returningPlayer();
    launch();
    ASSERT_TRUE(h().runUntil([this] { return home() && home()->getContentNode(); }, 6));
    h().advance(1);  // the opening has run
  }
  // The server offers an update whose one button puts it off.
  // With `held`, the answer waits (on the server's thread) until the flag is set, so a test decides
  // that it comes after the start, whatever the machine's speed.
  void serveUpdateMessage(std::shared_ptr<std::atomic<bool>> held = nullptr) {
    h().http().on("GET", "/api/checkUpdate", [held](const engine::test::Request&) {
      for (int i = 0; held && !*held && i < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const nlohmann::json message = {{"title", "New"}, {"msg", "A new version"},
                                      {"buttons", {{{"title", "Later"}, {"action", "cancel"}}}}};
      return engine::test::Reply(200, nlohmann::json{{"result", message}}.dump());
    });
  }
  // Taps the offer's last button (its one message button).
  void tapOfferButton(engine::Node* offer) {
    ASSERT_NE(offer, nullptr);
    std::vector<engine::Node*> buttons =
        h().findAll([](engine::Node* n) { return dynamic_cast<zorva::FlatButton*>(n) != nullptr; }, offer);
    ASSERT_FALSE(buttons.empty());
    h().tapNode(buttons.back());
  }
  // A new home scene replaces the running one, as another scene going home does; answers it once
  // it runs.
  SplashScene* comeBackHome() {
    auto* again = new SplashScene();
    EXPECT_TRUE(again->init(static_cast<zorva::SceneState*>(nullptr)));
    again->autorelease();
    engine::Director::getInstance()->replaceScene(again);
    h().step(2);
    EXPECT_EQ(home(), again);
    return home();
  }
  Puzzle* boardLevel() const {
    GameScene* scene = GameScene::getCurrent();
    return scene ? scene->getPuzzle() : nullptr;
  }

 private:
  std::unique_ptr<engine::test::Harness> h_;
};

TEST_F(HomeSceneTest, FirstLaunchLoadsAsksAndStartsTheLessonOnTheFirstLevel) {
  launch();
  h().step();
  ASSERT_NE(home(), nullptr);
  EXPECT_TRUE(h().isShown(h().find("load_wording"))) << "the loading layout shows first";
  EXPECT_TRUE(SplashScene::isResourceLoaded());
  ASSERT_NE(zorva::ZorvaCache::getCacheEngine(zorva::ZorvaCache::kParticle), nullptr);
  EXPECT_TRUE(zorva::ZorvaCache::getCacheEngine(zorva::ZorvaCache::kParticle)->hasPool("particle/merge_light.plist"))
      << "the pools are filled";
  h().step();
  ASSERT_NE(privacyDialog(), nullptr);

  // Nothing goes on, whatever the player does, until the terms are accepted.
  h().pressBack();
  h().advance(5);
  EXPECT_NE(privacyDialog(), nullptr) << "the back key does not close the consent";
  EXPECT_EQ(javaCalls("enableShowGdpr"), 0);
  EXPECT_EQ(notificationRequests(), 0);
  ASSERT_TRUE(h().tapByName("btn_accept"));
  EXPECT_TRUE(Settings::getBool(Settings::kAcceptPrivacy, false));
  EXPECT_EQ(javaCalls("enableShowGdpr"), 1) << "the consent prompt may show once tracking is answered";

  h().advance(1.4f);
  EXPECT_NE(h().find("load_wording"), nullptr);
  EXPECT_EQ(notificationRequests(), 0);
  h().advance(0.2f);
  EXPECT_EQ(notificationRequests(), 1);
  ASSERT_TRUE(h().runUntil([this] { return boardLevel() != nullptr; }));
  EXPECT_EQ(boardLevel()->getGlobalIndex(), 0);
  EXPECT_EQ(home(), nullptr);
  auto* lesson = dynamic_cast<TutorialScene*>(GameScene::getCurrent());
  ASSERT_NE(lesson, nullptr) << "the first level is played as the lesson";
  ASSERT_TRUE(h().runUntil([lesson] { return lesson->pathLesson() != nullptr; }));
  EXPECT_TRUE(lesson->pathLesson()->guided()) << "the path lesson's hand leads the first steps";
}

TEST_F(HomeSceneTest, ALaterLaunchWaitsThreeSecondsThenOpensTheContentWithItsAnimation) {
  returningPlayer();
  launch();
  h().step();
  ASSERT_NE(home(), nullptr);
  EXPECT_EQ(javaCalls("enableShowGdpr"), 1);
  h().advance(2.9f);
  EXPECT_EQ(home()->getContentNode(), nullptr);
  EXPECT_NE(h().find("load_wording"), nullptr);
  h().advance(0.2f);
  ASSERT_NE(home()->getContentNode(), nullptr);
  EXPECT_EQ(notificationRequests(), 1);
  h().advance(0.2f);
  EXPECT_EQ(h().find("load_wording"), nullptr) << "the loading nodes fade out and go";
  EXPECT_EQ(h().find("company"), nullptr);
  engine::Node* content = home()->getContentNode();
  EXPECT_LT(content->getOpacity(), 255) << "the opening fades the content in";
  h().advance(1);
  EXPECT_EQ(content->getOpacity(), 255);
  auto* label = zorva::findChildById<engine::Label>(content, "level_progress");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "LEVEL 1");
  EXPECT_NE(zorva::findChildById(content, "logo"), nullptr) << "the logo moves under the content";
  // The tracking reward is switched off: neither its entry nor its popup shows.
  h().advance(1);
  EXPECT_TRUE(h().findAll([](engine::Node* n) { return dynamic_cast<AttRewardEntry*>(n) != nullptr; }).empty());
  EXPECT_EQ(popup<AttRewardDialog>(), nullptr);
}

// A link that opened the app waits until the home content has opened; from then on a link acts
// at once. The site's hosts come from the shipped deployment.
TEST_F(HomeSceneTest, AColdStartLinkWaitsForTheHomeContentAndALaterOneActsAtOnce) {
  DeeplinkHelper::reset();
  std::vector<std::string> redeemed;
  returningPlayer();
  launch();
  DeeplinkHelper::setRedeemHandler([&redeemed](const std::string& token) { redeemed.push_back(token); });
  EXPECT_TRUE(DeeplinkHelper::open("https://www.crodmere.example/b/FIRST"));
  EXPECT_TRUE(DeeplinkHelper::open("kaldorcrodmere://b/COLD"));
  ASSERT_TRUE(h().runUntil([this] { return home() && home()->getContentNode(); }, 6));
  EXPECT_TRUE(redeemed.empty()) << "not before the opening has run";
  h().advance(2);
  EXPECT_EQ(redeemed, std::vector<std::string>{"COLD"}) << "the newest link only";

  EXPECT_TRUE(DeeplinkHelper::open("https://www.crodmere.example/open_market"));
  EXPECT_NE(popup<PushUpdateDialog>(), nullptr);
  DeeplinkHelper::reset();
}

TEST_F(HomeSceneTest, AnUpdateAnswerThatIsThereAtTheStartIsOfferedBeforeTheContent) {
  serveUpdateMessage();
  returningPlayer();
  launch();
  ASSERT_TRUE(h().runUntil([] {
    return SplashScene::isResourceLoaded() && zorva::UpdateChecker::current() &&
           zorva::UpdateChecker::current()->hasAnswer();
  }));
  h().advance(3.2f);
  auto* offer = popup<UpdateDialog>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(home()->getContentNode(), nullptr) << "the content waits for the player's answer";
  EXPECT_EQ(notificationRequests(), 0);

  h().advance(0.5f);  // the popup's way in
  h().pressBack();
  h().advance(0.5f);
  EXPECT_EQ(popup<UpdateDialog>(), offer) << "the offer is answered by its buttons only";
  EXPECT_EQ(popup<BackConfirmDialog>(), nullptr);
  tapOfferButton(offer);
  h().advance(1);
  EXPECT_EQ(notificationRequests(), 1);
  EXPECT_NE(home()->getContentNode(), nullptr);
}

TEST_F(HomeSceneTest, AnUpdateAnswerAfterTheStartComesOnTheRunningSceneAndStartsNothingAgain) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  serveUpdateMessage(release);
  returningPlayer();
  launch();
  // The sheets and the account's sync come from other threads; the check starts after the sync.
  ASSERT_TRUE(h().runUntil([] { return SplashScene::isResourceLoaded() && zorva::UpdateChecker::current(); }));
  // The start does not wait for the answer: the content comes 3 s after the loads.
  h().advance(3.2f);
  ASSERT_NE(home()->getContentNode(), nullptr);
  EXPECT_EQ(notificationRequests(), 1);
  *release = true;
  // The answer now crosses the server's and the client's threads, which a busy machine slows.
  ASSERT_TRUE(h().runUntil([this] { return popup<UpdateDialog>() != nullptr; }, 120));
  h().advance(0.5f);
  tapOfferButton(popup<UpdateDialog>());
  h().advance(1);
  EXPECT_EQ(notificationRequests(), 1) << "the start's next steps ran once";
}

TEST_F(HomeSceneTest, ComingBackInTheSameProcessShowsTheContentAtOnceInItsFinalPlace) {
  launchToContent();
  engine::Node* firstLogo = zorva::findChildById(home(), "logo");
  ASSERT_NE(firstLogo, nullptr);
  const engine::Vec2 opened = firstLogo->getPosition();
  const int requests = notificationRequests();

  SplashScene* again = comeBackHome();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->getContentNode(), nullptr) << "no loading, no consent, no start step";
  EXPECT_EQ(h().find("load_wording"), nullptr);
  engine::Node* logo = zorva::findChildById(again, "logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_FLOAT_EQ(logo->getScale(), 0.75f);
  // The animated opening ends with the logo back where the layout put it.
  EXPECT_NEAR(logo->getPositionY(), opened.y + 206, 1e-3);
  h().advance(4);
  EXPECT_EQ(notificationRequests(), requests);
}

TEST_F(HomeSceneTest, TheBackKeyIsIgnoredWhileLoadingAndAsksToLeaveAfterwards) {
  returningPlayer();
  launch();
  // Before the first frame the sheets are still loading.
  h().pressBack();
  h().step(2);
  EXPECT_EQ(popup<BackConfirmDialog>(), nullptr);
  h().advance(3.5f);
  ASSERT_NE(home(), nullptr);
  h().pressBack();
  h().step();
  ASSERT_NE(popup<BackConfirmDialog>(), nullptr) << "the exit confirmation is asked for";
  // A second back key answers the popup, not the scene: one confirmation, then none.
  h().pressBack();
  h().advance(1);
  EXPECT_EQ(popup<BackConfirmDialog>(), nullptr);
  EXPECT_NE(home(), nullptr);
}

TEST_F(HomeSceneTest, TheSettingsButtonOpensTheSettingsWhoseBackKeyStopsThere) {
  launchToContent();
  ASSERT_TRUE(h().tapByName("btn_setting"));
  h().step();
  ASSERT_NE(popup<SettingDialog>(), nullptr);
  h().pressBack();
  h().advance(1);
  EXPECT_EQ(popup<BackConfirmDialog>(), nullptr) << "the key belongs to the popup, not to the scene";
  EXPECT_NE(home(), nullptr);
}

// The server lists our sample package; the first home scene of the process asks for the list
// while it loads, and the package it names becomes the running event. A home scene made later in
// the process does not ask again.
TEST_F(HomeSceneTest, TheEventListIsAskedForOnceAStartAndItsPackageBecomesTheEvent) {
  constexpr int kSampleId = 900;
  const engine::Data zip =
      engine::FileSystem::getInstance()->readData(engine::test::assetsDir() + "events/sample_event.zip");
  ASSERT_FALSE(zip.isNull()) << "the kept package is missing";
  h().http().onFile("/pkg/sample_event.zip", zip);
  const nlohmann::json entry = {
      {"enable", 1}, {"id", kSampleId}, {"name", "sample"},
      {"resource", h().http().baseUrl() + "/pkg/sample_event.zip"}};
  const std::string list = nlohmann::json{{"activities", {entry}}}.dump();
  h().http().on("GET", "/api/activity", [list](const auto&) { return engine::test::Reply(200, list); });
  // The loopback server's package address is plain http.
  pointApiAt(h().http().baseUrl() + "/api/", true);
  auto activityRequests = [this] {
    int n = 0;
    for (const engine::test::Request& r : h().http().requests()) n += r.path() == "/api/activity";
    return n;
  };

  // Frames wait for the download and the unpacking, which run on other threads.
  h().addBackgroundProbe("packages", [] {
    for (zorva::EventAsset* a : zorva::EventAssetManager::shared()->list())
      if (a->st == zorva::EventAsset::kDownloading) return true;
    return false;
  });
  launchToContent();
  ASSERT_TRUE(h().runUntil([] { return MiniEventManager::shared()->getActiveEvent() != nullptr; }, 30))
      << "the package arrives and the event becomes active";
  EXPECT_EQ(MiniEventManager::shared()->getActiveEvent()->getId(), kSampleId);
  EXPECT_EQ(activityRequests(), 1);

  ASSERT_NE(comeBackHome(), nullptr);
  h().advance(2);
  EXPECT_EQ(activityRequests(), 1) << "a return home asks no more";
}

// What the home content opens for a mini event as it is built: the first that is due of the
// welcome and the finish, half a second later behind a touch shield, one popup per build.
struct EventPopupCase {
  const char* name;
  bool event;          // a ready package holds a running event
  int state;           // the event's state before the launch (0 not started, 1 ongoing)
  bool allCollected;   // every stage's target is collected
  bool finishShown;    // the finish was shown before
  const char* popup;   // "welcome", "finish" or "" for none
  int stateAfter;      // the event's state once the popup is up
};
void PrintTo(const EventPopupCase& c, std::ostream* os) { *os << c.name; }

class EventPopupTest : public HomeSceneTest, public ::testing::WithParamInterface<EventPopupCase> {
 protected:
  static constexpr int kEventId = 7;
  // Two stages of 10 and 20 event tiles, in the first worlds.
  static void readyEvent(int state, bool allCollected, bool finishShown) {
    const auto stages = nlohmann::json::array({event_fixture::stage(1, 10, 50), event_fixture::stage(2, 20, 80)});
    event_fixture::readyPackage(kEventId, event_fixture::config(stages));
    MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
    ASSERT_NE(event, nullptr);
    event->setState(state);
    Settings::set(Settings::kMiniEventStage, allCollected ? 2 : 1);
    Settings::set(Settings::kMiniEventCurCollectCount, allCollected ? 20 : 3);
    Settings::set(Settings::kMiniEventHasShowFinish, finishShown);
  }
  template <class T>
  int count() {
    return static_cast<int>(h().findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }).size());
  }
};

TEST_P(EventPopupTest, TheHomeContentOpensTheDuePopup) {
  const EventPopupCase& c = GetParam();
  if (c.event) readyEvent(c.state, c.allCollected, c.finishShown);
  returningPlayer();
  launch();
  ASSERT_TRUE(h().runUntil([this] { return home() && home()->getContentNode(); }, 6));
  const bool welcome = std::string(c.popup) == "welcome", finish = std::string(c.popup) == "finish";
  EXPECT_EQ(home()->isScheduled("show_mini_event_open"), welcome);
  EXPECT_EQ(home()->isScheduled("show_mini_event_close"), finish);
  EXPECT_EQ(popup<zorva::ShallowTouches>() != nullptr, welcome || finish)
      << "the shield holds the touches while it waits";
  h().advance(0.4f);
  EXPECT_EQ(popup<MiniEventOpenDialog>(), nullptr);
  EXPECT_EQ(popup<MiniEventDoneDialog>(), nullptr);

  h().advance(0.2f);
  EXPECT_EQ(popup<zorva::ShallowTouches>(), nullptr);
  engine::Node* shown = welcome  ? static_cast<engine::Node*>(popup<MiniEventOpenDialog>())
                        : finish ? static_cast<engine::Node*>(popup<MiniEventDoneDialog>())
                                 : nullptr;
  if (*c.popup) {
    ASSERT_NE(shown, nullptr) << c.popup;
    EXPECT_EQ(shown->getLocalZOrder(), 500);
  }
  h().advance(2);
  EXPECT_EQ(count<MiniEventOpenDialog>(), welcome ? 1 : 0);
  EXPECT_EQ(count<MiniEventDoneDialog>(), finish ? 1 : 0);
  if (!c.event) return;
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->getState(), c.stateAfter);
  if (welcome) {
    EXPECT_EQ(MiniEventManager::shared()->getCurStage(), 1) << "the welcome starts the event from its first stage";
    EXPECT_EQ(MiniEventManager::shared()->getCurCollectCount(), 0);
  }
  EXPECT_EQ(Settings::getBool(Settings::kMiniEventHasShowFinish, false), finish || c.finishShown);
}

INSTANTIATE_TEST_SUITE_P(
    Popups, EventPopupTest,
    ::testing::Values(EventPopupCase{"WelcomeDue", true, 0, false, false, "welcome", 1},
                      // A new event's welcome comes before an old count that looks finished.
                      EventPopupCase{"WelcomeBeforeFinish", true, 0, true, false, "welcome", 1},
                      EventPopupCase{"FinishDue", true, 1, true, false, "finish", 2},
                      EventPopupCase{"FinishShownBefore", true, 1, true, true, "", 1},
                      EventPopupCase{"Ongoing", true, 1, false, false, "", 1},
                      EventPopupCase{"NoEvent", false, 0, false, false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An event whose end passed while the game was away is ended and its package dropped as the home
// scene opens, so nothing of it greets the player.
TEST_F(HomeSceneTest, AnEventWhoseTimeIsUpIsDroppedAsTheHomeSceneOpens) {
  nlohmann::json config = event_fixture::config(nlohmann::json::array({event_fixture::stage(1, 10, 50)}));
  config["end"] = "2023-02-01 00:00";
  event_fixture::readyPackage(7, config);
  ASSERT_NE(zorva::EventAssetManager::shared()->findAssetById(7), nullptr);
  launchToContent();
  EXPECT_EQ(zorva::EventAssetManager::shared()->findAssetById(7), nullptr);
  h().advance(1);
  EXPECT_EQ(popup<MiniEventOpenDialog>(), nullptr);
}

struct RouteCase {
  const char* name;
  const char* button;  // what the player taps on the home content
  int finished;        // levels finished before the launch
  int jigsaw;          // pending jigsaw pieces
  const char* scene;   // the scene the route lands on, "" when the player stays home
  int boardLevel;      // global index of the level it plays, -1 when it plays none
  const char* log;     // a line the route leaves, or ""
  bool boxesWaiting = false;  // a finished world's reward boxes wait (a kill while they showed)
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class PlayRouteTest : public HomeSceneTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(PlayRouteTest, TheHomeButtonsLeadWhereTheProgressPoints) {
  const RouteCase& c = GetParam();
  finishLevels(c.finished);
  if (c.jigsaw) {
    ASSERT_TRUE(CoinManager::shared()->add(kJigsaw, c.jigsaw, kWayNone));
  }
  if (c.boxesWaiting) {
    ASSERT_TRUE(CoinManager::shared()->add(kJigsaw, 1, kWayNone));
    ASSERT_TRUE(BigPictureBoxes::shared()->takeLastPiece(0, kWayNone));
  }
  launchToContent();
  ASSERT_TRUE(h().tapByName(c.button));
  h().settle();
  if (!*c.scene) {
    EXPECT_NE(home(), nullptr);
  } else {
    ASSERT_TRUE(h().runUntil([this, &c] {
      engine::Scene* s = h().runningScene();
      return s && !s->isTransition() && s->typeName() == c.scene;
    })) << "the route leads to " << c.scene;
  }
  if (c.boardLevel >= 0) {
    ASSERT_NE(boardLevel(), nullptr);
    EXPECT_EQ(boardLevel()->getGlobalIndex(), c.boardLevel);
  }
  if (*c.log) {
    EXPECT_TRUE(logged(c.log)) << c.log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PlayRouteTest,
    ::testing::Values(
        // The first six levels are lessons, played with their lesson.
        RouteCase{"Lesson", "btn_play", 0, 0, "TutorialScene", 0, ""},
        RouteCase{"LaterLesson", "btn_play", 3, 0, "TutorialScene", 3, ""},
        RouteCase{"Board", "btn_play", 7, 0, "GameScene", 7, ""},
        // The flip mode's level with the remote switch off, as the desktop answers it, is
        // played on the board.
        RouteCase{"FlipOffer", "btn_play", 6, 0, "GameScene", 6, ""},
        // A waiting jigsaw piece goes to the chapter map before anything else.
        RouteCase{"ChapterMap", "btn_play", 7, 1, "JigsawScene", -1, ""},
        RouteCase{"WaitingBoxes", "btn_play", 24, 0, "JigsawScene", -1, "", true},
        RouteCase{"StageCard", "stage_card", 7, 0, "JigsawScene", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSceneTest, WhenEveryWorldIsDoneTheCardCountsOnAndPlayOpensTheHiddenLevel) {
  int total = 0;
  for (WorldData* w : WorldManager::shared()->getWorlds()) total += static_cast<int>(w->getPuzzles().size());
  finishLevels(total);
  ASSERT_TRUE(UserData::shared()->isAllWorldsDone());
  launchToContent();
  auto* label = zorva::findChildById<engine::Label>(home(), "level_progress");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "LEVEL " + std::to_string(total));
  ASSERT_TRUE(h().tapByName("btn_play"));
  ASSERT_TRUE(h().runUntil([this] { return boardLevel() != nullptr; }));
  EXPECT_NE(dynamic_cast<GiftPuzzle*>(boardLevel()), nullptr);
}

TEST_F(HomeSceneTest, TheFlipLevelTakesTheFlipLookAndASignedInPlayerSeesTheWorld) {
  flipSwitchOn();
  finishLevels(6);
  launchToContent();
  auto* play = zorva::findChildById<zorva::FlatButton>(home()->getContentNode(), "btn_play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->getContentSize(), engine::Size(518, 144));

  auto* label = zorva::findChildById<engine::Label>(home(), "level_progress");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "LEVEL 7");
  // A guest's change leaves the card alone.
  home()->onAccountChanged();
  EXPECT_EQ(label->getString(), "LEVEL 7");
}

// The flip mode is offered on every sixth level of the first worlds: play opens the offer, and
// its play button brings in the flip game of that level.
TEST_F(HomeSceneTest, WithTheSwitchOnPlayOffersTheFlipGameAndItsPlayButtonStartsIt) {
  flipSwitchOn();
  finishLevels(6);
  launchToContent();
  ASSERT_TRUE(h().tapByName("btn_play"));
  ASSERT_TRUE(h().runUntil([this] { return popup<FlipEnterDialog>() != nullptr; }));
  EXPECT_NE(home(), nullptr);
  h().advance(0.5f);  // the popup's way in
  h().tapNode(h().find("btn_play", popup<FlipEnterDialog>()));
  ASSERT_TRUE(h().runUntil([] { return FlipGameScene::getCurrent() != nullptr; }));
  EXPECT_EQ(FlipGameScene::getCurrent()->getPuzzle()->getGlobalIndex(), 6);
}

// A damaged file at start: the game still starts, goes on to its start step and from the home
// content into a level, with a line in the log where the damage is noticed.
struct DamageCase {
  const char* name;
  const char* file;
  bool asset;        // true: a shipped file (overlaid), false: one in the writable folder
  const char* text;  // what the file holds instead
  const char* log;   // the line that tells of it; "" when the file is taken as it is
  bool plays = true;  // whether the home scene can still lead into a level
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStartTest : public HomeSceneTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStartTest, TheGameStillStartsAndPlays) {
  const DamageCase& c = GetParam();
  returningPlayer();
  if (c.asset) {
    engine::test::fixtures::virtualFile(c.file, c.text);
  } else {
    h().settings().flush();
    std::ofstream(h().writablePath(c.file), std::ios::binary | std::ios::trunc) << c.text;
    h().restart();  // the damage is what the next process finds
  }
  launch();
  acceptPrivacyWhenAsked();
  h().advance(3.5f);
  EXPECT_EQ(notificationRequests(), 1) << "the start step ran";
  if (home() && home()->getContentNode()) {
    ASSERT_TRUE(h().tapByName("btn_play"));
  }
  if (c.plays) {
    EXPECT_TRUE(h().runUntil([this] { return boardLevel() != nullptr; })) << "a level is played";
  } else {
    h().advance(1);
    EXPECT_NE(home(), nullptr) << "the home scene stays";
  }
  if (*c.log) {
    EXPECT_TRUE(logged(c.log)) << c.log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStartTest,
    ::testing::Values(
        DamageCase{"GameDb", "game.db", false, "not a database at all, just text", "game.db is not a database; set aside"},
        DamageCase{"PropertiesDb", "properties.db", false, "garbage garbage garbage",
                   "properties.db is not a database; set aside"},
        DamageCase{"Settings", "settings.json", false, "{\"acceptPrivacy\": tru", "is not a settings file"},
        DamageCase{"Guid", "guid", false, "\xff\xfe\x01 not a guid", ""},
        DamageCase{"Strings", "i18n/en.json", true, "{\"LEVEL %d\": ", "cannot parse the string table"},
        // Without its content the home scene has no play button to lead anywhere.
        DamageCase{"HomeLayout", "layout/splash_content.xml", true, "<Container", "the home content could not be built",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A device the game was not made for: the game starts, says so, and reaches its start step.
struct DeviceCase {
  const char* name;
  engine::Size frame;
  const char* locale;
  const char* log;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class OddDeviceTest : public HomeSceneTest, public ::testing::WithParamInterface<DeviceCase> {
 protected:
  engine::test::HarnessConfig harnessConfig() const override {
    engine::test::HarnessConfig c;
    c.frameSize = GetParam().frame;
    c.locale = c.fullLocale = GetParam().locale;
    return c;
  }
};

TEST_P(OddDeviceTest, TheGameStillStarts) {
  launch();
  acceptPrivacyWhenAsked();
  h().advance(2);
  EXPECT_EQ(notificationRequests(), 1) << "the start step ran";
  if (*GetParam().log) {
    EXPECT_TRUE(logged(GetParam().log)) << GetParam().log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OddDeviceTest,
    ::testing::Values(DeviceCase{"NoFrame", {0, 0}, "en", "has no usable aspect ratio"},
                      DeviceCase{"HugeFrame", {200000, 400000}, "en", ""},
                      DeviceCase{"UnknownLanguage", {1080, 2400}, "xx", "the device language \"xx\" is not known"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
