/*
 * Supplies the feedback form with its layouts, option texts, messages and diagnostic details. Most
 * methods read the current value from Settings, the player's data or the platform when called, so
 * a report reflects the moment it is put together. The property methods pack their values into
 * text as name and value pairs separated by semicolons. The message methods show toasts, except
 * that a missing gallery permission opens a dialog.
 */
#include "game/dialogs/feedback_helper.h"

#include <cstdio>

#include "app/settings.h"
#include "engine/base/log.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/dialogs/message_dialogs.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"
#include "game/social/account_store.h"
#include "platform/mellix/mellix.h"

namespace {

// Toasts of the form sit this far above the default place, clear of the keyboard.
constexpr engine::Vec2 kToastOffset{0, 240};

// A key that was never written reads as 0, so a report shows 0 rather than an empty value.
std::string setting(const char* key) { return std::to_string(Settings::getInt(key, 0)); }

}  // namespace

// The English texts double as the localization keys, so rewording one here also changes the key
// that getLSTROptions looks up.
const std::vector<std::string> FeedbackHelper::kFeedbackOptions = {"Too many ads", "Crash/Freeze/Bugs",
                                                                   "Game is difficult", "Game is fun"};

FeedbackHelper* FeedbackHelper::shared() {
  // Created on first use and not deleted, so the pointer stays valid until the process ends.
  static FeedbackHelper* helper = new FeedbackHelper();
  return helper;
}

FeedbackHelper::FeedbackHelper() { maxAttachedPictureCount = kMaxPictures; }

std::string FeedbackHelper::getAddPictureButtonXml() { return "layout/common/feedback_add_picture_btn.xml"; }
uint8_t FeedbackHelper::getBgOpacity() { return 178; }
std::string FeedbackHelper::getDialogXml() { return "layout/common/feedback_dialog.xml"; }
std::string FeedbackHelper::getDialogItemXml() { return "layout/common/feedback_item.xml"; }

// Keeps the order and length of kFeedbackOptions, so an index into the translated list names the
// same entry in getOptions.
std::vector<std::string> FeedbackHelper::getLSTROptions() {
  std::vector<std::string> texts;
  for (const std::string& option : kFeedbackOptions) texts.push_back(zorva::L_STR(option));
  return texts;
}

const std::vector<std::string>& FeedbackHelper::getOptions() { return kFeedbackOptions; }
std::string FeedbackHelper::getPictureItemXml() { return "layout/common/feedback_picture_item.xml"; }

// Plain lines meant for reading, unlike the semicolon-separated property strings below.
std::string FeedbackHelper::getOtherInfor() {
  return "APP Name: Tile Vastel\nAPP Version: " + mellix::getVersion() +
         "\nInstall Version: " + Settings::getString(Settings::kInstallVersion) + "\nDevice: " + mellix::getModel() +
         "\nSystem: " + mellix::getOsVersion() + "\n";
}

std::string FeedbackHelper::getValueProperties() {
  char value[64];
  // Six decimals are written, so 1.5 becomes 1.500000. snprintf is bounded by the buffer and would
  // cut an overlong number short instead of writing past its end.
  std::snprintf(value, sizeof value, "%f", mellix::getAdLTV());
  return std::string("lt_ad_value:") + value + ";lt_ad_top30:" + std::to_string(mellix::getAdTop30Count());
}

std::string FeedbackHelper::getStatusProperties() {
  const std::string used = setting(Settings::kCoinTotalUsed);
  return "lt_coin_use:" + used + ";coinCount:" + std::to_string(CoinManager::shared()->getCoins()) +
         ";lt_coin_use:" + used + ";WorldIndex: " + std::to_string(UserData::shared()->getCurWorldIndex()) +
         ";PuzzleFinished: " + std::to_string(UserData::shared()->getTotalFinished());
}

// The values are joined as stored, without conversion or formatting; the last pair has no closing
// semicolon.
std::string FeedbackHelper::getTimeProperties() {
  return "last_open_time:" + setting(Settings::kLastLaunchTime) +
         ";continuous_login_days:" + setting(Settings::kContinueLoginDays) +
         ";max_continuous_login_days:" + setting(Settings::kMaxContinueLoginDays) +
         ";lt_login_days:" + setting(Settings::kLaunchDayCount);
}

int FeedbackHelper::isAdsRemoved() { return 0; }
int FeedbackHelper::isSubscriptionActive() { return 0; }

void FeedbackHelper::showErrorNoOption() { zorva::Toast::show(zorva::L_STR("FEED_BACK_DESC"), kToastOffset); }
void FeedbackHelper::showErrorNoEmail() {
  zorva::Toast::show(zorva::L_STR("FEED_BACK_EMAIL_PLACEHOLDER"), kToastOffset);
}
void FeedbackHelper::showThanks() { zorva::Toast::show(zorva::L_STR("FEED_BACK_THANKS"), kToastOffset); }

void FeedbackHelper::showErrorNoPermission() {
  // The offer to open the system settings, where the player can grant the gallery.
  if (!zorva::show<OpenSystemSettingDialog>()) engine::log("[Feedback] the gallery permission is missing");
}

std::string FeedbackHelper::getApiKey() { return zorva::deployment().fileServiceApiKey; }
// Fetched from the account store at each call, not cached here, so a changed token is picked up by
// the next request.
std::string FeedbackHelper::getToken() { return AccountStore::shared()->getToken(); }
std::string FeedbackHelper::getFirstInstallVersion() { return Settings::getString(Settings::kInstallVersion); }

// One switch for both directions: each call with true needs a later call with false, on failure
// paths as well, or the waiting layer is not taken down from here.
void FeedbackHelper::showLoadingLayer(bool show) {
  if (show)
    zorva::exp::LoadingLayer::show("", 0);
  else
    zorva::exp::LoadingLayer::dismiss();
}
