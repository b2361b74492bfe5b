#include "app/launch/splash_scene.h"

#include <nlohmann/json.hpp>

#include "app/launch/home_callees.h"
#include "app/settings.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/action_instant.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/text/label.h"
#include "engine/scene/director.h"
#include "engine/render/sprite.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/screen.h"
#include "framework/services/util/strings.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/update/update_checker.h"
#include "game/dialogs/att_reward.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/big_picture_boxes.h"
#include "game/progression/coin_manager.h"
#include "game/progression/mini_event.h"
#include "game/social/ad_manager.h"
#include "game/social/deeplink_helper.h"
#include "platform/ab_testing_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

bool gResourceLoaded = false;

constexpr const char* kSheets[] = {"res/splash", "res/common", "res/dialog"};
constexpr const char* kToGame = "trans/splash_to_game";
constexpr const char* kStartKey = "start";
// Consent given just now has had the player's attention already; a returning player waits longer
// on the logo.
constexpr float kStartAfterConsent = 1.5f;
constexpr float kStartAfterEarlierConsent = 3.0f;
constexpr float kStartRetry = 1.0f;

struct Pool {
  const char* file;
  int count;
};
constexpr Pool kParticlePools[] = {
    {"particle/merge_particle_0.plist", 2}, {"particle/merge_particle_1.plist", 2},
    {"particle/merge_particle_2.plist", 2}, {"particle/merge_light_1.plist", 12},
    {"particle/merge_light_2.plist", 12},   {"particle/game_star_move_light.plist", 12},
    {"particle/star_end_spark.plist", 3},   {"particle/merge_light.plist", 10},
};
constexpr Pool kSkeletonPool = {"spine/firework_skeleton.json", 4};

std::string stageThumb(int worldNumber) { return zorva::to_string("worlds/thumb/%d_s.webp", worldNumber); }

}  // namespace

SplashScene::SplashScene() : onStage_(std::make_shared<bool>(false)), alive_(std::make_shared<bool>(true)) {}

SplashScene::~SplashScene() {
  *onStage_ = false;
  *alive_ = false;
}

bool SplashScene::isResourceLoaded() { return gResourceLoaded; }

void SplashScene::resetResourceLoaded() { gResourceLoaded = false; }

bool SplashScene::init(zorva::SceneState* state) {
  if (!BaseScene::init(state)) return false;
  setName("SplashScene");
  // An event whose time ran out while the game was away must not greet or finish on this screen.
  MiniEventManager::shared()->checkActiveEventTimeUp();
  setContent("splash_bg");
  if (gResourceLoaded)
    showContentAnimated(false);
  else
    loadRes();
  AdManager::shared()->hideBanner();
  return true;
}

zorva::SceneState* SplashScene::getState() { return zorva::makeState<SplashScene>(); }

std::vector<std::string> SplashScene::getResources() { return {"res/splash"}; }

void SplashScene::onEnter() {
  BaseScene::onEnter();
  *onStage_ = true;
  zorva::registerKeyboardEvents(this);
  AccountStore::shared()->addListener(this);
  if (consentWaits_) {
    consentWaits_ = false;
    askConsent();
  }
}

void SplashScene::onExit() {
  *onStage_ = false;
  // BaseScene::onExit drops the scene's own listeners before it exits.
  AccountStore::shared()->removeListener(this);
  BaseScene::onExit();
}

void SplashScene::onKeyPressed(engine::KeyCode, engine::Event*) {}

void SplashScene::onKeyReleased(engine::KeyCode key, engine::Event*) {
  if (!gResourceLoaded || !zorva::isBackKey(key)) return;
  home::showBackConfirm();
}

// ---- Loading, consent and start

