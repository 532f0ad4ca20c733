#pragma once
// Game time: how long the current level has been played, in fix seconds on 64 bits, advanced
// frame by frame by the game's frame pacing; the 20 Hz tick that drives periodic logic; and the
// nesting stop of game time while something else has the player's attention (a menu, a load).
#include "math/fix.h"

// The length of the current frame; all frame logic reads it.
extern fix FrameTime;
// Game time: 0 at the start of every level, advanced by FrameTime once a frame.
extern fix64 GameTime64;
// The run-time clock at the last frame measurement; while time is stopped, the part of the
// interrupted frame that had already gone by.
extern fix64 last_timer_value;
// How many stops of the game time are in force; game time runs only at 0.
extern int time_paused;
// 1 in a frame in which a 20 Hz tick elapsed.
extern int d_tick_step;
// Ticks so far; past 1,000,000 it starts again at 0.
extern int d_tick_count;

// Advances the tick by the frame time; at most one tick a frame, the rest carried.
void calc_d_tick();
// Starts the next frame's measurement now, so that time spent before does not count.
void reset_time();
// Stops game time; stops nest, each undone by one start_time.
void stop_time();
void start_time();
// The clock the game's own logic stamps and times with (the views drawn, muzzle flashes, queued
// sounds, the mouse's hold, the dynamic light's pace, a random seed): the run-time clock; while
// the frames are fixed, the fixed frames' sum alone, so that such a run never depends on how long
// its frames really took.
fix64 game_clock_now();
// Set by the frame pacing: nonzero while every frame has a fixed length. Going from measured to
// fixed frames starts the fixed clock at 0.
void game_clock_fix(int fixed);
// One fixed frame gone by: the fixed clock advances by it.
void game_clock_advance(fix frame);

// Starts the 20 Hz tick again from nothing: count 0, nothing carried (for tests and runs that
// must repeat exactly).
void reset_tick_count();
