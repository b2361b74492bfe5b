#include "app/launch/game_hooks.h"

#include "app/sounds.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/click_sound.h"
#include "game/dialogs/buy_virtual_item_dialog.h"
#include "game/play/tool_offer.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/game_play_flow.h"
#include "game/dialogs/menu_dialog.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/progression/mini_event.h"
#include "game/social/account_store.h"
#include "platform/kd_stats.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"
#include "platform/user_info_tracker.h"

namespace {

void playButtonClick() { Sounds::playEffect(Sounds::kClick, false); }

// The server keeps the player's language with the user information.
class UserInfoOnLanguageChange final : public zorva::LanguageChangeListener {
 public:
  void onLanguageChanged() override { zorva::UserInfoTracker::onUserInfoChanged(); }
};

class KDStatsService final : public OwnEventService {
 public:
  void onEvent(const std::string& name, const nlohmann::json* params) override {
    if (params)
      zorva::KDStats::onEvent(name, *params);
    else
      zorva::KDStats::onEvent(name);
  }
  void onAppLaunch() override { zorva::KDStats::onAppLaunch(); }
  void onAppEnterBackground() override { zorva::KDStats::onAppEnterBackground(); }
  void onAppEnterForeground() override { zorva::KDStats::onAppEnterForeground(); }
};

}  // namespace

void installGameHooks() {
  static UserInfoOnLanguageChange languageListener;
  static KDStatsService ownEvents;

  AccountStore::install();
  zorva::setClickSoundPlayer(playButtonClick);
  registerGameElementTypes();
  // Installing twice must not tell the tracker twice.
  zorva::removeLanguageChangeListener(&languageListener);
  zorva::registerLanguageChangeListener(&languageListener);
  Stats::setOwnEventService(&ownEvents);
  tooloffer::install([](VirtualItemType type) -> engine::Node* { return BuyVirtualItemDialog::show(type); });
  // A flow installed before this call (a test's double) stays.
  if (!playflow::installed()) playflow::install(GamePlayFlow::shared());
  Puzzle::setTutorialSceneMaker(&TutorialScene::make);
  MiniEventManager::setWorldIndexSource([] { return UserData::shared()->getCurWorldIndex(); });
  MenuDialog::setHowToPlayOpener([]() -> zorva::DialogBase* { return zorva::show<HowToPlayDialog>(); });
}
