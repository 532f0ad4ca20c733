#include "game/gametime.h"

#include <cstdint>

#include "game/cheats.h"
#include "platform/timer.h"
#include "util/args.h"
#include "util/config.h"

fix FrameTime = 0;
fix64 GameTime64 = 0;
fix64 last_timer_value = 0;
int time_paused = 0;
int d_tick_step = 0;
int d_tick_count = 0;

static fix fixed_frame_time = 0;
// The time gathered toward the next tick; wider than a fix, so that frames of hours cannot
// overflow it.
static fix64 tick_timer = 0;

// One twentieth of a second, rounded down.
constexpr fix TICK_LENGTH = 0xccc;
constexpr int TICK_COUNT_WRAP = 1000000;
// With VSync the frame is polled for, never slept for, until five milliseconds have gone by.
constexpr fix VSYNC_MIN_FRAME = 0x147;

void set_fixed_frame_time(fix frame_time)
{
	fixed_frame_time = frame_time;
}

void reset_tick_count()
{
	tick_timer = 0;
	d_tick_step = 0;
	d_tick_count = 0;
}

static int frame_rate_limit()
{
	const int fps = GameArg.SysMaxFps;
	return fps >= 1 && fps <= 200 ? fps : 200;
}

// The run-time clock since the last frame, 64 bits wide.
static fix64 measure(fix64 &now)
{
	timer_update();
	now = timer_query();
	return now - last_timer_value;
}

void calc_frame_time()
{
	const fix last_frametime = FrameTime;
	if (fixed_frame_time) {
		FrameTime = fixed_frame_time;
	} else {
		fix64 now;
		const fix limit = F1_0 / frame_rate_limit();
		fix64 elapsed = measure(now);
		// The wait compares the whole 64-bit measurement: a clock behind the bookkeeping leaves at
		// once (the frame is replaced below) instead of being waited out, and a frame of hours does
		// not wrap into a wait.
		if (GameCfg.VSync) {
			while (elapsed >= 0 && elapsed < VSYNC_MIN_FRAME)
				elapsed = measure(now);
		} else {
			while (elapsed >= 0 && elapsed < limit) {
				if (GameArg.SysNiceFps)
					timer_delay(static_cast<fix>(limit - elapsed));
				elapsed = measure(now);
			}
		}
		FrameTime = static_cast<fix>(static_cast<uint32_t>(elapsed));
		// Turbo lengthens the frame, not the clock: the measurement goes on from the real time.
		last_timer_value = now;
	}
	if (cheats.turbo)
		FrameTime = static_cast<fix>(static_cast<uint32_t>(FrameTime) * 2u);
	if (FrameTime < 0)
		FrameTime = last_frametime ? last_frametime : 1;
	GameTime64 += FrameTime;
	calc_d_tick();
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

int frame_time_is_fixed()
{
	return fixed_frame_time != 0;
}
