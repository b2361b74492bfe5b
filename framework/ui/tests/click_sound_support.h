#pragma once
// The framework's tests stand without the game's sounds: they install a click player that plays
// the game's click file straight through the audio engine, so the audio journal shows each click.
#include "engine/audio/audio_engine.h"
#include "framework/ui/button/click_sound.h"

namespace ui_test {

inline constexpr const char* kClickFile = "sfx/click.mp3";

inline void installClickSound() {
  zorva::setClickSoundPlayer([] { engine::AudioEngine::play(kClickFile); });
}

}  // namespace ui_test
