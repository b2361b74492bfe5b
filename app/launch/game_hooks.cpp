/*
 * Wires the lower layers to the game at launch: the ad manager, the analytics, the map and the
 * menus receive callbacks or small adapter objects through which they open game dialogs and scenes
 * without naming them. Installing opens no screen; the callback bodies run later, when their owner
 * calls them, and so look up singletons, the running scene and the current world at that moment.
 * Calling it again keeps a single language listener and leaves a play flow that is already there
 * alone.
 */
#include "app/launch/game_hooks.h"

#include "app/launch/splash_scene.h"
#include "app/sounds.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/click_sound.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/account_dialogs.h"
#include "framework/ui/feedback/rate_us_dialog.h"
#include "game/dialogs/buy_virtual_item_dialog.h"
#include "game/dialogs/done_dialog.h"
#include "game/dialogs/game_play_flow.h"
#include "game/dialogs/home_scene_hook.h"
#include "game/play/tool_offer.h"
#include "game/dialogs/menu_dialog.h"
#include "game/dialogs/message_dialogs.h"
#include "game/dialogs/turntable_dialog.h"
#include "game/dialogs/update_dialogs.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/flip_how_to_play_dialog.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/puzzle.h"
#include "game/progression/redeem_store.h"
#include "game/progression/map_host.h"
#include "game/play/user_data.h"
#include "game/progression/mini_event.h"
#include "game/progression/mini_event_dialogs.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/social/account_store.h"
#include "game/social/deeplink_helper.h"
#include "game/social/ad_manager.h"
#include "platform/kd_stats.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"
#include "platform/user_info_tracker.h"

namespace {

void playButtonClick() { Sounds::playEffect(Sounds::kClick, false); }

// The cast gives the null its type, matching init(SceneState*); the home scene is built without a
// state.
engine::Scene* freshHomeScene() { return zorva::create<SplashScene>(static_cast<zorva::SceneState*>(nullptr)); }

// The server keeps the player's language with the user information.
class UserInfoOnLanguageChange final : public zorva::LanguageChangeListener {
 public:
  void onLanguageChanged() override { zorva::UserInfoTracker::onUserInfoChanged(); }
};

class KDStatsService final : public OwnEventService {
 public:
  void onEvent(const std::string& name, const nlohmann::json* params) override {
    // An event without parameters arrives as a null pointer, which must not be dereferenced; it
    // takes the call with the name alone.
    if (params)
      zorva::KDStats::onEvent(name, *params);
    else
      zorva::KDStats::onEvent(name);
  }
  void onAppLaunch() override { zorva::KDStats::onAppLaunch(); }
  void onAppEnterBackground() override { zorva::KDStats::onAppEnterBackground(); }
  void onAppEnterForeground() override { zorva::KDStats::onAppEnterForeground(); }
};

// The manager credits its own coins before it asks for their dialog, so the dialog only shows them.
class GameAdScreens final : public AdScreens {
 public:
  void showNoNetwork() override { zorva::show<NetErrorDialog>(); }
  void showCoinsCollected(int coins) override { showCollectedCoins(coins, kWayIaa); }
};

}  // namespace

void installGameHooks() {
  // Static because their owners are handed bare addresses: the objects must outlive this call. A
  // second call also reuses the same address, which is what lets the removal below find the
  // listener registered by the first.
  static UserInfoOnLanguageChange languageListener;
  static KDStatsService ownEvents;
  static GameAdScreens adScreens;

  AccountStore::install();
  zorva::setClickSoundPlayer(playButtonClick);
  registerGameElementTypes();
  setHomeSceneMaker(freshHomeScene);
  // Installing twice must not tell the tracker twice.
  zorva::removeLanguageChangeListener(&languageListener);
  zorva::registerLanguageChangeListener(&languageListener);
  Stats::setOwnEventService(&ownEvents);
  AdManager::shared()->setScreens(&adScreens);
  // The explicit return type turns the dialog pointer into the plain node the offer expects, so
  // the play code need not know the dialog's class.
  tooloffer::install([](VirtualItemType type) -> engine::Node* { return BuyVirtualItemDialog::show(type); });
  // A flow installed before this call (a test's double) stays.
  if (!playflow::installed()) playflow::install(GamePlayFlow::shared());
  Puzzle::setTutorialSceneMaker(&TutorialScene::make);
  RedeemStore::setMessenger([](const std::string& text) { zorva::show<ConfirmDialog>(text); });
  MenuDialog::setHowToPlayOpener([]() -> zorva::DialogBase* {
    // Decided at each opening, not at install: the same menu entry shows the flip rules while a
    // flip game is current and the ordinary rules otherwise.
    if (FlipGameScene::getCurrent()) return zorva::show<FlipHowToPlayDialog>();
    return zorva::show<HowToPlayDialog>();
  });
  // The chapter map goes home to a fresh home scene; its prompts come with their own screens.
  MapHost map;
  // The map is a local whose three callbacks capture nothing, so none of them depends on this
  // function's frame after it returns.
  map.makeHomeScene = []() -> engine::Scene* { return zorva::create<SplashScene>(static_cast<zorva::SceneState*>(nullptr)); };
  map.showLuckySpin = []() -> engine::Node* { return zorva::show<TurntableDialog>(false); };
  map.showMiniEventWelcome = [](bool fromButton) -> engine::Node* { return zorva::show<MiniEventOpenDialog>(fromButton); };
  maphost::install(map);
  AccountStore::setSignInFailureOpener([] { zorva::show<SignInFailedDialog>(); });
  DeeplinkHelper::setStoreLinkOpener([] { zorva::show<PushUpdateDialog>(); });
  // The token goes to the same store whose messenger was set above, so a text that store sends
  // through it appears in a ConfirmDialog.
  DeeplinkHelper::setRedeemHandler([](const std::string& token) { RedeemStore::shared()->redeemToken(token); });
  zorva::RateUsDialog::setStoreJumpHook([] { AdManager::shared()->setJumpToStoreToRate(); });
  // Read through a function because the current world changes as the player advances; a number
  // taken here would stay at its launch value.
  MiniEventManager::setWorldIndexSource([] { return UserData::shared()->getCurWorldIndex(); });
  DoneDialog::setEventFinishOpener([]() -> engine::Node* { return zorva::show<MiniEventDoneDialog>(0.f); });
}
