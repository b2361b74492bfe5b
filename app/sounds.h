#pragma once
// Every sound of the game goes through here: the numbered effects of the table below, effects
// named by file (the mini events bring their own), and one looping background track. Effects
// obey the "sound" setting at the moment they are played (turning it off silences later effects,
// it stops nothing), the track obeys the "music" setting. Everything plays at volume 1 with the
// audio engine's default profile; a missing file is the audio engine's concern.
//
// GL thread only.
#include <array>
#include <string>

class Sounds {
 public:
  Sounds() = delete;

  // Indexes of kEffectFiles, named after their files; callers pass the number they want.
  enum EffectType : int {
    kClick = 0,
    kTileClick = 1,
    kMatch = 2,
    kMatchSingle = 3,  // the same file as kMatch
    kWin = 4,
    kFail = 5,
    kBomb = 6,
    kHammer = 7,
    kGetItem = 8,
    kBuyItemSucc = 9,
    kPuzzleUnlock1 = 10,
    kPuzzleUnlock2 = 11,
    kStar1 = 12,
    kStar2 = 13,
    kStar3 = 14,
    kCountDown = 15,
    kCountdownStars1 = 16,
    kCountdownStars2 = 17,
    kGo = 18,
    kMatchFail = 19,
    kStarCollect = 20,
    kIqCountdown = 21,
    kIqDone = 22,
    kIqCollectStar = 23,
    kIqCombo1 = 24,
    kIqCombo2 = 25,
    kIqCombo3 = 26,
    kIqCombo4 = 27,
    kIqCombo5 = 28,
    kIqCombo6 = 29,
    kCoinShow = 30,
    kBlock = 31,
    kCoinGet = 32,
    kGameStar = 33,
    kJigsawShow = 34,
    kJigsawFall = 35,
    kVictory = 36,
    kFirework = 37,
    kDone = 38,
    kCombo1 = 39,
    kCombo2 = 40,
    kCombo3 = 41,
    kCombo4 = 42,
    kCombo5 = 43,
    kCombo6 = 44,
    kCombo7 = 45,
    kTurntableWheel = 46,
    kBoxShow = 47,
    kBoxGet = 48,
    kAwardGet = 49,
    kTileFlip = 50,
    kFlipModeBoard = 51,
    kWand = 52,
    kToolUseChange = 53,
    kToolUseHint = 54,
    kBombDisappear = 55,
    kToolUseRefresh = 56,
    kTik = 57,
  };
  static constexpr int kEffectCount = 58;
  static const std::array<const char*, kEffectCount> kEffectFiles;

  static constexpr const char* kBackgroundMusic = "sfx/bg.mp3";

  // Preloads the 58 files in table order; once at launch.
  static void preloadEffects();

  // With "sound" on (default true), plays the table's file; the instance is remembered for
  // stopEffect, replacing the type's earlier one. A number outside the table plays nothing.
  static void playEffect(EffectType type, bool loop = false);
  // With "sound" on, plays the file; the instance is not remembered.
  static void playEffect(const std::string& file, bool loop = false);
  // Stops the type's last instance, once.
  static void stopEffect(EffectType type);
  // Drops one file, or every file, from the audio engine's cache.
  static void unloadEffect(const char* file);
  static void unload();

  // With "music" on (default true) and no track playing, starts the track, looped.
  static void playBackgroundMusic();
  // Stops the track when it plays.
  static void stopBackgroundMusic();

  // Pause and resume all audio, the track included.
  static void pauseMusic();
  static void resumeMusic();
  static void applicationDidEnterBackground();
  static void applicationWillEnterForeground();
};
