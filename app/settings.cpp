#include "app/settings.h"

#include "app/sounds.h"
#include "engine/platform/settings_store.h"

namespace {

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

}  // namespace

const char* const Settings::kMusicOn = "music";
const char* const Settings::kSoundOn = "sound";
const char* const Settings::kVibrationOn = "vibration";
const char* const Settings::kFirstUse = "first";
const char* const Settings::kFirstLaunchTime = "firstLT";
const char* const Settings::kLastLaunchTime = "lastLT";
const char* const Settings::kLaunchDayCount = "dayCount";
const char* const Settings::kRateUsClicked = "rateUsClicked";
const char* const Settings::kRateUsShownCount = "rateUsShownCount";
const char* const Settings::kRedDotSignIn = "rdSignIn";
const char* const Settings::kRedDotTheme = "rdTheme";
const char* const Settings::kGameSkin = "gameSkin";
const char* const Settings::kTileSkin = "tileSkin";
const char* const Settings::kHowToPlayFirstShowLight = "kHowToPlayShowLight";
const char* const Settings::kInstallVersion = "installVersion";
const char* const Settings::kAcceptPrivacy = "acceptPrivacy";
const char* const Settings::kTotalFinished = "totalFinished";
const char* const Settings::kDoneRvNormalTimes = "doneRvNormalTimes";
const char* const Settings::kMiniEventStage = "miniEventStage";
const char* const Settings::kMiniEventCurCollectCount = "miniEventCurCollectCount";
const char* const Settings::kMiniEventHasShowFinish = "miniEventHasShowFinish";
const char* const Settings::kMiniEventRepeatTime = "miniEventRepeatTime";
const char* const Settings::kTotalEnterGameCount = "totalEnterGameCount";
const char* const Settings::kCoinTotalUsed = "coinTotalused";
const char* const Settings::kHintTotalUsed = "hintTotalUsed";
const char* const Settings::kRefreshTotalUsed = "refreshTotalUsed";
const char* const Settings::kChangeTotalUsed = "changeTotalUsed";
const char* const Settings::kWandTotalUsed = "wandTotalUsed";
const char* const Settings::kContinueLoginDays = "continueLoginDays";
const char* const Settings::kMaxContinueLoginDays = "maxContinueLoginDays";
const char* const Settings::kLastFlipSizeIndex = "lastFlipSizeIndex";
const char* const Settings::kLastFlipDiffIndex = "lastFlipDiffIndex";
const char* const Settings::kLastFlipPuzzleIndex = "lastFlipPuzzleIndex";
const char* const Settings::kLastFlipSkipPuzzleIndex = "lastFlipSkipPuzzleIndex";
const char* const Settings::kLastFlipChoosePuzzleIndex = "lastFlipChoosePuzzleIndex";
const char* const Settings::kMiniAdClicked = "miniadclick";
const char* const Settings::kLastFirstWinTime = "lastFirstWinTime";
const char* const Settings::kCurPuzzleRetryCount = "currentPuzzleRetryCount";
const char* const Settings::kHasGetAttReward = "hasShowAttReward";
const char* const Settings::kLastShowAttRewardTime = "lastShowAttRewardTime";
const char* const Settings::kShowAttRewardCount = "showAttRewardCount";
const char* const Settings::kLoginGuideShownCount = "loginGuidShowCount";

const char* const Settings::kRedDotDaily = "rdDaily";
const char* const Settings::kRedDotFbLike = "rdFbLike";
const char* const Settings::kRedDotMoreGame = "rdMoreGame";
const char* const Settings::kFirstBox = "firstBox";
const char* const Settings::kGdprStatus = "gdprStatus";
const char* const Settings::kGdprShowCount = "gdprShowCount";
const char* const Settings::kStarterGiftClaimed = "stGiftDay";
const char* const Settings::kStarterGiftExpiredTime = "stGiftExp";
const char* const Settings::kStarterGiftClaimTime = "stGiftCliamTime";
const char* const Settings::kStarterGiftNotifyDay = "stGiftCliamNotify";
const char* const Settings::kFanByLaunchClaimed = "Fan1Claimed";
const char* const Settings::kFanByFinishAllClaimed = "Fan2Claimed";
const char* const Settings::kFbLikeGiftClaimed = "fbLikeClaimed";
const char* const Settings::kSignInGiftClaimed = "signInClaimed";
const char* const Settings::kLastIqModeTime = "lastIqModeTime";
const char* const Settings::kFirstEnterIqMode = "firstEnterIqMode";
const char* const Settings::kMaxHistoryIq = "maxHistoryIq";
const char* const Settings::kShowIqSeeU = "showIqSeeU";
const char* const Settings::kTryShowIqEntryTimes = "tryShowIqEntryTimes";

bool Settings::getBool(const char* key, bool def) { return store()->getBool(key, def); }

int Settings::getInt(const char* key, int def) { return store()->getInt(key, def); }

std::string Settings::getString(const char* key) { return store()->getString(key, ""); }

void Settings::set(const char* key, bool value) {
  store()->setBool(key, value);
  store()->flush();
}

void Settings::set(const char* key, int value) {
  store()->setInt(key, value);
  store()->flush();
}

void Settings::set(const char* key, const std::string& value) {
  store()->setString(key, value);
  store()->flush();
}

bool Settings::isMusicOn(bool def) { return getBool(kMusicOn, def); }

void Settings::setMusicOn(bool on) {
  set(kMusicOn, on);
  if (on) Sounds::playBackgroundMusic();
  else Sounds::stopBackgroundMusic();
}

void Settings::clearAllData() {
  store()->clearAll();
  store()->flush();
}
