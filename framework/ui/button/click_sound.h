#pragma once
// The sound every button click plays. Sound effects belong to the game, which installs the player
// at launch; until then a click is silent.
namespace zorva {

using ClickSoundPlayer = void (*)();

// Installs the player (null removes it).
void setClickSoundPlayer(ClickSoundPlayer play);
// Plays the click through the installed player, if any.
void playClickSound();

}  // namespace zorva
