#pragma once
// The one seam for "now". Production answers the real clocks; under the test harness both the
// wall clock and the monotonic clock advance with the virtual frame time from a settable base,
// so day rules and short tap bursts can be tested deterministically.
#include <cstdint>

namespace engine::clock {

// Seconds of virtual frame time since the director started.
double frameTime();
int64_t wallSeconds();
int64_t wallMillis();
int64_t steadyNanos();

// Switches to virtual clocks starting at the given epoch second.
void setWallBase(int64_t epochSeconds);
// Back to the machine's clocks.
void useRealClocks();
bool isVirtual();
// Called once per frame by the director with the frame's dt.
void advance(double dt);
// Resets the frame time to zero (director reset).
void resetFrameTime();

}  // namespace engine::clock
