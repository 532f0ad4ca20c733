// The guide-bot of the demonstration mission's first level, from the data set's archive, on the
// headless frame runner: walled in at the far end of the cells below the block it says nothing;
// the ship's shots as it goes round the block blast the wall, and the guide-bot, free, names its
// first goal, the blue key the ship still lacks, with a path that ends at the key's cell, and
// sets out through the blasted wall. Frames are found in the trace: the robots' play moves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/escort.h"
#include "demo_flight.h"
#include "demodata.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "harness.h"
#include "runner_mission.h"
#include "world/wall.h"

namespace {

class GuideScenario : public ::testing::Test {
protected:
	harness::sandbox box{"guide"};
	// The level's cells, numbered as the data set's writer numbers them.
	qtools::grid_level grid = qtools::parse_grid(qtools::demo_levels().front().description);
	int at(int x, int y, int z) const { return grid.segment_at({x, y, z}); }

	std::vector<frame_runner::trace_line> run(int frames, const std::string &flight) const
	{
		const runner_mission::result r =
		    runner_mission::run(box, "q2", "frames " + std::to_string(frames) +
		                                       "\nseed 2\ndifficulty 4\nplayer shields 5000\n" + flight);
		EXPECT_EQ(r.status, 0) << r.description;
		return r.lines;
	}
};

// The guide-bot's HUD messages: its name behind a colour byte, then the text.
bool from_guide(const frame_runner::trace_line &l)
{
	return l.kind == "message" && l.fields.at("text").find("GUIDE-BOT:") != std::string::npos;
}

TEST_F(GuideScenario, SilentBehindItsWallItSeeksTheBlueKeyOnceTheShipsShotsBlastIt)
{
	const int cell = at(0, -1, 7), below_block = at(0, -1, 6), key_cell = at(0, 0, 5);
	ASSERT_GE(cell, 0);
	ASSERT_GE(below_block, 0);
	ASSERT_GE(key_cell, 0);
	const int wall_side = qtools::grid_side("+z");

	// The ship drifting with the scroll, its guns silent: the wall stands and the guide-bot
	// neither talks nor leaves its cell.
	int escort_lines = 0;
	for (const frame_runner::trace_line &l : run(80, "")) {
		EXPECT_FALSE(from_guide(l)) << "frame " << l.frame << ": " << l.fields.at("text");
		if (l.kind == "escort") {
			++escort_lines;
			EXPECT_EQ(l.number("talk"), 0) << "frame " << l.frame;
			EXPECT_EQ(l.number("seg"), cell) << "frame " << l.frame;
		}
	}
	ASSERT_GT(escort_lines, 0) << "the level has a guide-bot";

	// The flight round the block fires ahead into the wall.
	int blasted = -1, first_word = -1, released = -1, seeking = -1, set_out = -1;
	std::string words;
	for (const frame_runner::trace_line &l : run(160, demo_flight::ahead)) {
		if (l.kind == "wall" && l.number("seg") == below_block && l.number("side") == wall_side &&
		    (l.number("flags") & WALL_BLASTED) && blasted < 0)
			blasted = l.frame;
		if (from_guide(l) && first_word < 0) {
			first_word = l.frame;
			words = l.fields.at("text");
			EXPECT_GT(l.frame, blasted) << "silent until its wall is blasted";
		}
		if (l.kind != "escort")
			continue;
		if (blasted < 0) {
			EXPECT_EQ(l.number("talk"), 0) << "frame " << l.frame;
			EXPECT_EQ(l.number("seg"), cell) << "frame " << l.frame;
		}
		if (l.number("talk") && released < 0)
			released = l.frame;
		if (l.number("talk") && l.number("goal") == GUIDE_GOAL_BLUE_KEY && seeking < 0) {
			seeking = l.frame;
			EXPECT_EQ(l.number("end"), key_cell) << "its path ends at the key";
		}
		if (l.number("seg") != cell && set_out < 0) {
			set_out = l.frame;
			EXPECT_EQ(l.number("seg"), below_block) << "out through the blasted wall";
		}
	}
	ASSERT_GT(blasted, 0) << "the ship's shots blast the wall";
	ASSERT_GT(released, blasted) << "free once its wall is gone";
	ASSERT_GE(first_word, released);
	EXPECT_NE(words.find("Finding_BLUE_KEY"), std::string::npos) << words;
	EXPECT_GE(seeking, released);
	EXPECT_GT(set_out, blasted) << "it leaves its cell";
}

} // namespace
