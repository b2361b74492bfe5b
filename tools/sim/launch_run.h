#pragma once
// game-sim without a level: the game started as the platform starts it, from its native entry
// point on a writable folder, then fed only frames, taps, the back key and the Java side's
// answers. A bot taps its way through the popups of the start, plays from the home scene through
// the play route (the lessons as a new player, tutorial_bot.h), through each level's dialogs to
// the next level (dialog_bot.h) for the levels asked for, follows the last result where it leads
// and prints one line per scene, popup and level result, then a summary.
#include <cstdint>
#include <string>

#include "engine/math/geometry.h"
#include "tools/sim/dialog_bot.h"
#include "tools/sim/social_bot.h"

struct LaunchRunOptions {
  std::string assets;
  // Kept between runs when given; otherwise a fresh folder, removed at the end.
  std::string dataDir;
  int levels = 12;  // levels to play, counted from wherever the progress stands
  engine::Size frame = {1080, 2400};
  std::string lang;  // empty: the desktop's own language
  uint32_t seed = 1;
  std::string journal;
  float secondsPerPair = 1.5f;
  // How the dialogs of each level are answered (--videos, --revive, --pause).
  DialogBotOptions dialogs;
  // Ends the process at once at this virtual time, as a phone kills an app; below 0: never.
  double killAt = -1;
  SocialRunOptions social;
  // The mini event's package served from the start (event_bot.h; empty: none).
  std::string event;
};

// 0 when the levels asked for were played (or the game ran out of ways to go on after a result
// without getting stuck), 1 when the game did not start or a level got stuck.
int runFromLaunch(const LaunchRunOptions& options);
