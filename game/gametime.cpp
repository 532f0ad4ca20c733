#include "game/gametime.h"

#include <cstdint>

#include "game/cheats.h"
#include "platform/timer.h"
#include "util/args.h"
#include "util/config.h"

static fix fixed_frame_time = 0;
// With VSync the frame is polled for, never slept for, until five milliseconds have gone by.
constexpr fix VSYNC_MIN_FRAME = 0x147;

void set_fixed_frame_time(fix frame_time)
{
	fixed_frame_time = frame_time;
	game_clock_fix(frame_time != 0);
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
		game_clock_advance(fixed_frame_time);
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

int frame_time_is_fixed()
{
	return fixed_frame_time != 0;
}
