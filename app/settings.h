#pragma once
// Typed access to the engine's key-value settings store under the game's key constants. The
// stored key texts are part of the saved format: an installed game finds its values again only
// under these exact keys. Every setter flushes the store at once.
//
// Defaults belong to the callers; each read passes its own. GL thread only.
//
// Other parts write a few keys straight to the store without a constant here: "lang" (the
// current language), "skip_update" (the update check), "inst_ref_reported", the "userInfo..."
// keys and "Day_1_retention" ... "Day_7_retention" (the user trackers) and "cheating" (the cheat
// tool). clearAllData removes those as well.
#include <string>

class Settings {
 public:
  static bool getBool(const char* key, bool def);
  static int getInt(const char* key, int def);
  // Empty when the key is absent.
  static std::string getString(const char* key);

  static void set(const char* key, bool value);
  static void set(const char* key, int value);
  static void set(const char* key, const std::string& value);
  // A literal would otherwise be stored as a flag through pointer-to-bool.
  static void set(const char* key, const char* value) { set(key, std::string(value ? value : "")); }

  static bool isMusicOn(bool def);
  // Writes "music" and flushes, then stops the background music (off) or starts it when it is
  // not already playing (on).
  static void setMusicOn(bool on);

  // Removes every key of the store, the other parts' keys included, and flushes.
  static void clearAllData();

  // Keys in use.
  static const char* const kMusicOn;
  static const char* const kSoundOn;
  static const char* const kVibrationOn;
  static const char* const kFirstUse;
  static const char* const kFirstLaunchTime;
  static const char* const kLastLaunchTime;
  static const char* const kLaunchDayCount;
  static const char* const kRateUsClicked;
  static const char* const kRateUsShownCount;
  static const char* const kRedDotSignIn;
  static const char* const kRedDotTheme;
  static const char* const kGameSkin;
  static const char* const kTileSkin;
  static const char* const kHowToPlayFirstShowLight;
  static const char* const kInstallVersion;
  static const char* const kAcceptPrivacy;
  static const char* const kTotalFinished;
  static const char* const kDoneRvNormalTimes;
  static const char* const kMiniEventStage;
  static const char* const kMiniEventCurCollectCount;
  static const char* const kMiniEventHasShowFinish;
  static const char* const kMiniEventRepeatTime;
  static const char* const kTotalEnterGameCount;
  static const char* const kCoinTotalUsed;
  static const char* const kHintTotalUsed;
  static const char* const kRefreshTotalUsed;
  static const char* const kChangeTotalUsed;
  static const char* const kWandTotalUsed;
  static const char* const kContinueLoginDays;
  static const char* const kMaxContinueLoginDays;
  static const char* const kLastFlipSizeIndex;
  static const char* const kLastFlipDiffIndex;
  static const char* const kLastFlipPuzzleIndex;
  static const char* const kLastFlipSkipPuzzleIndex;
  static const char* const kLastFlipChoosePuzzleIndex;
  static const char* const kMiniAdClicked;
  static const char* const kLastFirstWinTime;
  static const char* const kCurPuzzleRetryCount;
  static const char* const kHasGetAttReward;
  static const char* const kLastShowAttRewardTime;
  static const char* const kShowAttRewardCount;
  static const char* const kLoginGuideShownCount;

  // Keys that keep their stored text but have no reader or writer.
  static const char* const kRedDotDaily;
  static const char* const kRedDotFbLike;
  static const char* const kRedDotMoreGame;
  static const char* const kFirstBox;
  static const char* const kGdprStatus;
  static const char* const kGdprShowCount;
  static const char* const kStarterGiftClaimed;
  static const char* const kStarterGiftExpiredTime;
  static const char* const kStarterGiftClaimTime;
  static const char* const kStarterGiftNotifyDay;
  static const char* const kFanByLaunchClaimed;
  static const char* const kFanByFinishAllClaimed;
  static const char* const kFbLikeGiftClaimed;
  static const char* const kSignInGiftClaimed;
  static const char* const kLastIqModeTime;
  static const char* const kFirstEnterIqMode;
  static const char* const kMaxHistoryIq;
  static const char* const kShowIqSeeU;
  static const char* const kTryShowIqEntryTimes;
};
