/*
 * Checks the run-time clock and the frame limiter against a fake tick counter, which makes the
 * results exact or nearly so. timer_update turns the tick count into 16.16 seconds and adds the
 * growth since its last sample to the time that timer_query returns; timer_delay2 keeps its own
 * frame start between calls. Sleeps and tick reads are recorded, so a test can tell a sleeping
 * wait from a busy one. SetUp resets the records, the settings and the clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/timer.h"
#include "util/config.h"

namespace {

// A millisecond clock that only moves when told to, or by the sleeps it is asked for.
uint32_t fake_ms = 0;
// The lengths asked for, in order; an empty list means a wait ran without sleeping.
std::vector<uint32_t> sleeps;
int tick_reads = 0;
uint32_t fake_ticks()
{
	++tick_reads;
	return fake_ms;
}
void fake_delay(uint32_t ms)
{
	sleeps.push_back(ms);
	fake_ms += ms;
}
const timer_source fake = {fake_ticks, fake_delay};

class Clock : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A start other than 0 shows that ticks from before the first update aren't counted as run
		// time.
		fake_ms = 5000;
		sleeps.clear();
		tick_reads = 0;
		GameCfg = game_config{};
		timer_reset();
		timer_set_source(&fake);
	}
	void TearDown() override { timer_set_source(nullptr); }
};

TEST_F(Clock, FirstUpdateLeavesTheRunTimeAtZero)
{
	timer_update();
	EXPECT_EQ(timer_query(), 0);
	fake_ms += 1000;
	timer_update();
	EXPECT_EQ(timer_query(), F1_0);
}

TEST_F(Clock, UpdatesWithinOneMillisecondAddNothing)
{
	timer_update();
	fake_ms += 1;
	timer_update();
	fix64 t = timer_query();
	timer_update();
	EXPECT_EQ(timer_query(), t);
}

// Each sample is truncated before the subtraction: 327745 - 327680 = 65.
TEST_F(Clock, SampleIsTheTickCountInSixteenSixteenSeconds)
{
	timer_update();
	fake_ms += 1;
	timer_update();
	// 5001 ms and 5000 ms, each * 65536 / 1000 with truncation.
	EXPECT_EQ(timer_query(), 5001LL * 65536 / 1000 - 5000LL * 65536 / 1000);
}

TEST_F(Clock, GrowsSmoothlyPastSixtyFiveSecondsAndBeyond)
{
	fake_ms = 65530;
	timer_update();
	fix64 last = 0;
	for (uint32_t step = 0; step < 200; ++step) {
		fake_ms += 7;
		timer_update();
		fix64 now = timer_query();
		EXPECT_GT(now, last);
		EXPECT_LE(now - last, 7 * 65536 / 1000 + 1);
		last = now;
	}
	fake_ms = 65530 + 1400 + 3u * 65536;
	timer_update();
	EXPECT_EQ(timer_query(), (static_cast<fix64>(fake_ms) * 65536 / 1000) - (65530LL * 65536 / 1000));
}

// The lower count adds nothing but becomes the new base, so the 1000 ms after it count as one full
// second.
TEST_F(Clock, TickCounterGoingBackAddsNothing)
{
	timer_update();
	fake_ms += 500;
	timer_update();
	fix64 t = timer_query();
	fake_ms = 10;
	timer_update();
	EXPECT_EQ(timer_query(), t);
	fake_ms += 1000;
	timer_update();
	EXPECT_EQ(timer_query() - t, F1_0);
}

// A delay in 16.16 seconds and the whole milliseconds it must sleep.
struct delay_case {
	fix seconds;
	uint32_t ms;
};
class Delay : public Clock, public ::testing::WithParamInterface<delay_case> {};

// A delay that truncates to 0 ms still makes one call to the source.
TEST_P(Delay, SleepsTheTruncatedMilliseconds)
{
	timer_delay(GetParam().seconds);
	ASSERT_EQ(sleeps.size(), 1u);
	EXPECT_EQ(sleeps[0], GetParam().ms);
}

// 0x41 and 0x42 lie on either side of one millisecond: 65 * 1000 / 65536 is below 1 and gives 0,
// while 66 gives 1.
INSTANTIATE_TEST_SUITE_P(Values, Delay,
                         ::testing::Values(delay_case{0x8000, 500}, delay_case{0x10, 0}, delay_case{F1_0, 1000},
                                           delay_case{0x41, 0}, delay_case{0x42, 1}, delay_case{3 * F1_0 + 0x4000, 3250}));

// At 50 frames per second a frame is 20 ms, and the caller's 3 ms are part of it. The wait goes in
// sleeps of 1 ms, so it may end 1 ms late.
TEST_F(Clock, FrameLimiterReturnsOneFrameAfterItsLastReturn)
{
	timer_delay2(50);  // sets the frame start
	uint32_t start = fake_ms;
	fake_ms += 3;      // the caller's own work
	timer_delay2(50);
	EXPECT_GE(fake_ms - start, 20u);
	EXPECT_LE(fake_ms - start, 21u);
	for (uint32_t s : sleeps)
		EXPECT_EQ(s, 1u);
}

// 35 ms already exceed the 20 ms frame, yet a single 1 ms sleep remains.
TEST_F(Clock, FrameLimiterAfterALongFrameSleepsOnce)
{
	timer_delay2(50);
	fake_ms += 35;
	sleeps.clear();
	tick_reads = 0;
	timer_delay2(50);
	EXPECT_EQ(sleeps, std::vector<uint32_t>{1});
	EXPECT_EQ(tick_reads, 2);  // the one read in the wait, then the new frame start
}

TEST_F(Clock, FrameLimiterWithVSyncWaitsFiveMillisecondsWithoutSleeping)
{
	GameCfg.VSync = 1;
	timer_delay2(50);
	uint32_t start = fake_ms;
	// Without sleeps the fake clock would stand still: move it on each read.
	static uint32_t *ms = &fake_ms;
	// Static, so it still exists until TearDown takes it out of use; without captures the lambda
	// can serve as a plain function pointer.
	static const timer_source moving = {[] { return ++*ms; }, fake_delay};
	timer_set_source(&moving);
	// With VSync the wait is about 5 ms instead of the 20 ms that 50 frames per second would give.
	timer_delay2(50);
	EXPECT_TRUE(sleeps.empty());
	EXPECT_GE(fake_ms - start, 5u);
	EXPECT_LE(fake_ms - start, 7u);
}

// A full 20 ms frame is counted from the wrapped value 2, which ends at 22 or 23.
TEST_F(Clock, FrameLimiterFollowsAWrappedTickCounter)
{
	fake_ms = 0xFFFFFFF0u;
	timer_delay2(50);
	fake_ms = 2;  // wrapped
	timer_delay2(50);
	EXPECT_GE(fake_ms, 22u);
	EXPECT_LE(fake_ms, 23u);
}

} // namespace
