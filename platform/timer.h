#pragma once
// The run time: one monotonic 16.16 clock that advances only at timer_update, once per event
// pass and wherever game time is measured. Also the two sleeps that pace frames.
#include <cstdint>

#include "math/fix.h"

// Seconds since the first update, 16.16; never decreases.
extern fix64 F64_RunTime;

void timer_update();
fix64 timer_query();
void timer_delay(fix seconds);
void timer_delay2(int fps);

// Where the clock takes its milliseconds and its sleeps: SDL's, unless a test installs its own.
struct timer_source {
	uint32_t (*get_ticks)();
	void (*delay)(uint32_t ms);
};
void timer_set_source(const timer_source *source);
// Back to the state at start-up: the next update is a first one.
void timer_reset();
