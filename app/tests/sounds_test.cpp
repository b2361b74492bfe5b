#include "app/sounds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/settings.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/test/harness.h"

using engine::AudioEngine;
using engine::AudioState;
using ::testing::ElementsAre;

namespace {

class SoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    for (const char* file : Sounds::kEffectFiles) addSound(file);
    addSound(Sounds::kBackgroundMusic);
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  void addSound(const std::string& file) { h.files().addVirtualFile(file, engine::Data::fromString("sound")); }
  // Each journal entry as "op file", with " loop" for a looped play.
  std::vector<std::string> journal() const {
    std::vector<std::string> out;
    for (const auto& r : h.audio()) out.push_back(r.op + " " + r.file + (r.op == "play" && r.loop ? " loop" : ""));
    return out;
  }

  engine::test::Harness h;
};

TEST_F(SoundsTest, TheEffectTableNamesItsFilesByNumber) {
  struct Case {
    Sounds::EffectType type;
    int number;
    const char* file;
  };
  const Case cases[] = {
      {Sounds::kClick, 0, "sfx/click.mp3"},
      {Sounds::kMatch, 2, "sfx/match.mp3"},
      {Sounds::kMatchSingle, 3, "sfx/match.mp3"},
      {Sounds::kStar3, 14, "sfx/star_3.mp3"},
      {Sounds::kIqCountdown, 21, "sfx/iq/iq_countdown.mp3"},
      {Sounds::kIqCombo1, 24, "sfx/iq/combo1.mp3"},
      {Sounds::kIqCombo6, 29, "sfx/iq/combo6.mp3"},
      {Sounds::kDone, 38, "sfx/done.mp3"},
      {Sounds::kCombo1, 39, "sfx/combo/combo_1.mp3"},
      {Sounds::kCombo7, 45, "sfx/combo/combo_7.mp3"},
      {Sounds::kTurntableWheel, 46, "sfx/turntable_wheel.mp3"},
      {Sounds::kTik, 57, "sfx/tik.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(static_cast<int>(c.type), c.number);
    EXPECT_STREQ(Sounds::kEffectFiles[static_cast<size_t>(c.number)], c.file);
  }
  // Only entries 2 and 3 share a file.
  const std::set<std::string> distinct(Sounds::kEffectFiles.begin(), Sounds::kEffectFiles.end());
  EXPECT_EQ(distinct.size(), 57u);

  // Preloading asks for every file once, in table order.
  Sounds::preloadEffects();
  ASSERT_EQ(h.audio().size(), 58u);
  for (size_t i = 0; i < h.audio().size(); ++i) {
    EXPECT_EQ(h.audio()[i].op, "preload");
    EXPECT_EQ(h.audio()[i].file, Sounds::kEffectFiles[i]);
    EXPECT_TRUE(AudioEngine::isCached(Sounds::kEffectFiles[i]));
  }
  AudioEngine::clearJournal();
  Sounds::unloadEffect("sfx/tik.mp3");
  Sounds::unloadEffect(nullptr);
  EXPECT_FALSE(AudioEngine::isCached("sfx/tik.mp3"));
  EXPECT_TRUE(AudioEngine::isCached("sfx/click.mp3"));
  Sounds::unload();
  EXPECT_FALSE(AudioEngine::isCached("sfx/click.mp3"));
  EXPECT_THAT(journal(), ElementsAre("uncache sfx/tik.mp3", "uncacheAll "));
}

TEST_F(SoundsTest, EffectsPlayOnlyWhileSoundIsOn) {
  EXPECT_TRUE(Settings::getBool(Settings::kSoundOn, true)) << "on by default";
  Sounds::playEffect(Sounds::kTileClick);
  addSound("mini/event_pop.mp3");
  Sounds::playEffect("mini/event_pop.mp3", false);
  ASSERT_EQ(h.audio().size(), 2u);
  for (const auto& r : h.audio()) {
    EXPECT_EQ(r.volume, 1.0f);
    EXPECT_FALSE(r.loop);
  }
  EXPECT_THAT(journal(), ElementsAre("play sfx/tile_click.mp3", "play mini/event_pop.mp3"));
  const std::vector<int> playing = AudioEngine::activeIds();

  // Turning sound off silences later effects and stops nothing.
  Settings::set(Settings::kSoundOn, false);
  Sounds::playEffect(Sounds::kBomb);
  Sounds::playEffect("mini/event_pop.mp3", false);
  EXPECT_EQ(h.audio().size(), 2u);
  EXPECT_EQ(AudioEngine::activeIds(), playing);

  // The music does not follow the sound setting.
  Sounds::playBackgroundMusic();
  EXPECT_EQ(journal().back(), "play sfx/bg.mp3 loop");
}

TEST_F(SoundsTest, StoppingAnEffectStopsOnlyItsLastInstanceOnce) {
  Sounds::playEffect(Sounds::kMatchSingle);
  Sounds::playEffect(Sounds::kMatchSingle);
  Sounds::playEffect(Sounds::kMatch);  // the same file under another number
  const std::vector<int> ids = AudioEngine::activeIds();
  ASSERT_EQ(ids.size(), 3u);
  Sounds::stopEffect(Sounds::kMatchSingle);
  EXPECT_EQ(AudioEngine::getState(ids[0]), AudioState::Playing);
  EXPECT_EQ(AudioEngine::getState(ids[1]), AudioState::Error);
  EXPECT_EQ(AudioEngine::getState(ids[2]), AudioState::Playing);

  AudioEngine::clearJournal();
  Sounds::stopEffect(Sounds::kMatchSingle);
  Sounds::stopEffect(Sounds::kWin);  // never played
  EXPECT_TRUE(h.audio().empty());

  // A number outside the table plays nothing and is logged.
  Sounds::playEffect(static_cast<Sounds::EffectType>(Sounds::kEffectCount));
  Sounds::playEffect(static_cast<Sounds::EffectType>(-1));
  EXPECT_TRUE(h.audio().empty());
  EXPECT_EQ(engine::logcap::count("Sounds: no effect number"), 2u);
}

TEST_F(SoundsTest, TheTrackFollowsTheMusicSettingAndPlaysOnce) {
  // Off at launch: no track.
  h.settings().setBool(Settings::kMusicOn, false);
  Sounds::playBackgroundMusic();
  Sounds::stopBackgroundMusic();
  Settings::setMusicOn(false);
  EXPECT_TRUE(h.audio().empty());

  // On from the settings dialog: the track starts once.
  Settings::setMusicOn(true);
  Sounds::playBackgroundMusic();
  ASSERT_THAT(journal(), ElementsAre("play sfx/bg.mp3 loop"));
  const int track = h.audio()[0].id;
  EXPECT_EQ(AudioEngine::getState(track), AudioState::Playing);

  Settings::setMusicOn(false);
  Sounds::stopBackgroundMusic();
  EXPECT_EQ(AudioEngine::getState(track), AudioState::Error);
  EXPECT_THAT(journal(), ElementsAre("play sfx/bg.mp3 loop", "stop sfx/bg.mp3"));

  // Back on: a fresh instance of the track.
  Settings::setMusicOn(true);
  ASSERT_EQ(h.audio().size(), 3u);
  EXPECT_NE(h.audio()[2].id, track);
  EXPECT_EQ(AudioEngine::getState(h.audio()[2].id), AudioState::Playing);
}

TEST_F(SoundsTest, BackgroundPausesEverythingAndForegroundResumesIt) {
  Sounds::playBackgroundMusic();
  Sounds::playEffect(Sounds::kTurntableWheel, true);
  const std::vector<int> ids = AudioEngine::activeIds();
  ASSERT_EQ(ids.size(), 2u);

  Sounds::applicationDidEnterBackground();
  for (int id : ids) EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
  Sounds::applicationWillEnterForeground();
  for (int id : ids) EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);

  Sounds::pauseMusic();
  Sounds::resumeMusic();
  EXPECT_THAT(journal(), ElementsAre("play sfx/bg.mp3 loop", "play sfx/turntable_wheel.mp3 loop", "pauseAll ",
                                     "resumeAll ", "pauseAll ", "resumeAll "));
  for (int id : ids) EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
}

}  // namespace
