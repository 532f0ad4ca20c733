// The demonstration mission played from the main menu as a new user would, under a private X
// server: New game, the difficulty, the loading box, the first level scrolling with the ship left
// to drift until the scroll crushes it against the block in the corridor, a key for a new ship at the checkpoint, Backspace, Esc and
// the first answer back to the menu, and Quit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "demodata.h"
#include "desktop.h"
#include "grid_builder.h"

namespace {

using namespace std::chrono_literals;

// The segment of the first side the ship (object 0) crosses after byte `from` of the log; -1 if none.
int first_crossing(const std::string &log, std::size_t from)
{
	for (std::size_t at = log.find("check_trigger ", from); at != std::string::npos;
	     at = log.find("check_trigger ", at + 1)) {
		int seg, side, obj;
		if (std::sscanf(log.c_str() + at, "check_trigger %d %d %d", &seg, &side, &obj) == 3 && obj == 0)
			return seg;
	}
	return -1;
}

// The side (segment, side) the ship (object 0) crossed last in [from, to); {-1, -1} if none.
std::pair<int, int> last_crossing(const std::string &log, std::size_t from, std::size_t to)
{
	std::pair<int, int> found{-1, -1};
	for (std::size_t at = log.find("check_trigger ", from); at != std::string::npos && at < to;
	     at = log.find("check_trigger ", at + 1)) {
		int seg, side, obj;
		if (std::sscanf(log.c_str() + at, "check_trigger %d %d %d", &seg, &side, &obj) == 3 && obj == 0)
			found = {seg, side};
	}
	return found;
}

// The last line in [from, to) that starts with `prefix`, without its end of line (the log's is "\r\n").
std::string last_line(const std::string &log, const std::string &prefix, std::size_t from, std::size_t to)
{
	std::string found;
	for (std::size_t at = log.find(prefix, from); at != std::string::npos && at < to; at = log.find(prefix, at + 1))
		found = log.substr(at, log.find_first_of("\r\n", at) - at);
	return found;
}

TEST(MissionWindow, TheDemonstrationMissionFromTheMainMenuToQuit)
{
	const std::string game_activated = harness::window_activated("640x480");
	harness::desktop d{"mission"};
	d.start_program();
	ASSERT_TRUE(d.main_menu());

	// New game on the demonstration set (its one mission needs no choosing), then the difficulty.
	const std::size_t start = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_activated("228x220"), 30s, start));
	std::this_thread::sleep_for(300ms);
	const std::size_t chosen = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	const auto asked = std::chrono::steady_clock::now();
	ASSERT_TRUE(d.wait_for(game_activated, 30s, chosen));
	// The loading box stays a second before the level plays.
	EXPECT_GE(std::chrono::steady_clock::now() - asked, 900ms) << "no loading box held";

	// No key: the scroll carries the camera over the level's first trigger wall, the ship
	// reaches the first checkpoint and is pushed into what holds it up until the scroll crushes
	// it: the crush is the ship hurting itself by a whole unit once its shields are zeroed.
	const std::size_t playing = d.log().find(game_activated, chosen);
	ASSERT_TRUE(d.wait_for("level scroll rate changed to: 30", 30s, playing));
	ASSERT_TRUE(d.wait_for("Nobody on board.", 30s, playing));
	std::string log = d.log();
	const std::size_t exploded = log.find("Nobody on board.", playing);
	EXPECT_EQ(first_crossing(log, playing), 0) << "the ship starts in the level's first segment";
	const std::size_t checkpoint = log.find("checkpoint reached", playing);
	ASSERT_LT(checkpoint, exploded) << log.substr(playing);
	// The checkpoint's segment: the one the ship leaves next.
	const int checkpoint_segment = first_crossing(log, checkpoint);
	ASSERT_GT(checkpoint_segment, 0) << log.substr(checkpoint);
	EXPECT_EQ(last_line(log, "apply_damage_to_player 0 ", playing, exploded), "apply_damage_to_player 0 65536 by 0")
	    << "the ship was not crushed";
	// Crushed at the block: the last side the ship crossed led into the cell that the closed wall
	// ahead of it ends.
	qtools::grid_level level = qtools::parse_grid(qtools::demo_levels()[0].description);
	const int before_block = level.segment_at({0, 0, 4});
	ASSERT_GE(before_block, 0);
	const int block_wall = level.segment(before_block).sides[4].wall;
	ASSERT_GE(block_wall, 0) << "the demonstration level has no block";
	EXPECT_EQ(level.level.game.walls[static_cast<std::size_t>(block_wall)].get(qtools::wall_record_layout(), "type"), 5);
	const auto [crossed_seg, crossed_side] = last_crossing(log, playing, exploded);
	ASSERT_GE(crossed_seg, 0);
	EXPECT_EQ(level.neighbour(crossed_seg, crossed_side), before_block)
	    << "crushed after crossing side " << crossed_side << " of segment " << crossed_seg;

	// A key after the explosion: a new ship at the checkpoint, one life fewer.
	std::this_thread::sleep_for(300ms);
	const std::size_t dead = d.log().size();
	ASSERT_EQ(d.xdo({"key", "space"}), 0);
	ASSERT_TRUE(d.wait_for("1 lives remaining!", 10s, dead));
	const std::size_t reborn = d.log().find("1 lives remaining!", dead);
	ASSERT_TRUE(d.wait_for(game_activated, 10s, reborn));
	// Backspace at once, while the new ship lives.
	ASSERT_EQ(d.xdo({"key", "BackSpace"}), 0);
	EXPECT_TRUE(d.wait_for("is now skarned", 10s, reborn));
	ASSERT_TRUE(d.wait_for("check_trigger ", 10s, reborn));
	EXPECT_TRUE(harness::wait_until([&] { return first_crossing(d.log(), reborn) >= 0; }, 10s));
	EXPECT_EQ(first_crossing(d.log(), reborn), checkpoint_segment) << "the new ship starts at the checkpoint";

	// Esc asks; the first answer closes the game and the main menu comes back.
	const std::size_t leaving = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_deactivated("640x480"), 10s, leaving));
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_closed("640x480"), 10s, leaving));
	log = d.log();
	ASSERT_TRUE(d.wait_for(harness::window_activated("182x244"), 10s, log.find(harness::window_closed("640x480"), leaving)));

	// Quit, the menu's last item (Up from the first wraps round to it), ends the program well.
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(d.xdo({"key", "Up"}), 0);
	std::this_thread::sleep_for(150ms);
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	const harness::run_result r = d.program->wait();
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Cleanup..."), std::string::npos);
}

} // namespace
