// A new game's whole frame on the screen: New game from the main menu with the status-bar
// cockpit at 640 by 480 and at 1920 by 1080; the window's picture shows the mine above the
// status bar's row, the bar below it stretched across the screen, and the frame rate in green
// in the view's lower right corner with "FPSIndicator=1".
#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

using namespace std::chrono_literals;

struct screen_case {
	int w, h;
	int bar_top;     // trunc(2H / 2.6): the status bar's first row, the view's height
	int bar_height;  // trunc(111 x H / 480 + 0.5)
	const char *menu;  // the main menu's box
};

class GameScreen : public ::testing::TestWithParam<screen_case> {};

TEST_P(GameScreen, NewGameShowsTheViewAboveTheStatusBarAndTheFrameRate)
{
	const screen_case c = GetParam();
	harness::desktop d{"gamescreen", 1920, 1080};
	d.box.write_file("quelvor.cfg", "ResolutionX=" + std::to_string(c.w) + "\nResolutionY=" + std::to_string(c.h) +
	                                    "\nFPSIndicator=1\n");
	d.start_program();
	const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
	// The main menu after the title screens: the pilot is given.
	ASSERT_TRUE(d.main_menu(c.menu));
	// New game asks for the difficulty: the menu's default is taken.
	ASSERT_TRUE(d.new_game(size, ""));
	// Past the level's loading notice and the first whole second the frame rate counts, while the
	// ship is still in the first level's open stretch (no robot's hit tints the picture yet).
	std::this_thread::sleep_for(2s);

	harness::picture shown;
	ASSERT_TRUE(d.capture(shown, harness::output_path("game_screen_" + size + ".png")));
	ASSERT_EQ(shown.width, c.w) << "the window is " << size;
	ASSERT_EQ(shown.height, c.h) << "the window is " << size;
	d.program->signal(SIGKILL);

	auto px = [&](int x, int y) { return shown.at(x, y); };
	auto grey = [](const std::array<int, 3> &v, int lo, int hi) {
		return v[0] >= lo && v[0] <= hi && std::abs(v[0] - v[1]) < 40 && std::abs(v[1] - v[2]) < 40;
	};
	// The bar's bright top edge is its first 4 of 111 rows; below it the dark panel, sampled
	// where no gauge lies (between the right weapon box and the lives, right of the ring).
	const int edge = c.bar_top + 1, panel = c.bar_top + c.bar_height / 2;
	for (int x : {2, c.w * 470 / 640, c.w / 2, c.w - 3}) {
		EXPECT_TRUE(grey(px(x, edge), 150, 255)) << "the bar's edge at " << x << "," << edge;
		EXPECT_TRUE(grey(px(x, panel), 20, 110)) << "the bar's panel at " << x << "," << panel;
		EXPECT_TRUE(grey(px(x, c.h - 1), 20, 110)) << "the bar reaches the bottom at " << x;
		EXPECT_FALSE(grey(px(x, c.bar_top - 1), 150, 255)) << "the view's last row at " << x;
	}
	// The view shows the mine: many colours above the bar.
	std::set<int> colours;
	for (int y = 0; y < c.bar_top; y += 7)
		for (int x = 0; x < c.w; x += 7) {
			const auto v = px(x, y);
			colours.insert(v[0] << 16 | v[1] << 8 | v[2]);
		}
	EXPECT_GT(colours.size(), 20u) << "the view is empty";
	// "FPS: n" in green at the view's bottom right, within its last few lines.
	int green = 0;
	for (int y = c.bar_top - c.h / 12; y < c.bar_top; ++y)
		for (int x = c.w * 2 / 3; x < c.w; ++x) {
			const auto v = px(x, y);
			green += v[1] > 150 && v[0] < 90 && v[2] < 90;
		}
	EXPECT_GT(green, 20) << "no frame rate drawn";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameScreen,
                         ::testing::Values(screen_case{640, 480, 369, 111, "182x244"}, screen_case{1920, 1080, 830, 250, "424x518"}),
                         [](const ::testing::TestParamInfo<screen_case> &i) {
	                         return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

} // namespace
