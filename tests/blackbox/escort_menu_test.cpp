// The guide-bot's command menu in the running program under its own X server: a mission of its
// own with a free guide-bot, New game, then Shift+F4 shows the menu's text (a picture is kept),
// a digit sets the guide-bot's goal, T switches its messages off, a hot key in play sets a goal
// and lets it talk again; on the demonstration mission, whose guide-bot is still walled in, the
// menu is refused. The start-up steps are the shared desktop fixture's (a pilot file of its own,
// the main menu), then the mission list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "grid_builder.h"
#include "ham_writer.h"
#include "desktop.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"

namespace {

using namespace std::chrono_literals;

const std::string FULL_SCREEN_ACTIVATED = harness::window_activated("640x480");
// The mission list: the demonstration mission and this test's own.
const std::string MISSIONS_ACTIVATED = harness::window_activated("218x252");
const std::string DIFFICULTY_ACTIVATED = harness::window_activated("228x220");

// A corridor with the camera's lane beside it, as the demonstration levels have them: the ship
// in its first cell, the guide-bot free two cells on, a shield beyond. The camera start comes
// first: the first object of id 33, whatever its type, is taken for it, and the guide-bot's
// robot type is 33 too. The camera stands still.
const char *const GUIDE_HALL = R"(
	name Guide Hall
	cells 0 0 0..5
	cells 1 0 0..5
	light 0 0 0..5 0.6
	light 1 0 0..5 0.5
	object 0 0 0 player id 0 model_num 76
	object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0
	object 0 0 2 robot id 33 model_num 33
	object 0 0 4 powerup id 2 vclip_num 52
	exit 0 0 5 +z
)";

class EscortMenuWindow : public ::testing::Test {
protected:
	void SetUp() override
	{
		qtools::mission_package m;
		m.name = "zguide";
		m.mission.title = "Zeta Guide";
		m.companion.settings = {{"camera_type", "1"}, {"camera_speed", "0"}};
		qtools::grid_level g = qtools::parse_grid(GUIDE_HALL);
		qtools::settle_level(g.level, qtools::complete_ham());
		m.mission.levels = {"zguide.rl2"};
		m.archive = {{"zguide.rl2", g.write().bytes}};
		std::filesystem::create_directory(d.box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(m))
			d.box.write_file("missions/" + f.name, f.data);
		d.start_program({}, 120);
		ASSERT_TRUE(d.main_menu());
	}

	// New game, this test's mission by its first letter, the default difficulty.
	void start_game()
	{
		const std::size_t since = d.log().size();
		ASSERT_EQ(d.xdo({"key", "Return"}), 0);
		ASSERT_TRUE(d.wait_for(MISSIONS_ACTIVATED, 20s, since));
		std::this_thread::sleep_for(700ms);
		ASSERT_EQ(d.xdo({"key", "z"}), 0);
		std::this_thread::sleep_for(500ms);
		ASSERT_EQ(d.xdo({"key", "Return"}), 0);
		ASSERT_TRUE(d.wait_for(DIFFICULTY_ACTIVATED, 20s, since));
		std::this_thread::sleep_for(300ms);
		ASSERT_EQ(d.xdo({"key", "Return"}), 0);
		ASSERT_TRUE(d.wait_for(FULL_SCREEN_ACTIVATED, 20s, since));
		ASSERT_TRUE(d.wait_for(": first frame", 20s, since));
		std::this_thread::sleep_for(1500ms);
	}
	// Shift+F4: the menu's window comes in front of the game.
	void open_menu()
	{
		const std::size_t since = d.log().size();
		ASSERT_EQ(d.xdo({"key", "shift+F4"}), 0);
		ASSERT_TRUE(d.wait_for(FULL_SCREEN_ACTIVATED, 10s, since));
		std::this_thread::sleep_for(500ms);
	}

	harness::desktop d{"escortmenu"};
};

TEST_F(EscortMenuWindow, ShiftF4ShowsTheCommandsADigitSetsTheGoalAndTSilencesTheGuideBot)
{
	start_game();
	open_menu();
	harness::picture shown;
	ASSERT_TRUE(d.capture(shown, harness::output_path("escort_menu.png")));
	ASSERT_EQ(shown.width, 640);
	ASSERT_EQ(shown.height, 480);
	// The menu's lines in green in the screen's middle, on the box's background.
	int green = 0;
	for (int y = 160; y < 320; ++y)
		for (int x = 160; x < 480; ++x) {
			const auto v = shown.at(x, y);
			green += v[1] > 120 && v[0] < 80 && v[2] < 80;
		}
	EXPECT_GT(green, 300) << "the menu's text";

	std::size_t since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "3"}), 0);
	EXPECT_TRUE(d.wait_for("Finding a SHIELD", 10s, since));

	open_menu();
	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "t"}), 0);
	EXPECT_TRUE(d.wait_for("Messages suppressed.", 10s, since));
	// A hot key in play gives the guide-bot its voice back with the new goal.
	std::this_thread::sleep_for(1500ms);
	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "shift+1"}), 0);
	EXPECT_TRUE(d.wait_for("Finding ENERGY", 10s, since));
}

// On the demonstration mission's first level the guide-bot waits behind a blastable wall: the
// menu stays shut and says why.
TEST(EscortMenuRefused, UntilItsWallIsBlastedTheGuideBotIsNotReleased)
{
	harness::desktop d{"escortlocked"};
	d.start_program();
	ASSERT_TRUE(d.main_menu());
	ASSERT_TRUE(d.new_game());
	const std::size_t since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "shift+F4"}), 0);
	EXPECT_TRUE(d.wait_for("has not been released", 10s, since));
	EXPECT_EQ(d.log().find(FULL_SCREEN_ACTIVATED, since), std::string::npos) << "no menu window";
}

} // namespace