void SplashScene::loadRes() {
  showLoading();
  // The manager reads its index of kept packages now, so the events they hold are there before
  // the server's list comes.
  zorva::EventAssetManager::shared();
  UserData::shared()->sync([](bool) {
    // Whatever the sync answered: these checks need only the account it made sure of. The event
    // list is asked for here only, once a process: later home scenes skip the loading.
    zorva::UpdateChecker::startCheck();
    zorva::EventAssetManager::shared()->checkUpdate();
    zorva::ABTestingManager::shared()->preloadTests(UserData::shared()->getCurrentPuzzleIndex());
  });
  loadedTextures_ = 0;
  engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
  // Holding the scene for the loads would keep it for ever when the cache drops their answers.
  std::shared_ptr<bool> alive = alive_;
  for (const char* sheet : kSheets) {
    textures->addImageAsync(std::string(sheet) + ".png", [this, alive](engine::Texture2D* texture) {
      if (*alive) onTextureLoaded(texture);
    });
  }
}

void SplashScene::showLoading() {
  engine::Node* container = zorva::findChildById(this, "container");
  if (!container || !zorva::makeNodeWithXml(container, "layout/splash_loading.xml", nlohmann::json::object()))
    engine::log("[Home] the loading layout could not be shown");
}

// A sheet that failed to load still counts: the home scene starts without its pictures rather
// than never.
void SplashScene::onTextureLoaded(engine::Texture2D*) {
  if (loadedTextures_++ < 2) return;
  engine::SpriteFrameCache* frames = engine::Director::getInstance()->getSpriteFrameCache();
  for (const char* sheet : kSheets) frames->addSpriteFramesWithFile(std::string(sheet) + ".plist");
  preloadResources();
  gResourceLoaded = true;
  // The consent popup needs the scene on stage; loads that answer sooner wait for it.
  if (isRunning())
    askConsent();
  else
    consentWaits_ = true;
}

void SplashScene::askConsent() {
  if (Settings::getBool(Settings::kAcceptPrivacy, false)) {
    mellix::requestAdTrackingAuthorization([this] {
      mellix::enableShowGdpr();
      scheduleStartDelayed(kStartAfterEarlierConsent);
    });
  } else {
    showPrivacyDialog([this] { scheduleStartDelayed(kStartAfterConsent); });
  }
}

void SplashScene::preloadResources() {
  for (const Pool& p : kParticlePools) zorva::ZorvaCache::preloadParticle(p.file, p.count);
  zorva::ZorvaCache::preloadSpineAnimation(kSkeletonPool.file, kSkeletonPool.count);
}

void SplashScene::showPrivacyDialog(const std::function<void()>& done) {
  std::shared_ptr<bool> onStage = onStage_;
  auto afterConsent = [onStage, done](int) {
    if (!*onStage) return;
    mellix::requestAdTrackingAuthorization([done] {
      mellix::enableShowGdpr();
      done();
    });
  };
  // A dialog that cannot be placed must not keep the player on the logo for ever.
  if (!home::showPrivacyDialog(afterConsent)) afterConsent(0);
}

void SplashScene::scheduleStartDelayed(float seconds) {
  scheduleOnce([this](float) { start(); }, seconds, kStartKey);
}

void SplashScene::start() {
  if (!gResourceLoaded) {
    scheduleStartDelayed(kStartRetry);
    return;
  }
  dismissLoading();
  showUpdateDialog([this] { afterUpdateOffer(); });
}

