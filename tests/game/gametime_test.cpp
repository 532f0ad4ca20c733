// Game time: the frame measurement against a clock of our own, through the timer's source.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/cheats.h"
#include "game/gametime.h"
#include "platform/timer.h"
#include "util/args.h"
#include "util/config.h"

namespace {

// A millisecond clock that moves by ms_per_read at each read and by every sleep.
uint32_t fake_ms = 0;
uint32_t ms_per_read = 0;
int reads = 0;
std::vector<uint32_t> sleeps;
uint32_t fake_ticks()
{
	++reads;
	fake_ms += ms_per_read;
	return fake_ms;
}
void fake_delay(uint32_t ms)
{
	sleeps.push_back(ms);
	fake_ms += ms;
}
const timer_source fake = {fake_ticks, fake_delay};

// The clock's reading of a millisecond count, as the timer makes it.
fix64 sample(int64_t ms)
{
	return ms * 65536 / 1000;
}

class GameTime : public ::testing::Test {
protected:
	void SetUp() override
	{
		fake_ms = 10000;
		ms_per_read = 0;
		reads = 0;
		sleeps.clear();
		GameCfg = game_config{};
		cheats = cheat_flags{};
		GameArg = game_args{};
		GameArg.SysMaxFps = 200;
		GameArg.SysNiceFps = 1;
		timer_reset();
		timer_set_source(&fake);
		timer_update();
		FrameTime = 0;
		GameTime64 = 0;
		time_paused = 0;
		reset_tick_count();
		reset_time();
	}
	void TearDown() override
	{
		timer_set_source(nullptr);
		set_fixed_frame_time(0);
	}
};

struct pacing_case {
	const char *name;
	int maxfps;  // as the options hold it
	int nice;    // 0 with "-nonicefps"
	int vsync;
	int turbo;
	fix min_frame;     // the shortest frame the limit allows, doubled by turbo
	bool sleeps;
};

void PrintTo(const pacing_case &c, std::ostream *os)
{
	*os << c.name;
}

class FramePacing : public GameTime, public ::testing::WithParamInterface<pacing_case> {};

// The clock moves one millisecond per read, so a frame ends within a millisecond (66 units)
// after its limit, whether it slept or polled its way there.
TEST_P(FramePacing, FrameLastsAtLeastItsLimitAndSleepsOnlyWhenNice)
{
	const pacing_case &c = GetParam();
	GameArg.SysMaxFps = c.maxfps;
	GameArg.SysNiceFps = c.nice;
	GameCfg.VSync = c.vsync;
	cheats.turbo = c.turbo;
	ms_per_read = 1;
	reset_time();
	calc_frame_time();
	EXPECT_GE(FrameTime, c.min_frame);
	EXPECT_LT(FrameTime, c.min_frame + (c.turbo ? 2 : 1) * 66);
	EXPECT_EQ(GameTime64, FrameTime);
	EXPECT_EQ(!sleeps.empty(), c.sleeps);
	// The measurement goes on from the real clock, whatever turbo made of the frame.
	EXPECT_EQ(last_timer_value, timer_query());
}

INSTANTIATE_TEST_SUITE_P(
	Limits, FramePacing,
	::testing::Values(pacing_case{"fps200", 200, 1, 0, 0, 327, true},
	                  pacing_case{"fps60", 60, 1, 0, 0, 1092, true},
	                  pacing_case{"maxfps0_is_200", 0, 1, 0, 0, 327, true},
	                  pacing_case{"maxfps500_is_200", 500, 1, 0, 0, 327, true},
	                  pacing_case{"nonicefps_polls", 200, 0, 0, 0, 327, false},
	                  pacing_case{"nonicefps_fps60_polls", 60, 0, 0, 0, 1092, false},
	                  // VSync polls for five milliseconds whatever the limit.
	                  pacing_case{"vsync_polls", 60, 1, 1, 0, 327, false},
	                  pacing_case{"turbo_doubles_the_frame", 200, 1, 0, 1, 654, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GameTime, AFrameLongerThanTheLimitIsTakenAsMeasured)
{
	fake_ms += 40;
	calc_frame_time();
	EXPECT_EQ(FrameTime, sample(10040) - sample(10000));
	EXPECT_TRUE(sleeps.empty());
	// The next frame starts where this one was measured.
	fake_ms += 20;
	calc_frame_time();
	EXPECT_EQ(FrameTime, sample(10060) - sample(10040));
	EXPECT_EQ(GameTime64, sample(10060) - sample(10000));
}

struct negative_case {
	const char *name;
	fix previous;
	bool clock_behind;  // else the clock jumps by more than a 32-bit frame holds
	fix expected;
};

void PrintTo(const negative_case &c, std::ostream *os)
{
	*os << c.name;
}

class NegativeFrame : public GameTime, public ::testing::WithParamInterface<negative_case> {};

TEST_P(NegativeFrame, TakesThePreviousFrameOrOne)
{
	const negative_case &c = GetParam();
	FrameTime = c.previous;
	if (c.clock_behind)
		last_timer_value = timer_query() + 1000;
	else
		fake_ms += 32769u * 1000u;  // 0x80010000 units: negative in 32 bits
	calc_frame_time();
	EXPECT_EQ(FrameTime, c.expected);
	EXPECT_EQ(GameTime64, c.expected);
	EXPECT_TRUE(sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NegativeFrame,
                         ::testing::Values(negative_case{"clock_behind", 500, true, 500},
                                           negative_case{"clock_behind_first_frame", 0, true, 1},
                                           negative_case{"frame_past_32_bits", 700, false, 700}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GameTime, TwoStopsAndOneStartKeepTimeStoppedAndTheFrameLeavesOutTheWholeStop)
{
	fake_ms += 2;
	stop_time();
	stop_time();
	fake_ms += 100;
	start_time();
	EXPECT_EQ(time_paused, 1);
	fake_ms += 50;
	start_time();
	EXPECT_EQ(time_paused, 0);
	fake_ms += 10;
	calc_frame_time();
	// 2 ms before the stop and 10 ms after it; the 150 ms between do not count.
	EXPECT_EQ(FrameTime, (sample(10002) - sample(10000)) + (sample(10162) - sample(10152)));
}

TEST_F(GameTime, StartWithoutStopChangesNothing)
{
	fake_ms += 20;
	start_time();
	EXPECT_EQ(time_paused, 0);
	calc_frame_time();
	EXPECT_EQ(FrameTime, sample(10020) - sample(10000));
}

TEST_F(GameTime, FrameOfThreeTenthsRaisesOneTickNowAndCarriesTheRest)
{
	reads = 0;
	set_fixed_frame_time(19660);  // 0.3 s
	calc_frame_time();
	std::vector<int> steps{d_tick_step};
	set_fixed_frame_time(1);
	for (int i = 0; i < 6; ++i) {
		calc_frame_time();
		steps.push_back(d_tick_step);
	}
	// 19660 - 3276 = 16384 left: five more ticks of 3276, one in each of the next frames.
	EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
	EXPECT_EQ(d_tick_count, 6);
	EXPECT_EQ(GameTime64, 19660 + 6);
	// The fixed frame reads no clock and sleeps not.
	EXPECT_EQ(reads, 0);
	EXPECT_TRUE(sleeps.empty());
}

TEST_F(GameTime, FixedFrameIsStillDoubledByTurbo)
{
	set_fixed_frame_time(1000);
	cheats.turbo = 1;
	calc_frame_time();
	EXPECT_EQ(FrameTime, 2000);
	EXPECT_EQ(GameTime64, 2000);
}

// The clock the game's logic stamps with follows the real clock in the program, and only the
// fixed frames while they are fixed: real time that passes meanwhile (a slow frame, a pause
// taken through the run-time clock, a load) leaves it where the frames put it.
TEST_F(GameTime, TheGameClockIsTheRealOneUntilFramesAreFixedThenTheirSumAlone)
{
	fake_ms += 250;
	timer_update();
	EXPECT_EQ(game_clock_now(), timer_query());
	EXPECT_EQ(game_clock_now(), sample(250));

	set_fixed_frame_time(1000);
	EXPECT_EQ(game_clock_now(), 0) << "going fixed starts the clock at 0";
	for (int i = 0; i < 3; ++i) {
		fake_ms += 700;  // each frame really takes 0.7 s
		stop_time();
		start_time();
		calc_frame_time();
	}
	timer_update();
	EXPECT_EQ(game_clock_now(), 3000);
	// Turbo lengthens the frame, not the clock.
	cheats.turbo = 1;
	calc_frame_time();
	EXPECT_EQ(FrameTime, 2000);
	EXPECT_EQ(game_clock_now(), 4000);

	// Measured frames again: the real clock, which went on meanwhile.
	set_fixed_frame_time(0);
	EXPECT_EQ(game_clock_now(), timer_query());
	EXPECT_EQ(game_clock_now(), sample(250 + 3 * 700));
}

struct wrap_case {
	int before, after;
};

void PrintTo(const wrap_case &c, std::ostream *os)
{
	*os << c.before << " to " << c.after;
}

class TickCount : public GameTime, public ::testing::WithParamInterface<wrap_case> {};

TEST_P(TickCount, RestartsAtZeroPastAMillion)
{
	d_tick_count = GetParam().before;
	set_fixed_frame_time(3276);  // exactly one tick
	calc_frame_time();
	EXPECT_EQ(d_tick_step, 1);
	EXPECT_EQ(d_tick_count, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Wrap, TickCount, ::testing::Values(wrap_case{999999, 1000000}, wrap_case{1000000, 0}),
                         [](const auto &info) { return "from_" + std::to_string(info.param.before); });

} // namespace
