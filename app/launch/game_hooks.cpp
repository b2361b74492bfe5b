#include "app/launch/game_hooks.h"

#include "app/sounds.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/click_sound.h"
#include "framework/ui/feedback/rate_us_dialog.h"
#include "game/dialogs/buy_virtual_item_dialog.h"
#include "game/play/tool_offer.h"
#include "game/social/account_store.h"
#include "game/social/ad_manager.h"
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
  zorva::RateUsDialog::setStoreJumpHook([] { AdManager::shared()->setJumpToStoreToRate(); });
}
