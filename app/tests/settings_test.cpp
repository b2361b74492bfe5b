#include "app/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "app/sounds.h"
#include "engine/audio/audio_engine.h"
#include "engine/test/harness.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
};

// The saved format: each constant's stored key, its type and the default its callers pass.
struct Key {
  const char* constant;
  const char* stored;
  std::variant<bool, int, std::string> def;
};

const Key kKeysInUse[] = {
    {Settings::kMusicOn, "music", true},
    {Settings::kSoundOn, "sound", true},
    {Settings::kVibrationOn, "vibration", true},
    {Settings::kFirstUse, "first", true},
    {Settings::kFirstLaunchTime, "firstLT", 0},
    {Settings::kLastLaunchTime, "lastLT", 0},
    {Settings::kLaunchDayCount, "dayCount", 0},
    {Settings::kRateUsClicked, "rateUsClicked", false},
    {Settings::kRateUsShownCount, "rateUsShownCount", 0},
    {Settings::kRedDotSignIn, "rdSignIn", false},
    {Settings::kRedDotTheme, "rdTheme", false},
    {Settings::kGameSkin, "gameSkin", 0},
    {Settings::kTileSkin, "tileSkin", 0},
    {Settings::kHowToPlayFirstShowLight, "kHowToPlayShowLight", true},
    {Settings::kInstallVersion, "installVersion", std::string()},
    {Settings::kAcceptPrivacy, "acceptPrivacy", false},
    {Settings::kTotalFinished, "totalFinished", 0},
    {Settings::kDoneRvNormalTimes, "doneRvNormalTimes", 0},
    {Settings::kMiniEventStage, "miniEventStage", 0},
    {Settings::kMiniEventCurCollectCount, "miniEventCurCollectCount", 0},
    {Settings::kMiniEventHasShowFinish, "miniEventHasShowFinish", false},
    {Settings::kMiniEventRepeatTime, "miniEventRepeatTime", -1},
    {Settings::kTotalEnterGameCount, "totalEnterGameCount", 0},
    {Settings::kCoinTotalUsed, "coinTotalused", 0},
    {Settings::kHintTotalUsed, "hintTotalUsed", 0},
    {Settings::kRefreshTotalUsed, "refreshTotalUsed", 0},
    {Settings::kChangeTotalUsed, "changeTotalUsed", 0},
    {Settings::kWandTotalUsed, "wandTotalUsed", 0},
    {Settings::kContinueLoginDays, "continueLoginDays", 1},
    {Settings::kMaxContinueLoginDays, "maxContinueLoginDays", 1},
    {Settings::kLastFlipSizeIndex, "lastFlipSizeIndex", 0},
    {Settings::kLastFlipDiffIndex, "lastFlipDiffIndex", 0},
    {Settings::kLastFlipPuzzleIndex, "lastFlipPuzzleIndex", 0},
    {Settings::kLastFlipSkipPuzzleIndex, "lastFlipSkipPuzzleIndex", -1},
    {Settings::kLastFlipChoosePuzzleIndex, "lastFlipChoosePuzzleIndex", -1},
    {Settings::kMiniAdClicked, "miniadclick", false},
    {Settings::kLastFirstWinTime, "lastFirstWinTime", 0},
    {Settings::kCurPuzzleRetryCount, "currentPuzzleRetryCount", 0},
    {Settings::kHasGetAttReward, "hasShowAttReward", false},
    {Settings::kLastShowAttRewardTime, "lastShowAttRewardTime", 0},
    {Settings::kShowAttRewardCount, "showAttRewardCount", 0},
    {Settings::kLoginGuideShownCount, "loginGuidShowCount", 0},
};

TEST_F(SettingsTest, EveryKeyReadsItsCallersDefaultWhenFreshAndKeepsWhatWasSet) {
  for (const Key& k : kKeysInUse) {
    SCOPED_TRACE(k.stored);
    EXPECT_STREQ(k.constant, k.stored);
    if (auto* b = std::get_if<bool>(&k.def)) {
      EXPECT_EQ(Settings::getBool(k.constant, *b), *b);
      Settings::set(k.constant, !*b);
    } else if (auto* i = std::get_if<int>(&k.def)) {
      EXPECT_EQ(Settings::getInt(k.constant, *i), *i);
      Settings::set(k.constant, *i + 1000);
    } else {
      EXPECT_EQ(Settings::getString(k.constant), "");
      Settings::set(k.constant, "1.4.2");
    }
  }
  // Every setter flushed: a process that dies now loses nothing.
  h.kill();
  for (const Key& k : kKeysInUse) {
    SCOPED_TRACE(k.stored);
    if (auto* b = std::get_if<bool>(&k.def))
      EXPECT_EQ(Settings::getBool(k.constant, *b), !*b);
    else if (auto* i = std::get_if<int>(&k.def))
      EXPECT_EQ(Settings::getInt(k.constant, *i), *i + 1000);
    else
      EXPECT_EQ(Settings::getString(k.constant), "1.4.2");
  }
}

