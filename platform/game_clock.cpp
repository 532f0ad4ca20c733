#include "platform/game_clock.h"

#include "platform/timer.h"

fix FrameTime = 0;
fix64 GameTime64 = 0;
fix64 last_timer_value = 0;
int time_paused = 0;
int d_tick_step = 0;
int d_tick_count = 0;

// The time gathered toward the next tick; wider than a fix, so that frames of hours cannot
// overflow it.
static fix64 tick_timer = 0;

static int clock_fixed = 0;
static fix64 fixed_clock = 0;

fix64 game_clock_now()
{
	return clock_fixed ? fixed_clock : timer_query();
}

void game_clock_fix(int fixed)
{
	if (fixed && !clock_fixed)
		fixed_clock = 0;
	clock_fixed = fixed != 0;
}

void game_clock_advance(fix frame)
{
	if (clock_fixed)
		fixed_clock += frame;
}

// One twentieth of a second, rounded down.
constexpr fix TICK_LENGTH = 0xccc;
constexpr int TICK_COUNT_WRAP = 1000000;

void reset_tick_count()
{
	tick_timer = 0;
	d_tick_step = 0;
	d_tick_count = 0;
}

void calc_d_tick()
{
	fix64 &timer = tick_timer;
	d_tick_step = 0;
	timer += FrameTime;
	if (timer >= TICK_LENGTH) {
		d_tick_step = 1;
		if (++d_tick_count > TICK_COUNT_WRAP)
			d_tick_count = 0;
		timer -= TICK_LENGTH;
	}
}

void reset_time()
{
	timer_update();
	last_timer_value = timer_query();
}

void stop_time()
{
	if (time_paused++)
		return;
	timer_update();
	last_timer_value = timer_query() - last_timer_value;
	if (last_timer_value < 0)
		last_timer_value = 0;
}

// A start without its stop does nothing.
void start_time()
{
	if (time_paused <= 0 || --time_paused)
		return;
	timer_update();
	last_timer_value = timer_query() - last_timer_value;
}
