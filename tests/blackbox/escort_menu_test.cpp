// The guide-bot's command menu in the running program under its own X server: a mission of its
// own with a free guide-bot, New game, then Shift+F4 shows the menu's text (a picture is kept),
// a digit sets the guide-bot's goal, T switches its messages off. The start-up steps are the
// other game tests' (a pilot file of its own, the main menu, New game, the difficulty).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "pilot_writer.h"

namespace {

using namespace std::chrono_literals;

using harness::wait_until;

const std::string MENU_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 182x244";
const std::string FULL_SCREEN_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 640x480";
// The mission list: the demonstration mission and this test's own.
const std::string MISSIONS_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 218x252";
const std::string DIFFICULTY_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 228x220";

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
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(m))
			box.write_file("missions/" + f.name, f.data);
		box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
		harness::run_options o;
		o.display = screen.display();
		o.timeout_seconds = 120;
		p = box.start({"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir(), "-pilot", "tester"}, o);
		ASSERT_TRUE(wait_for(MENU_ACTIVATED, 30s)) << log();
		std::string out;
		ASSERT_EQ(xdo({"search", "--sync", "--pid", std::to_string(p->pid())}, &out), 0) << out;
		wid = out.substr(0, out.find('\n'));
		ASSERT_EQ(xdo({"windowfocus", "--sync", wid}), 0);
	}
	void TearDown() override
	{
		if (p && p->running())
			p->signal(SIGKILL);
	}

	std::string log() const { return box.read_file("gamelog.txt"); }
	bool wait_for(const std::string &text, std::chrono::milliseconds limit = 20s, std::size_t since = 0) const
	{
		return wait_until([&] { return log().find(text, since) != std::string::npos; }, limit);
	}
	int xdo(const std::vector<std::string> &args, std::string *out = nullptr) const
	{
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string o;
		const int status = harness::run_command(argv, &o, {{"DISPLAY", screen.display()}}, 20);
		if (out)
			*out = o;
		return status;
	}
	// New game, the mission by its first letter, the default difficulty: the game in front.
	void start_game()
	{
		const std::size_t since = log().size();
		ASSERT_EQ(xdo({"key", "Return"}), 0);
		ASSERT_TRUE(wait_for(MISSIONS_ACTIVATED, 20s, since)) << log().substr(since);
		std::this_thread::sleep_for(700ms);
		ASSERT_EQ(xdo({"key", "z"}), 0);
		std::this_thread::sleep_for(500ms);
		ASSERT_EQ(xdo({"key", "Return"}), 0);
		ASSERT_TRUE(wait_for(DIFFICULTY_ACTIVATED, 20s, since)) << log().substr(since);
		std::this_thread::sleep_for(300ms);
		ASSERT_EQ(xdo({"key", "Return"}), 0);
		ASSERT_TRUE(wait_for(FULL_SCREEN_ACTIVATED, 20s, since)) << log().substr(since);
		ASSERT_TRUE(wait_for("do_explosion_sequence", 20s, since)) << log().substr(since);
		std::this_thread::sleep_for(1500ms);
	}
	// Shift+F4: the menu's window comes in front of the game.
	void open_menu()
	{
		const std::size_t since = log().size();
		ASSERT_EQ(xdo({"key", "shift+F4"}), 0);
		ASSERT_TRUE(wait_for(FULL_SCREEN_ACTIVATED, 10s, since)) << log().substr(since);
		std::this_thread::sleep_for(500ms);
	}

	harness::sandbox box{"escortmenu"};
	harness::xvfb screen;
	std::unique_ptr<harness::process> p;
	std::string wid;
};

TEST_F(EscortMenuWindow, ShiftF4ShowsTheCommandsADigitSetsTheGoalAndTSilencesTheGuideBot)
{
	start_game();
	open_menu();

	const std::string dir = harness::build_dir() + "/test-output/";
	std::filesystem::create_directories(dir);
	EXPECT_EQ(harness::run_command({"import", "-window", wid, dir + "escort_menu.png"}, nullptr,
	                               {{"DISPLAY", screen.display()}}),
	          0);
	std::string shown;
	ASSERT_EQ(harness::run_command({"import", "-window", wid, "-depth", "8", "rgb:-"}, &shown,
	                               {{"DISPLAY", screen.display()}}),
	          0);
	ASSERT_EQ(shown.size(), 640u * 480 * 3);
	// The menu's lines in green in the screen's middle third, on the box's background.
	int green = 0;
	for (int y = 160; y < 320; ++y)
		for (int x = 160; x < 480; ++x) {
			const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
			const int r = static_cast<uint8_t>(shown[at]), g = static_cast<uint8_t>(shown[at + 1]),
			          b = static_cast<uint8_t>(shown[at + 2]);
			green += g > 120 && r < 80 && b < 80;
		}
	EXPECT_GT(green, 300) << "the menu's text";

	std::size_t since = log().size();
	ASSERT_EQ(xdo({"key", "3"}), 0);
	EXPECT_TRUE(wait_for("Finding a SHIELD", 10s, since)) << log().substr(since);

	open_menu();
	since = log().size();
	ASSERT_EQ(xdo({"key", "t"}), 0);
	EXPECT_TRUE(wait_for("Messages suppressed.", 10s, since)) << log().substr(since);
	harness::write_file("/tmp/escort_bb.log", log());
	p->signal(SIGKILL);
}

} // namespace
