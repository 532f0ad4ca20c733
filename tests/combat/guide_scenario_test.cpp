// The guide-bot of the demonstration mission's first level, from the data set's archive, on the
// headless frame runner, the ship and the scroll standing beside its cell: walled in off the
// camera lane it says nothing; the wall blasted, it is free, names its first goal, the blue key
// the ship still lacks, and its path ends at the key's cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/escort.h"
#include "demodata.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "harness.h"

namespace {

struct level_cells {
	qtools::grid_level grid = qtools::parse_grid(qtools::demo_levels().front().description);
	int at(int x, int y, int z) const { return grid.segment_at({x, y, z}); }
};

class GuideScenario : public ::testing::Test {
protected:
	harness::sandbox box{"guide"};
	level_cells cells;

	std::vector<frame_runner::trace_line> run(const std::string &rest) const
	{
		box.write_file("script.txt", "mission q2\ncombat on\nframes 200\nseed 4\nplayer shields 5000\nscroll_to 9\nplace viewer 9\n" + rest);
		harness::run_options o;
		o.timeout_seconds = 240;
		harness::process p(box.dir(), harness::build_dir() + "/tests/programs/tp_frames",
		                   {"script.txt", "-hogdir", harness::demo_data_dir()}, o);
		const harness::run_result r = p.wait();
		EXPECT_EQ(r.status, 0) << r.describe();
		return frame_runner::parse_trace(r.out);
	}
};

// The guide-bot's HUD messages: they start with its name's colour bytes and end in a text.
bool from_guide(const frame_runner::trace_line &l)
{
	return l.kind == "message" && l.fields.at("text").find("GUIDE-BOT:") != std::string::npos;
}

TEST_F(GuideScenario, SilentBehindItsWallItSeeksTheBlueKeyOnceTheWallIsBlasted)
{
	const int lane = cells.at(1, 0, 9), cell = cells.at(2, 0, 9), key_cell = cells.at(0, 0, 5);
	ASSERT_GE(lane, 0);
	ASSERT_GE(cell, 0);
	ASSERT_GE(key_cell, 0);
	const int wall_side = qtools::grid_side("+x");

	// Left alone, the wall stands: the guide-bot, the ship two cells away, neither talks nor
	// leaves its cell.
	int escort_lines = 0;
	for (const frame_runner::trace_line &l : run("")) {
		EXPECT_FALSE(from_guide(l)) << "frame " << l.frame << ": " << l.fields.at("text");
		if (l.kind == "escort") {
			++escort_lines;
			EXPECT_EQ(l.number("talk"), 0) << "frame " << l.frame;
			EXPECT_EQ(l.number("seg"), cell) << "frame " << l.frame;
		}
	}
	ASSERT_GT(escort_lines, 0) << "the level has a guide-bot";

	const std::vector<frame_runner::trace_line> lines =
	    run("10 shoot " + std::to_string(lane) + " " + std::to_string(wall_side) + " 1000\n");
	int blasted = -1, first_word = -1, released = -1, seeking = -1;
	std::string words;
	for (const frame_runner::trace_line &l : lines) {
		if (l.kind == "event" && l.fields.at("cmd") == "shoot")
			blasted = l.frame;
		if (from_guide(l) && first_word < 0) {
			first_word = l.frame;
			words = l.fields.at("text");
		}
		if (l.kind != "escort")
			continue;
		if (l.number("talk") && released < 0)
			released = l.frame;
		// The goal it names once free.
		if (l.number("talk") && l.number("goal") == GUIDE_GOAL_BLUE_KEY && seeking < 0) {
			seeking = l.frame;
			EXPECT_EQ(l.number("end"), key_cell) << "its path ends at the key";
		}
	}
	ASSERT_EQ(blasted, 10);
	ASSERT_GT(released, blasted) << "free once its wall is gone";
	ASSERT_GE(first_word, released);
	EXPECT_NE(words.find("Finding_BLUE_KEY"), std::string::npos) << words;
	EXPECT_GE(seeking, released);
}

} // namespace
