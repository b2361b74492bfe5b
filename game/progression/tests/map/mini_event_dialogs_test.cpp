// The mini event's dialogs over a small package made in the test (its configuration and its
// English texts): the welcome text, the welcome as the map opens it when the event starts and
// from its event button, the level its play button starts, the finish dialog, the promotion
// dialog and the map's advert button with its pointing finger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/progress_timer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/text/rich_text.h"
#include "framework/services/events/event_assets.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/small_widgets.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/game_scene.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/mini_event.h"
#include "game/progression/mini_event_ad_dialog.h"
#include "game/progression/mini_event_dialogs.h"
#include "game/progression/tests/event_package_fixture.h"
#include "game/progression/tests/map/map_support.h"

namespace {

using nlohmann::json;

constexpr int kEventId = 7;

template <class T = engine::Node>
T* part(engine::Node* root, const char* id) {
  return root ? zorva::findChildById<T>(root, id) : nullptr;
}
std::string labelText(engine::Node* root, const char* id) {
  auto* l = part<engine::Label>(root, id);
  return l ? l->getString() : "<none>";
}
bool closeShown(PopupBase* popup) {
  engine::Node* close = popup && popup->getFrame() ? part(popup->getFrame(), "btn_close") : nullptr;
  return close && close->isVisible();
}

TEST(MiniEventWelcomeText, CountsPercentSignsAndBoldMarks) {
  const std::string bold = "<font size='34' color='#B40C30'>";
  const struct {
    const char* pattern;
    std::string shown;
  } cases[] = {
      {"Collect <b>%d</b> tiles!", "Collect " + bold + "30</font> tiles!"},
      {"Collect %d tiles", "Collect 30 tiles"},
      {"%d now, %d later", "30 now, 30 later"},
      {"100%% fun", "100% fun"},
      // Other conversions and a lone sign are shown as they are: the text is never a format.
      {"%s %x %n 5% %", "%s %x %n 5% %"},
      {"%%d", "%d"},
      {"<b><b>x</b>", bold + bold + "x</font>"},
  };
  for (const auto& c : cases) EXPECT_EQ(MiniEventOpenDialog::welcomeText(c.pattern, 30), c.shown) << c.pattern;
}

class EventDialogTest : public map_test::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The map's welcome entry as the game installs it, beside the fixture's counted prompts.
    MapHost counted = maphost::get();
    installGameHooks();
    counted.showMiniEventWelcome = maphost::get().showMiniEventWelcome;
    maphost::install(counted);
    progressTo(2);
    pending(false);
  }

  // The event's package: the configuration and an English table of its two texts.
  void makeEvent(json stages) {
    event_fixture::readyPackage(kEventId, event_fixture::config(std::move(stages)));
    zorva::EventAsset* folder = zorva::EventAssetManager::shared()->findAssetById(kEventId);
    ASSERT_NE(folder, nullptr);
    std::filesystem::create_directories(folder->getPath("i18n"));
    std::ofstream(folder->getPath("i18n/en.json"))
        << json{{"MINI_EVENT_OPEN_DESC", "Collect <b>%d</b> tiles"}, {"MINI_EVENT_END_DESC", "All <b>done</b>"}}.dump();
  }
  static MiniEvent* event() { return MiniEventManager::shared()->getActiveEvent(); }

  std::string richText(engine::Node* root, const char* id) const {
    auto* r = part<engine::ui::RichText>(root, id);
    return r ? r->plainText() : "<none>";
  }
};

