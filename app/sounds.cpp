#include "app/sounds.h"

#include <map>

#include "app/settings.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"

using engine::AudioEngine;

const std::array<const char*, Sounds::kEffectCount> Sounds::kEffectFiles = {
    "sfx/click.mp3",
    "sfx/tile_click.mp3",
    "sfx/match.mp3",
    "sfx/match.mp3",
    "sfx/win.mp3",
    "sfx/fail.mp3",
    "sfx/bomb.mp3",
    "sfx/hammer.mp3",
    "sfx/get_item.mp3",
    "sfx/buy_item_succ.mp3",
    "sfx/puzzle_unlock_1.mp3",
    "sfx/puzzle_unlock_2.mp3",
    "sfx/star_1.mp3",
    "sfx/star_2.mp3",
    "sfx/star_3.mp3",
    "sfx/count_down.mp3",
    "sfx/countdown_stars_1.mp3",
    "sfx/countdown_stars_2.mp3",
    "sfx/go.mp3",
    "sfx/match_fail.mp3",
    "sfx/star_collect.mp3",
    "sfx/iq/iq_countdown.mp3",
    "sfx/iq/iq_done.mp3",
    "sfx/iq/iq_collect_star.mp3",
    "sfx/iq/combo1.mp3",
    "sfx/iq/combo2.mp3",
    "sfx/iq/combo3.mp3",
    "sfx/iq/combo4.mp3",
    "sfx/iq/combo5.mp3",
    "sfx/iq/combo6.mp3",
    "sfx/coin_show.mp3",
    "sfx/block.mp3",
    "sfx/coin_get.mp3",
    "sfx/game_star.mp3",
    "sfx/jigsaw_show.mp3",
    "sfx/jigsaw_fall.mp3",
    "sfx/victory.mp3",
    "sfx/firework.mp3",
    "sfx/done.mp3",
    "sfx/combo/combo_1.mp3",
    "sfx/combo/combo_2.mp3",
    "sfx/combo/combo_3.mp3",
    "sfx/combo/combo_4.mp3",
    "sfx/combo/combo_5.mp3",
    "sfx/combo/combo_6.mp3",
    "sfx/combo/combo_7.mp3",
    "sfx/turntable_wheel.mp3",
    "sfx/box_show.mp3",
    "sfx/box_get.mp3",
    "sfx/award_get.mp3",
    "sfx/tile_flip.mp3",
    "sfx/flip_mode_board.mp3",
    "sfx/wand.mp3",
    "sfx/tool_use_change.mp3",
    "sfx/tool_use_hint.mp3",
    "sfx/bomb_disappear.mp3",
    "sfx/tool_use_refresh.mp3",
    "sfx/tik.mp3",
};

namespace {

struct State {
  std::map<int, int> lastInstance;  // effect type -> the audio id it last started
  bool musicPlaying = false;
  int musicId = AudioEngine::kInvalidId;
};

State& state() {
  static State s;
  return s;
}

bool soundOn() { return Settings::getBool(Settings::kSoundOn, true); }

int playAtFullVolume(const std::string& file, bool loop) {
  return AudioEngine::play(file, loop, 1.0f, nullptr);
}

}  // namespace

void Sounds::preloadEffects() {
  for (const char* file : kEffectFiles) AudioEngine::preload(file);
}

void Sounds::playEffect(EffectType type, bool loop) {
  if (!soundOn()) return;
  const int index = static_cast<int>(type);
  if (index < 0 || index >= kEffectCount) {
    engine::log("Sounds: no effect number %d", index);
    return;
  }
  state().lastInstance[index] = playAtFullVolume(kEffectFiles[static_cast<size_t>(index)], loop);
}

void Sounds::playEffect(const std::string& file, bool loop) {
  if (soundOn()) playAtFullVolume(file, loop);
}

void Sounds::stopEffect(EffectType type) {
  std::map<int, int>& last = state().lastInstance;
  const auto it = last.find(static_cast<int>(type));
  if (it == last.end()) return;
  AudioEngine::stop(it->second);
  last.erase(it);
}

void Sounds::unloadEffect(const char* file) {
  if (file) AudioEngine::uncache(file);
}

void Sounds::unload() { AudioEngine::uncacheAll(); }

void Sounds::playBackgroundMusic() {
  State& s = state();
  if (!Settings::isMusicOn(true) || s.musicPlaying) return;
  s.musicId = playAtFullVolume(kBackgroundMusic, true);
  s.musicPlaying = true;
}

void Sounds::stopBackgroundMusic() {
  State& s = state();
  if (!s.musicPlaying) return;
  AudioEngine::stop(s.musicId);
  s.musicPlaying = false;
}

void Sounds::pauseMusic() { AudioEngine::pauseAll(); }

void Sounds::resumeMusic() { AudioEngine::resumeAll(); }

void Sounds::applicationDidEnterBackground() { AudioEngine::pauseAll(); }

void Sounds::applicationWillEnterForeground() { AudioEngine::resumeAll(); }
