#pragma once
// Frame pacing: each frame measured from the run-time clock with the frame-rate limit, or fixed
// for headless runs, into the game time of platform/game_clock.h.
#include "platform/game_clock.h"

// Measures the frame into FrameTime, waiting as the frame-rate limit asks, and advances game
// time and the tick. Once per game-window draw while time runs.
void calc_frame_time();

// For headless runs: a nonzero value is every frame's length, with no clock read and no sleep;
// 0 (the program's setting) measures.
void set_fixed_frame_time(fix frame_time);
// 1 while set_fixed_frame_time has fixed the frame: no wait of the game's own either.
int frame_time_is_fixed();
