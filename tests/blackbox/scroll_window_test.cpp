// The side-scrolling mode from the window system: the frame runner in a window at real time on a
// strip (the play lane at grid x 0, the camera lane at x 1 with the camera start at its head),
// keypad 3 held through xdotool carries the ship ahead of the master camera; and the program's
// New game on the demonstration mission, whose first level scrolls, taking PgUp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "desktop.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "mission_writer.h"

namespace {

using namespace std::chrono_literals;

// The share of pixels in rows [y0, y1) of two pictures that differ by more than a little once a
// uniform tint (the palette flash, which colours the whole screen alike) is taken away.
double changed_share(const harness::picture &a, const harness::picture &b, int y0, int y1,
                     const std::array<double, 3> &tint)
{
	long changed = 0, all = 0;
	for (int y = y0; y < y1; ++y)
		for (int x = 0; x < a.width; ++x, ++all) {
			const auto p = a.at(x, y), q = b.at(x, y);
			for (int c = 0; c < 3; ++c)
				if (std::abs(q[c] - p[c] - tint[c]) > 24) {
					++changed;
					break;
				}
		}
	return all ? static_cast<double>(changed) / all : 0;
}

// The mean difference of each colour over rows [y0, y1).
std::array<double, 3> mean_difference(const harness::picture &a, const harness::picture &b, int y0, int y1)
{
	std::array<double, 3> sum{};
	for (int y = y0; y < y1; ++y)
		for (int x = 0; x < a.width; ++x)
			for (int c = 0; c < 3; ++c)
				sum[c] += b.at(x, y)[c] - a.at(x, y)[c];
	for (double &v : sum)
		v /= static_cast<double>(y1 - y0) * a.width;
	return sum;
}

TEST(ScrollWindow, KeypadThreeHeldPutsTheShipAheadOfTheMasterCamera)
{
	harness::desktop d{"scrollwindow"};
	qtools::grid_level g = qtools::parse_grid(
	    "cells 0 0 0..39\ncells 1 0 0..39\nobject 0 0 0 player\n"
	    "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n");
	qtools::settle_level(g.level, qtools::complete_ham());
	qtools::mission_package m;
	m.name = "strip";
	m.mission.title = "Strip";
	m.mission.levels = {"strip.rl2"};
	m.archive = {{"strip.rl2", g.write().bytes}};
	m.companion.settings = {{"camera_type", "1"}, {"camera_speed", "5"}};
	d.start_runner(m, "mission strip\ndisplay window\nframes 1400\n");
	ASSERT_TRUE(d.focus());
	// Past the level's loading notice and the activation that discards earlier input.
	ASSERT_TRUE(d.wait_for(": first frame", 30s));
	ASSERT_EQ(d.xdo({"keydown", "KP_3"}), 0);
	std::this_thread::sleep_for(1s);
	ASSERT_EQ(d.xdo({"keyup", "KP_3"}), 0);
	const harness::run_result r = d.program->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	long long lead = 0, behind = 0;
	int scroll_lines = 0;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
		if (l.kind == "scroll") {
			++scroll_lines;
			lead = std::max(lead, l.number("sz") - l.number("mz"));
			behind = std::min(behind, l.number("sz") - l.number("mz"));
			EXPECT_EQ(l.number("state"), 1);
		}
	ASSERT_EQ(scroll_lines, 1400) << r.describe();
	EXPECT_GT(lead, 5 * F1_0) << "the ship flew ahead of the scroll\n" << r.out.substr(0, 4000);
	EXPECT_GT(behind, -F1_0) << "and never fell behind it";
}

TEST(ScrollWindow, NewGameScrollsTheDemonstrationLevelAndPgUpRaisesTheRate)
{
	harness::desktop d{"scrollnewgame"};
	d.start_program();
	ASSERT_TRUE(d.main_menu());
	ASSERT_TRUE(d.new_game());
	// The camera passes the level's first trigger wall, then End gives the mission's rate back.
	ASSERT_TRUE(d.wait_for("level scroll rate changed to: 30", 30s));
	ASSERT_EQ(d.xdo({"key", "End"}), 0);
	for (int k = 0; k < 3; ++k) {
		ASSERT_EQ(d.xdo({"key", "Page_Up"}), 0);
		std::this_thread::sleep_for(150ms);
	}
	EXPECT_TRUE(d.wait_for("level scroll rate changed to: 23", 30s));
	EXPECT_EQ(d.log().find("No camera object found"), std::string::npos) << "the level has its camera start";
	// Under -debug the log is one a person reads: no line for every object in every frame.
	for (const char *step : {"do_ai_frame", "do_powerup_frame", "collide_"})
		EXPECT_EQ(d.log().find(step), std::string::npos) << step;
}

// Two pictures a second apart while the ship drifts: the view above the status bar's row has
// moved on, the bar (its first row 369 at 640 by 480) has not. The early pick-ups flash the whole
// screen alike, so the comparison takes a uniform tint away first; without the scroll the view
// differs in a few per cent of its pixels (explosions), scrolling in over a third.
TEST(ScrollWindow, NewGameTwoPicturesASecondApartShowTheMineMovedUnderAnUnchangedStatusBar)
{
	constexpr int bar_top = 369;
	harness::desktop d{"scrollpictures"};
	d.start_program();
	ASSERT_TRUE(d.main_menu());
	ASSERT_TRUE(d.new_game());
	harness::picture first, second;
	ASSERT_TRUE(d.capture(first, harness::output_path("scroll_window_first.png")));
	std::this_thread::sleep_for(1s);
	ASSERT_TRUE(d.capture(second, harness::output_path("scroll_window_second.png")));
	ASSERT_EQ(first.width, 640);
	ASSERT_EQ(first.height, 480);
	ASSERT_EQ(second.width, 640);
	ASSERT_EQ(second.height, 480);
	// The bar's edge row itself can clip under a bright flash: from the row below it.
	const std::array<double, 3> tint = mean_difference(first, second, bar_top + 4, 480);
	EXPECT_LT(changed_share(first, second, bar_top + 4, 480, tint), 0.05) << "the status bar changed";
	EXPECT_GT(changed_share(first, second, 0, bar_top, tint), 0.2) << "the mine did not move";
}

} // namespace
