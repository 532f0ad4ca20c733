// A new user's first game: the program on the demonstration data set under its own X server,
// New game and a difficulty chosen in the main menu, the game window in front; Esc and the first answer return
// to the menu; a quit request while playing asks, the second answer plays on, the first ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "frame_runner.h"
#include "mission_writer.h"
#include "path_fixtures.h"

namespace {

using namespace std::chrono_literals;

const std::string MENU_ACTIVATED = harness::window_activated("182x244");
const std::string GAME_ACTIVATED = harness::window_activated("640x480");
const std::string GAME_DEACTIVATED = harness::window_deactivated("640x480");
const std::string GAME_CLOSED = harness::window_closed("640x480");

class NewGame : public ::testing::Test {
protected:
	void SetUp() override
	{
		d.start_program();
		ASSERT_TRUE(d.main_menu());
	}

	std::string log() const { return d.log(); }
	void start_game() { ASSERT_TRUE(d.new_game()); }

	harness::desktop d{"newgame"};
};

TEST_F(NewGame, EscAndTheFirstAnswerReturnToTheMainMenu)
{
	start_game();
	const std::size_t since = log().size();
	ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
	// The question's box comes in front of the game.
	ASSERT_TRUE(d.wait_for(GAME_DEACTIVATED, 10s, since));
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(GAME_CLOSED, 10s, since));
	ASSERT_TRUE(d.wait_for(MENU_ACTIVATED, 10s, log().find(GAME_CLOSED, since)));
	EXPECT_TRUE(d.program->running());
	// And a second game starts from the menu as the first did.
	start_game();
}

TEST_F(NewGame, AQuitRequestWhilePlayingAsksAndTheFirstAnswerEndsTheProgram)
{
	start_game();
	std::size_t since = log().size();
	d.program->signal(SIGTERM);
	ASSERT_TRUE(d.wait_for(GAME_DEACTIVATED, 10s, since));
	std::this_thread::sleep_for(300ms);
	// The second answer plays on.
	ASSERT_EQ(d.xdo({"key", "Down", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(GAME_ACTIVATED, 10s, since));
	std::this_thread::sleep_for(300ms);
	EXPECT_TRUE(d.program->running());
	EXPECT_EQ(log().find(GAME_CLOSED, since), std::string::npos);

	since = log().size();
	d.program->signal(SIGTERM);
	ASSERT_TRUE(d.wait_for(GAME_DEACTIVATED, 10s, since));
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	const harness::run_result r = d.program->wait();
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Cleanup..."), std::string::npos);
	EXPECT_TRUE(d.box.exists("quelvor.cfg"));
}

// The frame runner in a window at real time: keypad 3 held through xdotool moves right by the
// control rule, the frame time the binding is read in (the frame before's) at sensitivity 16.
TEST(RunnerWindow, KeypadThreeFromTheWindowSystemGivesTheFullRate)
{
	harness::desktop d{"runnerwindow"};
	qtools::mission_package m;
	m.name = "hall";
	m.mission.title = "Hall";
	m.mission.levels = {"hall.rl2"};
	m.archive = {{"hall.rl2", qtools::long_hall().grid.write().bytes}};
	d.start_runner(m, "mission hall\ndisplay window\nframes 1400\n");
	ASSERT_TRUE(d.focus());
	// The level's loading notice stays a second; the game window's activation then discards
	// whatever input came before, and the level's first frame follows.
	ASSERT_TRUE(d.wait_for(": first frame", 30s));
	ASSERT_EQ(d.xdo({"keydown", "KP_3"}), 0);
	std::this_thread::sleep_for(500ms);
	ASSERT_EQ(d.xdo({"keyup", "KP_3"}), 0);
	const harness::run_result r = d.program->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	std::vector<frame_runner::trace_line> frames;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
		if (l.kind == "frame")
			frames.push_back(l);
	ASSERT_EQ(frames.size(), 1400u) << r.describe();
	int held = 0;
	for (std::size_t i = 1; i < frames.size(); ++i)
		if (const long long h = frames[i].number("horizontal")) {
			++held;
			EXPECT_EQ(h, frames[i - 1].number("frametime")) << "frame " << i;
		}
	// Half a second at most 200 frames a second.
	EXPECT_GT(held, 10) << r.out;
	EXPECT_LE(held, 150) << r.out;
}

} // namespace
