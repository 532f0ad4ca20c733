// The demonstration mission's first level from the data set's archive, end to end on the
// headless frame runner with a scripted flight that follows the play: the ship rides the scroll
// firing ahead among the robots until the reactor falls, then climbs over it and flies on;
// through the exit trigger the level's end is called while the countdown still runs. The same
// flight held back before the exit ends in the countdown's white-out and the death after it.
// Each case runs with several seeds, so with several plays of the robots.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_flight.h"
#include "frame_runner.h"
#include "harness.h"
#include "runner_mission.h"

namespace {

constexpr long long UNIT = 65536;

struct run_result {
	std::string out;
	std::vector<frame_runner::trace_line> lines;
	// The frame during which a console line was logged: the frame of the next trace line.
	int logged_at(const std::string &text) const
	{
		std::istringstream in(out);
		bool seen = false;
		for (std::string line; std::getline(in, line);) {
			if (line == text)
				seen = true;
			else if (seen) {
				std::istringstream words(line);
				int frame = -1;
				std::string kind;
				if (words >> frame >> kind)
					return frame;
			}
		}
		return -1;
	}
};

// What both runs have in common: the reactor's countdown by its sounds, the white-out, the ship.
struct level_facts {
	int first_second = -1, countdown_end = -1, white = -1, closed = -1, ship_dead = -1;
	int robots_killed = 0;
	long long first_shields = -1, last_shields = -1;
};

level_facts facts_of(const std::vector<frame_runner::trace_line> &lines)
{
	level_facts f;
	for (const frame_runner::trace_line &l : lines) {
		if (l.kind == "frame" && l.frame < 600) {
			if (f.first_shields < 0)
				f.first_shields = l.number("shields");
			f.last_shields = l.number("shields");
		}
		if (l.kind == "removed" && l.number("type") == 2)
			++f.robots_killed;
		if (l.kind == "sound" && l.fields.at("op") == "start_sound") {
			if (l.number("sound") == 114 && f.first_second < 0)
				f.first_second = l.frame;
			if (l.number("sound") == 33 && f.countdown_end < 0)
				f.countdown_end = l.frame;
		}
		if (l.kind == "flash" && l.number("r") >= 60 && l.number("r") == l.number("g") && l.number("g") == l.number("b") &&
		    f.white < 0)
			f.white = l.frame;
		if (l.kind == "lives" && l.number("dead") && f.ship_dead < 0)
			f.ship_dead = l.frame;
		if (l.kind == "closed")
			f.closed = l.frame;
	}
	return f;
}

// Each seed gives the robots another play; the flight follows it.
class DemoExit : public ::testing::TestWithParam<unsigned> {
protected:
	harness::sandbox box{"demoexit"};

	// 30 frames a second at difficulty 4 (a 30 s countdown): the flight to the reactor, the climb
	// over it once it is dead, then the rest.
	run_result run(const std::string &rest) const
	{
		harness::run_options o;
		o.timeout_seconds = 240;
		// -debug: the level's end and the next level are logged calls until they are built.
		const harness::run_result r = runner_mission::run_script(
		    box,
		    "mission q2\ncombat on\nframes 1300\nseed " + std::to_string(GetParam()) +
		        "\ndifficulty 4\nplayer shields 5000\n" + demo_flight::ahead + demo_flight::climb + rest,
		    o, {"-debug"});
		EXPECT_EQ(r.status, 0) << r.describe();
		return {r.out, frame_runner::parse_trace(r.out)};
	}
};

// The frame of the climb: the event line of the command that waited for the reactor's death.
int climb_of(const run_result &r)
{
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "event" && l.fields.count("when") && l.fields.at("when") == "reactor_dead")
			return l.frame;
	return -1;
}

