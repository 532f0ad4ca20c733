/*
 * Accumulates run time from successive millisecond samples of a replaceable tick source, and paces
 * frames by polling the same source.
 */
#include "platform/timer.h"

#include <SDL.h>

#include "util/config.h"

fix64 F64_RunTime = 0;

static fix64 previous_sample = 0;
static bool first_update = true;
static uint32_t FrameStart = 0;

static uint32_t sdl_ticks()
{
	return SDL_GetTicks();
}
static void sdl_delay(uint32_t ms)
{
	SDL_Delay(ms);
}
static const timer_source sdl_source = {sdl_ticks, sdl_delay};
static const timer_source *source = &sdl_source;

void timer_set_source(const timer_source *s)
{
	source = s ? s : &sdl_source;
}

void timer_reset()
{
	F64_RunTime = 0;
	previous_sample = 0;
	first_update = true;
	FrameStart = 0;
}

void timer_update()
{
	// Multiplying before dividing keeps the fraction: 1500 ms become 98304, which is 1.5.
	fix64 sample = static_cast<fix64>(source->get_ticks()) * 65536 / 1000;
	if (first_update)
		first_update = false;
	else if (sample > previous_sample)
		F64_RunTime += sample - previous_sample;
	// Stored even when the ticks went backwards, so that step adds nothing and counting resumes
	// from the new value.
	previous_sample = sample;
}

fix64 timer_query()
{
	return F64_RunTime;
}

void timer_delay(fix seconds)
{
	// The fixed-point product of the time and 1000.0, truncated.
	int64_t ms = (static_cast<int64_t>(seconds) * i2f(1000)) >> 16 >> 16;
	source->delay(ms > 0 ? static_cast<uint32_t>(ms) : 0);
}

void timer_delay2(int fps)
{
	if (fps <= 0)
		fps = 1;
	uint32_t elapsed = 0;
	for (;;) {
		// At 30 frames per second the target is 33 ms; above 1000 it is 0 and the loop ends at
		// once.
		uint32_t target = GameCfg.VSync ? 5 : static_cast<uint32_t>(1000 / fps);
		if (elapsed >= target)
			break;
		uint32_t now = source->get_ticks();
		if (now < FrameStart)
			FrameStart = now; // the tick counter wrapped
		if (!GameCfg.VSync)
			source->delay(1);
		elapsed = now - FrameStart;
	}
	FrameStart = source->get_ticks();
}
