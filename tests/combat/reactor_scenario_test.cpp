// The reactor through the headless frame runner on a mission of our own: the ship shoots it from
// across a corridor while it fires, it dies, the countdown runs with its sounds and the screen
// whitens to the death; the run repeats to one hash. And the demonstration mission's first level
// from the data set's archive: among its robots the ship shoots the reactor, the countdown runs
// out and the screen whitens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_flight.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "runner_mission.h"

namespace {

class ReactorScenario : public ::testing::Test {
protected:
	harness::sandbox box{"reactor"};

	void SetUp() override
	{
		qtools::grid_level g = qtools::parse_grid(
		    "size 20\nreactor 10 30\ncells 1 0 0\ncells 0 0 1..7\ncells 0 0 0\nobject 0 0 7 reactor id 0 model_num 80\n"
		    // The view: a camera beside the ship's cell looking across the play plane.
		    "object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n");
		g.add_object(static_cast<int>(g.level.segments.size()) - 1, qtools::grid_object(4));
		qtools::settle_level(g.level, qtools::complete_ham());
		runner_mission::write(box, "turret", "Turret", {{"turret.rl2", &g}, {"after.rl2", &g}});
	}

	runner_mission::result run(const std::string &script, const std::string &mission = "turret") const
	{
		return runner_mission::run(box, mission, script);
	}
};

TEST_F(ReactorScenario, ShotItFiresBackDiesAndTheCountdownWhitensTheScreen)
{
	// 30 frames a second: the reactor dies within the first seconds, then 10 + 4 x 10 / 2 = 30 s
	// of countdown at difficulty 0 and 4 s of white-out.
	const std::string script = "frames 1500\nseed 3\ndifficulty 0\nplayer shields 200\nface viewer 0 0 1\n"
	                           "hold fire_primary 1\nat 200 hold fire_primary 0\n";
	const runner_mission::result r = run(script);
	ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
	// The countdown's first-second sound, the offsets climbing alike on all three colours.
	int reactor_shots = 0, first_second = -1, countdown_end = -1, white_at_60 = -1, max_white = 0;
	std::string hash;
	for (const frame_runner::trace_line &l : r.lines) {
		if (l.kind == "made" && l.number("type") == 5 && l.number("id") == 6)
			++reactor_shots;
		if (l.kind == "sound" && l.fields.at("op") == "start_sound") {
			if (l.number("sound") == 114 && first_second < 0)
				first_second = l.frame;
			if (l.number("sound") == 33 && countdown_end < 0)
				countdown_end = l.frame;
		}
		if (l.kind == "flash" && l.number("r") == l.number("b") && l.number("g") == l.number("b")) {
			max_white = std::max<int>(max_white, static_cast<int>(l.number("r")));
			if (l.number("r") >= 60 && white_at_60 < 0)
				white_at_60 = l.frame;
		}
		if (l.kind == "hash")
			hash = l.fields.at("fnv1a");
	}
	EXPECT_GT(reactor_shots, 0) << "it fires at the ship";
	ASSERT_GE(first_second, 0) << "the reactor dies and the countdown starts";
	ASSERT_GT(countdown_end, first_second);
	ASSERT_GT(white_at_60, countdown_end);
	// The first second passes 7/8 s after the death; the countdown is 30 s, the white-out 16
	// steps a second.
	EXPECT_NEAR((countdown_end - first_second) / 30.0, 30 - 0.875, 0.1);
	EXPECT_NEAR((white_at_60 - countdown_end) / 30.0, 60 / 16.0, 0.1);
	EXPECT_GE(max_white, 60);
	EXPECT_EQ(hash, [&] {
		for (const frame_runner::trace_line &l : run(script).lines)
			if (l.kind == "hash")
				return l.fields.at("fnv1a");
		return std::string();
	}());
}

TEST_F(ReactorScenario, OnTheFirstDemonstrationLevelTheCountdownRunsOutAmongItsRobots)
{
	// The ship rides the scroll firing ahead until the reactor falls, steering round the block
	// after the first checkpoint, then climbs over the reactor and holds back short of the exit;
	// difficulty 4: 30 s.
	const runner_mission::result r = run(std::string("frames 1800\nseed 2\ndifficulty 4\nplayer shields 5000\n") +
	                                         demo_flight::ahead + "when reactor_dead hold fire_primary 0\n" +
	                                         demo_flight::climb + demo_flight::held_back,
	                                     "q2");
	ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
	int first_second = -1, countdown_end = -1, white = -1;
	long long first_shields = -1, last_shields = -1, farthest_alive = 0;
	for (const frame_runner::trace_line &l : r.lines) {
		if (l.kind == "frame") {
			if (first_shields < 0)
				first_shields = l.number("shields");
			last_shields = l.number("shields");
			if (last_shields > 0)
				farthest_alive = std::max(farthest_alive, l.number("z"));
		}
		if (l.kind == "sound" && l.fields.at("op") == "start_sound") {
			if (l.number("sound") == 114 && first_second < 0)
				first_second = l.frame;
			if (l.number("sound") == 33 && countdown_end < 0)
				countdown_end = l.frame;
		}
		if (l.kind == "flash" && l.number("r") >= 60 && l.number("r") == l.number("b") && white < 0)
			white = l.frame;
	}
	EXPECT_LT(last_shields, first_shields) << "the robots and the reactor hit the ship";
	// The block closes the corridor at z = 100 units: the ship went round it.
	EXPECT_GT(farthest_alive, 110 * F1_0) << "the ship did not get past the block";
	ASSERT_GE(first_second, 0) << "the reactor dies";
	ASSERT_GT(countdown_end, first_second);
	EXPECT_NEAR((countdown_end - first_second) / 30.0, 30 - 0.875, 0.1);
	EXPECT_GT(white, countdown_end);
}

} // namespace