TEST_P(DemoExit, TheExitTriggerEndsTheLevelBeforeTheCountdownRunsOut)
{
	const run_result r = run("");
	const level_facts f = facts_of(r.lines);
	SCOPED_TRACE(r.out.substr(0, 3000));
	EXPECT_LT(f.last_shields, f.first_shields) << "the robots and the reactor hit the ship";
	EXPECT_GT(f.robots_killed, 0) << "the ship's shots kill robots";
	ASSERT_GT(f.first_second, 0) << "the reactor dies and the countdown starts";
	// The countdown's first second comes 7/8 s (about 26 frames) after the death; the climb follows it.
	const int climb = climb_of(r);
	EXPECT_NEAR(climb, f.first_second - 26, 1);
	// The reactor's death opened the exit door: past it, the exit trigger calls the level's end.
	const int exit = r.logged_at("start_endlevel_sequence");
	ASSERT_GT(exit, climb) << "the exit trigger calls the level's end";
	EXPECT_EQ(f.countdown_end, -1) << "the level ended before its countdown did";
	EXPECT_LT(exit - f.first_second, 30 * 30) << "in time";
	// The level's end: its score screen, then level 2 in the same game, which goes on.
	const std::size_t at = r.out.find("start_endlevel_sequence");
	SCOPED_TRACE(r.out.substr(at, 3000));
	const std::size_t title = r.out.find("score screen: \nLevel 1 done:", at);
	EXPECT_NE(title, std::string::npos);
	EXPECT_NE(r.out.find("score line: Shield bonus: ", at), std::string::npos);
	const std::size_t next = r.out.find("next level 2", at);
	ASSERT_NE(next, std::string::npos);
	EXPECT_LT(title, next);
	EXPECT_EQ(f.closed, -1) << "the game goes on in level 2";
	EXPECT_GT(r.lines.back().frame, exit + 30) << "frames run in level 2";
	EXPECT_TRUE(f.ship_dead < 0 || f.ship_dead > exit) << "alive at the exit, dead from frame " << f.ship_dead;
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "scroll" && l.frame == exit - 1)
			// The exit side lies at z 260 at the corridor's end; from the exit's frame on the
			// ship is in level 2.
			EXPECT_LT(l.number("sz"), 262 * UNIT);
}

TEST_P(DemoExit, HeldBackBeforeTheExitTheRunEndsInTheWhiteOutDeath)
{
	// Stopped short of the exit, then held against the pushbox's drift towards it.
	const run_result r = run(demo_flight::held_back);
	const level_facts f = facts_of(r.lines);
	SCOPED_TRACE(r.out.substr(0, 3000));
	EXPECT_EQ(r.logged_at("start_endlevel_sequence"), -1) << "the exit is not reached";
	ASSERT_GT(f.first_second, 0);
	ASSERT_GT(f.countdown_end, f.first_second);
	EXPECT_NEAR((f.countdown_end - f.first_second) / 30.0, 30 - 0.875, 0.1);
	EXPECT_EQ(f.ship_dead, -1) << "the ship lives until the white-out";
	ASSERT_GT(f.white, f.countdown_end) << "the screen whitens";
	// Past full white, 16 steps a second from the countdown's end: the death, which after the
	// reactor goes on to the next level with a new ship; the white-out is no death sequence, so
	// no life is taken.
	const int death = r.logged_at("AdvanceLevel 0");
	ASSERT_GT(death, f.white);
	EXPECT_NEAR((death - f.countdown_end) / 30.0, 65 / 16.0, 0.1);
	EXPECT_NE(r.out.find("next level 2"), std::string::npos);
	EXPECT_EQ(f.closed, -1) << "the game goes on in level 2";
	long long lives_before = -1, lives_after = -1, shields_after = -1;
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "frame") {
			if (l.frame < f.countdown_end)
				lives_before = l.number("lives");
			else if (l.frame > death && lives_after < 0) {
				lives_after = l.number("lives");
				shields_after = l.number("shields");
			}
		}
	ASSERT_GT(lives_after, -1) << "frames run in level 2";
	EXPECT_EQ(lives_after, lives_before);
	EXPECT_EQ(shields_after, 100LL * UNIT) << "a new ship";
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoExit, ::testing::Values(2u, 7u, 13u));

} // namespace
