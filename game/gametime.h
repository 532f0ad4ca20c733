#pragma once
// Game time: how long the current level has been played, in fix seconds on 64 bits, and the
// 20 Hz tick that drives periodic logic.
#include "math/fix.h"

extern fix64 GameTime64;
// Ticks of 1/20 second so far.
extern int d_tick_count;
// The length of the current frame in seconds.
extern fix FrameTime;