TEST_F(EventDialogTest, TheMapStartsTheEventAndWelcomesItWithoutAWayOutButPlay) {
  makeEvent(json::array({event_fixture::stage(1, 10, 50), event_fixture::stage(2, 20, 80)}));
  ASSERT_NE(event(), nullptr);
  ASSERT_TRUE(event()->shouldShowEventWelcome());
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  // Until the welcome is up the map holds every touch.
  EXPECT_TRUE(map->sequenceRunning());
  EXPECT_EQ(find<MiniEventOpenDialog>(), nullptr);
  h.advance(0.4f);
  auto* welcome = find<MiniEventOpenDialog>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_FALSE(map->sequenceRunning());
  EXPECT_EQ(welcome->getLocalZOrder(), 500);
  EXPECT_TRUE(event()->isOngoing());
  EXPECT_EQ(Settings::getInt(Settings::kMiniEventStage, 0), 1);
  EXPECT_FALSE(closeShown(welcome));
  EXPECT_EQ(richText(welcome, "open_desc"), "Collect 10 tiles");
  // The event picture carries the stage's progress and the count-down to the end.
  EXPECT_NE(part(welcome, "event_theme_img"), nullptr);
  EXPECT_EQ(labelText(welcome, "label_event_progress"), "0/10");
  EXPECT_EQ(labelText(welcome, "reward_count"), "50");
  auto* timer = part<CountDownTimer>(welcome, "event_timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->getEndTime(), static_cast<int64_t>(event()->getEndTime()));
  EXPECT_EQ(events("mini_event_welcome_show"), 1u);
  // The back key does not close it either.
  h.pressBack();
  h.advance(0.5f);
  EXPECT_EQ(find<MiniEventOpenDialog>(), welcome);
  // Started, the event is not welcomed again by the next map, which shows its button instead.
  map = openMap();
  h.advance(0.5f);
  EXPECT_EQ(find<MiniEventOpenDialog>(), nullptr);
  EXPECT_NE(part(map, "mini_event_state"), nullptr);
  EXPECT_EQ(Settings::getInt(Settings::kMiniEventRepeatTime, -1), 0);
}

TEST_F(EventDialogTest, TheEventButtonOpensTheWelcomeWithItsCloseButton) {
  makeEvent(json::array({event_fixture::stage(1, 10, 50)}));
  event()->start();
  Settings::set(Settings::kMiniEventCurCollectCount, 4);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  h.advance(0.5f);
  EXPECT_EQ(find<MiniEventOpenDialog>(), nullptr);
  auto* button = part<zorva::FlatButton>(map, "mini_event_state");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(labelText(button, "label_event_progress"), "4/10");
  EXPECT_NE(part<CountDownTimer>(button, "event_timer"), nullptr);
  h.tap(h.worldCenter(button));
  h.advance(0.5f);
  auto* welcome = find<MiniEventOpenDialog>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(closeShown(welcome));
  h.tap(h.worldCenter(part(welcome->getFrame(), "btn_close")));
  h.advance(0.6f);
  EXPECT_EQ(find<MiniEventOpenDialog>(), nullptr);
}

TEST_F(EventDialogTest, AStageWithoutAnIconGivesNoPictureNorButtonButTheWelcomeStillOpens) {
  // Several items paid as a plain reward: no icon, so no progress display.
  json several = event_fixture::stage(1, 10, 50);
  several["reward"].push_back({{"type", 2}, {"count", 1}});
  makeEvent(json::array({several}));
  event()->start();
  EXPECT_EQ(event()->getProgressNode(), nullptr);
  EXPECT_EQ(event()->getThemeNode(), nullptr);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(part(map, "mini_event_state"), nullptr);
  auto* welcome = zorva::show<MiniEventOpenDialog>(true);
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(part(welcome, "event_progress_bg"), nullptr);
  EXPECT_NE(part(welcome, "btn_open"), nullptr);
}

TEST_F(EventDialogTest, ProgressShowsTheRewardCountByItsKind) {
  const struct {
    json reward;
    int type;
    const char* shown;
  } cases[] = {
      {json::array({{{"type", 0}, {"count", 50}}}), 0, "50"},
      {json::array({{{"type", 2}, {"count", 3}}}), 0, "x3"},
      {json::array({{{"type", 0}, {"count", 50}}, {{"type", 3}, {"count", 1}}}), 5, "x1"},
  };
  for (const auto& c : cases) {
    StageReward stage;
    stage.rewardType = c.type;
    stage.reward = c.reward.get<std::vector<RewardItem>>();
    EXPECT_EQ(MiniEvent::rewardCountText(&stage), c.shown) << c.reward.dump();
  }
  // A red box of several items shows its icon with "x1" against the carried-over count.
  json box = event_fixture::stage(1, 8, 50, 5);
  box["reward"].push_back({{"type", 3}, {"count", 1}});
  makeEvent(json::array({box}));
  event()->start();
  Settings::set(Settings::kMiniEventCurCollectCount, 6);
  engine::RefPtr<engine::Node> node(event()->getProgressNode());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(labelText(node.get(), "reward_count"), "x1");
  EXPECT_EQ(labelText(node.get(), "label_event_progress"), "6/8");
  auto* bar = part<engine::ProgressTimer>(node.get(), "event_progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 75);
}

TEST_F(EventDialogTest, PlayStartsTheLessonTheLevelOrTheHiddenLevel) {
  const struct {
    int finished;
    bool lesson;
    const char* level;
  } cases[] = {{0, true, "01-001"}, {6, false, "01-007"}, {360, false, "99-999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finished);
    progressTo(c.finished);
    h.runScene(engine::Scene::create());
    h.step(2);
    auto* welcome = zorva::show<MiniEventOpenDialog>(false);
    ASSERT_NE(welcome, nullptr);
    h.advance(0.6f);
    h.tap(h.worldCenter(part(welcome, "btn_open")));
    ASSERT_TRUE(h.runUntil([] { return GameScene::getCurrent() != nullptr; }, 8));
    GameScene* scene = GameScene::getCurrent();
    EXPECT_EQ(dynamic_cast<TutorialScene*>(scene) != nullptr, c.lesson);
    ASSERT_NE(scene->getPuzzle(), nullptr);
    EXPECT_EQ(scene->getPuzzle()->getStatKey(), c.level);
  }
  EXPECT_EQ(events("mini_event_paly"), 3u);
}

TEST_F(EventDialogTest, TheFinishDialogClosesOnlyThroughItsButton) {
  makeEvent(json::array({event_fixture::stage(1, 10, 50)}));
  ASSERT_NE(event(), nullptr);
  h.runScene(engine::Scene::create());
  auto* done = zorva::show<MiniEventDoneDialog>(0.2f);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->getLocalZOrder(), 500);
  EXPECT_FALSE(closeShown(done));
  EXPECT_EQ(richText(done, "finish_desc"), "All done");
  EXPECT_EQ(events("mini_event_finish_dialog_show"), 1u);
  h.advance(0.6f);
  h.pressBack();
  h.tap({5, 5});
  h.advance(0.6f);
  ASSERT_EQ(find<MiniEventDoneDialog>(), done);
  h.tap(h.worldCenter(part(done, "btn_open")));
  h.advance(0.6f);
  EXPECT_EQ(find<MiniEventDoneDialog>(), nullptr);
  EXPECT_EQ(events("mini_event_finish_dialog_click"), 1u);
}

TEST_F(EventDialogTest, TheLastStageCollectedOnTheMapEndsTheEventWithItsFinishThenThePrompt) {
  makeEvent(json::array({event_fixture::stage(1, 10, 50), event_fixture::stage(2, 4, 80)}));
  event()->start();
  Settings::set(Settings::kMiniEventStage, 2);
  signInDue = true;
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  engine::Node* button = part(map, "mini_event_state");
  ASSERT_NE(button, nullptr);
  MiniEventManager::shared()->needGetInJigsaw(4);
  map->showMiniEventCollect(0);
  // The tiles fly to the event's button before they are counted in.
  h.advance(1.5f);
  auto* reward = find<CollectCoinDialog>();
  ASSERT_NE(reward, nullptr);
  // The finish waits for the stage's reward to be claimed.
  EXPECT_EQ(find<MiniEventDoneDialog>(), nullptr);
  h.advance(0.6f);
  h.tap(h.worldCenter(reward->getClaimButton()));
  h.advance(1);
  auto* finish = find<MiniEventDoneDialog>();
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(Settings::getBool(Settings::kMiniEventHasShowFinish, false));
  EXPECT_TRUE(event()->isEnded());
  EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(prompts.empty());
  h.tap(h.worldCenter(part(finish, "btn_open")));
  h.advance(1);
  EXPECT_EQ(find<MiniEventDoneDialog>(), nullptr);
  EXPECT_EQ(prompts, std::vector<std::string>{"sign_in"});
  // Shown once: a later collection of the ended event opens no second finish.
  EXPECT_FALSE(event()->shouldShowEventFinish());
}

TEST_F(EventDialogTest, TheCollectedTilesFlyToTheEventButtonAndCountOnce) {
  makeEvent(json::array({event_fixture::stage(1, 10, 50)}));
  event()->start();
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  engine::Node* button = part(map, "mini_event_state");
  ASSERT_NE(button, nullptr);
  MiniEventManager* m = MiniEventManager::shared();
  m->needGetInJigsaw(4);
  map->showMiniEventCollect(0.5f);
  // A second start while the tiles fly (the coins and the world's end both start one) adds none.
  map->showMiniEventCollect(0.5f);
  engine::Node* flying = map->getChildByName("mini_event_collect");
  ASSERT_NE(flying, nullptr);
  auto* count = dynamic_cast<engine::Label*>(flying->getChildren().empty() ? nullptr : flying->getChildren().front());
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(), "4");
  EXPECT_TRUE(map->sequenceRunning());
  // Until the tiles arrive nothing is counted, and they stay stored for a map opened after a kill.
  h.advance(1.5f);
  EXPECT_EQ(m->getCurCollectCount(), 0);
  EXPECT_EQ(m->getInJigsawCount(), 4);
  EXPECT_EQ(labelText(button, "label_event_progress"), "0/10");
  h.advance(0.2f);
  EXPECT_LT(h.worldCenter(flying).distance(h.worldCenter(button)), 1.f);
  EXPECT_EQ(m->getCurCollectCount(), 4);
  EXPECT_EQ(m->getInJigsawCount(), 0);
  EXPECT_FALSE(map->sequenceRunning());
  h.advance(1);
  EXPECT_EQ(map->getChildByName("mini_event_collect"), nullptr);
  EXPECT_EQ(labelText(button, "label_event_progress"), "4/10");
  EXPECT_EQ(m->getCurCollectCount(), 4);
}

TEST_F(EventDialogTest, APaidStageBringsTheNextStagesIconIntoTheEventButton) {
  // Two icons told apart by their place in one texture.
  engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage("mini_event/img_event_ad.png");
  ASSERT_NE(texture, nullptr);
  const engine::Rect coinsRect(0, 0, 20, 20), giftRect(20, 0, 30, 30);
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  cache->addSpriteFrame(engine::SpriteFrame::create(texture, coinsRect), "mini_event/img_event_bonus_coins.png");
  cache->addSpriteFrame(engine::SpriteFrame::create(texture, giftRect), "mini_event/img_event_bonus_gift.png");
  makeEvent(json::array({event_fixture::stage(1, 4, 50), event_fixture::stage(2, 10, 80, 2)}));
  event()->start();
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  engine::Node* button = part(map, "mini_event_state");
  ASSERT_NE(button, nullptr);
  auto* icon = part<engine::Sprite>(button, "reward");
  engine::Node* bg = part(button, "reward_bg");
  ASSERT_TRUE(icon && bg);
  EXPECT_EQ(icon->getTextureRect().size.width, coinsRect.size.width);
  EXPECT_EQ(labelText(button, "reward_count"), "50");
  MiniEventManager::shared()->needGetInJigsaw(5);
  map->showMiniEventCollect(0);
  h.advance(1.5f);
  auto* reward = find<CollectCoinDialog>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(MiniEventManager::shared()->getCurStage(), 2);
  EXPECT_EQ(labelText(button, "label_event_progress"), "0/4");
  // The filled stage's icon bows out and the next stage's comes in, whole and opaque.
  h.advance(1);
  EXPECT_EQ(icon->getTextureRect().size.width, giftRect.size.width);
  EXPECT_EQ(labelText(button, "reward_count"), "80");
  EXPECT_FLOAT_EQ(bg->getScale(), 1.f);
  EXPECT_EQ(bg->getOpacity(), 255);
  h.tap(h.worldCenter(reward->getClaimButton()));
  h.advance(1);
  EXPECT_EQ(labelText(button, "label_event_progress"), "1/10");
  cache->removeSpriteFrameByName("mini_event/img_event_bonus_coins.png");
  cache->removeSpriteFrameByName("mini_event/img_event_bonus_gift.png");
}

TEST_F(EventDialogTest, AFinishThatCannotBeShownStillEndsTheEvent) {
  makeEvent(json::array({event_fixture::stage(1, 4, 50)}));
  event()->start();
  MiniEventManager::setFinishDialogOpener(nullptr);
  EXPECT_EQ(MiniEventManager::shared()->showEventFinish(0), nullptr);
  EXPECT_TRUE(event()->isEnded());
  EXPECT_TRUE(Settings::getBool(Settings::kMiniEventHasShowFinish, false));
}

TEST_F(EventDialogTest, TheAdvertButtonPointsUntilThePromotionWasSeen) {
  // In the first world the map offers the promotion, whether or not an event runs.
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  auto* button = part<zorva::FlatButton>(map, "btn_mini_ad");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  engine::Node* finger = button->getChildByName("mini_event_ad_finger");
  ASSERT_NE(finger, nullptr);
  h.advance(0.5f);
  h.tap(h.worldCenter(button));
  h.advance(0.5f);
  auto* ad = find<MiniEventAdDialog>();
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->getOpacity(), MiniEventAdDialog::kBgOpacity);
  EXPECT_FALSE(finger->isVisible());
  // Seen as it opened, even though it is closed at once.
  EXPECT_TRUE(Settings::getBool(Settings::kMiniAdClicked, false));
  EXPECT_EQ(events("Mini_event_ad_dialog_show"), 1u);
  h.tap(h.worldCenter(part(ad, "btn_close")));
  h.advance(0.6f);
  EXPECT_EQ(find<MiniEventAdDialog>(), nullptr);
  EXPECT_EQ(events("Mini_event_ad_dialog_close"), 1u);
  // The next map shows the button without the finger; a later world shows no button.
  map = openMap();
  button = part<zorva::FlatButton>(map, "btn_mini_ad");
  ASSERT_TRUE(button && button->isVisible());
  EXPECT_EQ(button->getChildByName("mini_event_ad_finger"), nullptr);
  progressTo(30);
  map = openMap();
  button = part<zorva::FlatButton>(map, "btn_mini_ad");
  EXPECT_FALSE(button && button->isVisible());
}

}  // namespace