void SplashScene::dismissLoading() {
  for (const char* id : {"load_wording", "cube_loading", "company"}) {
    engine::Node* node = zorva::findChildById(this, id);
    if (!node) continue;
    node->runAction(engine::Sequence::create(engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
  }
}

void SplashScene::showUpdateDialog(const std::function<void()>& done) {
  std::shared_ptr<bool> onStage = onStage_;
  auto ran = std::make_shared<bool>(false);
  // The result may come long after the start went on, on another scene; it reaches this scene
  // only while it is on stage, and only once.
  auto next = [onStage, ran, done] {
    if (!*onStage || *ran) return;
    *ran = true;
    done();
  };
  const bool shown = zorva::UpdateChecker::showUpdateIfAny([next]() -> zorva::BaseUpdateDialog* {
    zorva::BaseUpdateDialog* dialog = home::makeUpdateDialog([next](int code) {
      // 0 is the store button; the offer stays open after it.
      if (code != 0) next();
    });
    if (!dialog) next();
    return dialog;
  });
  if (!shown) next();
}

void SplashScene::afterUpdateOffer() {
  mellix::requestAndroidNotificationPermission();
  if (Settings::getBool(Settings::kFirstUse, true))
    enterPathTutorial();
  else
    showContentAnimated(true);
}

void SplashScene::enterPathTutorial() {
  WorldData* world = WorldManager::shared()->getWorldAt(0);
  Puzzle* level = world ? world->getPuzzle(0) : nullptr;
  if (!level) {
    engine::log("[Home] the game has no first level for the lesson");
    return;
  }
  level->loadData([level](bool) { home::enterTutorial(level); });
}

// ---- Content

void SplashScene::showContentAnimated(bool animated) {
  UserData* user = UserData::shared();
  WorldData* world = user->getCurrentWorld();
  Puzzle* current = user->getCurrentPuzzle();
  int levelNumber = current ? current->getLevel() : 1;
  if (user->isAllWorldsDone()) {
    if (WorldData* last = WorldManager::shared()->getLastWorld()) levelNumber = last->getLastPuzzleGlobalIndex() + 1;
  }
  const nlohmann::json params = {
      {"stage_thumb", stageThumb((world ? world->getIndex() : 0) + 1)},
      {"level_progress", zorva::to_string(zorva::L_STR("LEVEL %d").c_str(), levelNumber)},
  };
  content_ = zorva::makeNodeWithXml(this, "layout/splash_content.xml", params);
  if (!content_) {
    engine::log("[Home] the home content could not be built");
    return;
  }

  if (auto* card = zorva::findChildById<zorva::FlatButton>(content_, "stage_card")) {
    card->enableBtnClickMask(engine::Color4B(0, 0, 0, 32));
    card->setCallBack([] {
      Stats::onEvent("Home_chapter_map_click");
      home::enterChapterMap();
    });
  }

  engine::Node* logo = zorva::findChildById(this, "logo");
  auto* playButton = zorva::findChildById<zorva::FlatButton>(content_, "btn_play");
  if (animated) {
    zorva::runActionWithXml(this, "anim/splash_open", {{"finish", [playButton] {
                                                         if (playButton) playButton->enableAnimate();
                                                         DeeplinkHelper::openPendingUrl();
                                                       }}});
  } else {
    if (playButton) playButton->enableAnimate();
    DeeplinkHelper::openPendingUrl();
    if (logo) {
      logo->setScale(0.75f);
      logo->setPositionY(logo->getPositionY() + 206);
    }
    if (playButton) playButton->setPositionY(playButton->getPositionY() + 50);
  }
  if (logo) zorva::resetParent(logo, content_);

  if (playButton) {
    if (user->isNeedShowFilpGame()) {
      playButton->setBackground("flip/btn_filp_home.png", engine::Rect(220, 61, 5, 5));
      playButton->setContentSize(engine::Size(518, 144));
      playButton->setText(zorva::L_STR("MEMORY FLIP"), 0);
    }
    playButton->setCallBack([this] { play(); });
  }
  initMenus();
  showPopups();
}

void SplashScene::initMenus() {
  if (auto* settings = zorva::findChildById<zorva::FlatButton>(content_, "btn_setting"))
    settings->setCallBack([] { home::showSettings(); });
  if (!AttRewardEntry::isReady()) return;
  auto* entry = zorva::make<AttRewardEntry>(content_);
  if (!entry) return;
  entry->setPosition(content_->getContentSize().width / 2 + 265, zorva::getSafeAreaRect().maxY() - 165);
  entry->setCascadeOpacityEnabled(true);
  entry->setOpacity(0);
  entry->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeIn::create(0.1f)));
}