TEST_F(SettingsTest, KeysWithoutUsersKeepTheirStoredTexts) {
  const std::pair<const char*, const char*> keys[] = {
      {Settings::kRedDotDaily, "rdDaily"},
      {Settings::kRedDotFbLike, "rdFbLike"},
      {Settings::kRedDotMoreGame, "rdMoreGame"},
      {Settings::kFirstBox, "firstBox"},
      {Settings::kGdprStatus, "gdprStatus"},
      {Settings::kGdprShowCount, "gdprShowCount"},
      {Settings::kStarterGiftClaimed, "stGiftDay"},
      {Settings::kStarterGiftExpiredTime, "stGiftExp"},
      {Settings::kStarterGiftClaimTime, "stGiftCliamTime"},
      {Settings::kStarterGiftNotifyDay, "stGiftCliamNotify"},
      {Settings::kFanByLaunchClaimed, "Fan1Claimed"},
      {Settings::kFanByFinishAllClaimed, "Fan2Claimed"},
      {Settings::kFbLikeGiftClaimed, "fbLikeClaimed"},
      {Settings::kSignInGiftClaimed, "signInClaimed"},
      {Settings::kLastIqModeTime, "lastIqModeTime"},
      {Settings::kFirstEnterIqMode, "firstEnterIqMode"},
      {Settings::kMaxHistoryIq, "maxHistoryIq"},
      {Settings::kShowIqSeeU, "showIqSeeU"},
      {Settings::kTryShowIqEntryTimes, "tryShowIqEntryTimes"},
  };
  for (const auto& [constant, stored] : keys) EXPECT_STREQ(constant, stored);
}

TEST_F(SettingsTest, AValueOfAnotherTypeReadsAsItsConversionOrTheDefault) {
  h.settings().setString(Settings::kTotalFinished, "12");
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 12);
  h.settings().setString(Settings::kTotalFinished, "many");
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 0);
  h.settings().setString(Settings::kAcceptPrivacy, "yes");
  EXPECT_FALSE(Settings::getBool(Settings::kAcceptPrivacy, false));
  Settings::set(Settings::kInstallVersion, std::string("2.0"));
  EXPECT_EQ(Settings::getString(Settings::kInstallVersion), "2.0");
}

TEST_F(SettingsTest, TheMusicSwitchStoresThenStopsOrStartsTheMusic) {
  h.files().addVirtualFile(Sounds::kBackgroundMusic, engine::Data::fromString("track"));
  EXPECT_TRUE(Settings::isMusicOn(true));
  Sounds::playBackgroundMusic();
  const std::vector<int> playing = engine::AudioEngine::activeIds();
  ASSERT_EQ(playing.size(), 1u);

  Settings::setMusicOn(false);
  EXPECT_FALSE(Settings::isMusicOn(true));
  EXPECT_EQ(engine::AudioEngine::getState(playing[0]), engine::AudioState::Error) << "stopped";
  Settings::setMusicOn(true);
  Settings::setMusicOn(true);
  std::vector<std::string> ops;
  for (const auto& r : h.audio()) ops.push_back(r.op + " " + r.file + (r.op == "play" && r.loop ? " loop" : ""));
  EXPECT_THAT(ops, ::testing::ElementsAre("play sfx/bg.mp3 loop", "stop sfx/bg.mp3", "play sfx/bg.mp3 loop"))
      << "switching on again while the track plays starts nothing";

  // Each switch was flushed at once.
  Settings::setMusicOn(false);
  h.kill();
  EXPECT_FALSE(Settings::isMusicOn(true));
}

TEST_F(SettingsTest, ClearingAllDataRemovesEveryKeyForGood) {
  Settings::set(Settings::kAcceptPrivacy, true);
  Settings::set(Settings::kFirstUse, false);
  // Keys other parts write straight to the store go too.
  for (const char* key : {"lang", "skip_update", "userInfoDirty", "Day_1_retention", "cheating"})
    h.settings().setInt(key, 3);
  h.settings().flush();
  Settings::clearAllData();
  h.kill();
  EXPECT_FALSE(Settings::getBool(Settings::kAcceptPrivacy, false));
  EXPECT_TRUE(Settings::getBool(Settings::kFirstUse, true));
  for (const char* key : {"lang", "skip_update", "userInfoDirty", "Day_1_retention", "cheating"})
    EXPECT_FALSE(h.settings().hasKey(key)) << key;
}

}  // namespace
