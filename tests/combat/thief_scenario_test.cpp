// The thief through the headless frame runner on a mission of our own: a blast kills it down the
// corridor and it drops the boosts the level's store started with; the run repeats to one hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "runner_mission.h"

namespace {

class ThiefScenario : public ::testing::Test {
protected:
	harness::sandbox box{"thief"};

	void SetUp() override
	{
		qtools::grid_level g = qtools::parse_grid(
		    "size 20\ncells 1 0 0\ncells 0 0 1..9\ncells -2..-1 0 5\ncells 0 0 0\n"
		    // The thief waits in a side room out of the ship's sight.
		    "object -2 0 5 robot id 35 model_num 35 behavior 132\n"
		    // The view: a camera beside the ship's cell looking across the play plane.
		    "object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n");
		g.add_object(static_cast<int>(g.level.segments.size()) - 1, qtools::grid_object(4));
		qtools::settle_level(g.level, qtools::complete_ham());
		runner_mission::write(box, "lurk", "Lurk", {{"lurk.rl2", &g}});
	}

	runner_mission::result run(const std::string &script) const { return runner_mission::run(box, "lurk", script); }
};

// The store the level starts with drops through the game's own frame when a blast kills the
// thief, in its order; the same run twice gives the same trace.
TEST_F(ThiefScenario, AKilledThiefDropsTheLevelsSeededStore)
{
	const std::string script = "frames 90\nseed 4\ndifficulty 2\nplayer shields 5000\n"
	                           "at 2 blast 10 -30 10 110 5000 30 0\n";
	const runner_mission::result r = run(script);
	ASSERT_EQ(r.status, 0) << r.err;
	std::vector<long long> drops;
	int thief_removed = -1;
	std::string hash;
	for (const frame_runner::trace_line &l : r.lines) {
		if (l.kind == "removed" && l.number("type") == 2 && l.number("id") == 35)
			thief_removed = l.frame;
		if (l.kind == "made" && l.number("type") == 7)
			drops.push_back(l.number("id"));
		if (l.kind == "hash")
			hash = l.fields.at("fnv1a");
	}
	ASSERT_GE(thief_removed, 2) << "the blast kills it";
	EXPECT_EQ(drops, (std::vector<long long>{2, 1, 2, 1, 2, 1})) << "three shield and three energy boosts";
	EXPECT_FALSE(hash.empty());
	EXPECT_EQ(hash, [&] {
		for (const frame_runner::trace_line &l : run(script).lines)
			if (l.kind == "hash")
				return l.fields.at("fnv1a");
		return std::string();
	}());
}

} // namespace