// One popup per content build at most, the first that is due. Each waits half a second behind a
// touch shield, so the content's first taps cannot slip under the popup as it comes.
void SplashScene::showPopups() {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  if (event && event->shouldShowEventWelcome()) {
    auto* shield = zorva::make<zorva::ShallowTouches>(this);
    scheduleOnce(
        [shield](float) {
          // The event is looked up again: it may have been dropped while the popup waited.
          if (MiniEvent* due = MiniEventManager::shared()->getActiveEvent()) {
            due->start();
            home::showMiniEventWelcome();
          }
          if (shield) shield->removeFromParent();
        },
        0.5f, "show_mini_event_open");
    return;
  }
  if (event && event->shouldShowEventFinish()) {
    auto* shield = zorva::make<zorva::ShallowTouches>(this);
    scheduleOnce(
        [shield](float) {
          // Marks the finish shown and ends the event, also when no scene can take the dialog.
          MiniEventManager::shared()->showEventFinish(0);
          if (shield) shield->removeFromParent();
        },
        0.5f, "show_mini_event_close");
    return;
  }
  if (!AttRewardDialog::isReady()) return;
  auto* shield = zorva::make<zorva::ShallowTouches>(this);
  scheduleOnce(
      [shield](float) {
        zorva::show<AttRewardDialog>();
        if (shield) shield->removeFromParent();
        Settings::set(Settings::kLastShowAttRewardTime, static_cast<int>(engine::clock::wallSeconds()));
        Settings::set(Settings::kShowAttRewardCount, Settings::getInt(Settings::kShowAttRewardCount, 0) + 1);
      },
      0.5f, "show_att_reward_dialog");
}

// ---- The play route

void SplashScene::play() {
  // The map also takes back a finished world's boxes that a kill left unopened.
  if (CoinManager::shared()->getCount(kJigsaw) > 0 || BigPictureBoxes::shared()->isDue()) {
    home::enterChapterMap();
    return;
  }
  Puzzle* level = UserData::shared()->getCurrentPuzzle();
  if (!level) {
    engine::log("[Home] there is no current level to play");
    return;
  }
  WorldData* world = level->getWorld();
  if (level->isFinished() && world && world->isFinished() && world->isLastWorld()) {
    GiftPuzzle* hidden = GiftPuzzle::create();
    if (!hidden) return;
    hidden->loadData([hidden](bool) {
      zorva::replaceSceneWithAnim<GameScene>(kToGame, static_cast<Puzzle*>(hidden), false,
                                             static_cast<GameState*>(nullptr));
    });
    return;
  }
  level->loadData([this, level](bool) { playLevel(level); });
}

void SplashScene::playLevel(Puzzle* level) {
  if (level->needShowTutorial()) {
    home::enterTutorial(level);
    return;
  }
  if (UserData::shared()->isNeedShowFilpGame()) {
    const bool chosen = Settings::getInt(Settings::kLastFlipChoosePuzzleIndex, -1) == level->getGlobalIndex();
    if (chosen ? home::enterFlipGame(level) != nullptr : home::showFlipOffer() != nullptr) return;
  }
  zorva::replaceSceneWithAnim<GameScene>(kToGame, level, false, static_cast<GameState*>(nullptr));
}

// ---- Account

void SplashScene::onAccountChanged() {
  if (AccountStore::shared()->isGuest()) return;
  auto* label = zorva::findChildById<engine::Label>(this, "level_progress");
  auto* thumb = zorva::findChildById<engine::Sprite>(this, "stage_thumb");
  if (!label || !thumb) return;
  WorldData* world = UserData::shared()->getCurrentWorld();
  const int number = (world ? world->getIndex() : 0) + 1;
  label->setString(zorva::to_string(zorva::L_STR("STAGE %d").c_str(), number));
  zorva::picture::show(thumb, stageThumb(number));
}
