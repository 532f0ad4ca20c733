// A new user's first game: the program on the demonstration data set under its own X server,
// New game and a difficulty chosen in the main menu, the game window in front; Esc and the first answer return
// to the menu; a quit request while playing asks, the second answer plays on, the first ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pilot_writer.h"
#include "frame_runner.h"
#include "harness.h"
#include "mission_writer.h"
#include "path_fixtures.h"

namespace {

using namespace std::chrono_literals;

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit = 20s)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < deadline) {
		if (done())
			return true;
		std::this_thread::sleep_for(20ms);
	}
	return done();
}

// The windows by their sizes in the log: the main menu's box, the game's whole screen.
const std::string MENU_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 182x244";
const std::string GAME_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 640x480";
const std::string GAME_CLOSED = "Sending event EVENT_WINDOW_CLOSE to window of dimensions 640x480";
// The difficulty menu after New game (a new pilot starts at level 1 unasked).
const std::string DIFFICULTY_ACTIVATED = "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 228x220";

class NewGame : public ::testing::Test {
protected:
	void SetUp() override
	{
		harness::run_options o;
		o.display = screen.display();
		o.timeout_seconds = 90;
		// A pilot of its own, so that the main menu comes up without asking for one.
		box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
		p = box.start({"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir(), "-pilot", "tester"}, o);
		ASSERT_TRUE(wait_for(MENU_ACTIVATED, 30s)) << log();
		std::string out;
		ASSERT_EQ(xdo({"search", "--sync", "--pid", std::to_string(p->pid())}, &out), 0) << out;
		ASSERT_EQ(xdo({"windowfocus", "--sync", out.substr(0, out.find('\n'))}), 0);
	}
	void TearDown() override
	{
		if (p && p->running())
			p->signal(SIGKILL);
	}

	std::string log() const { return box.read_file("gamelog.txt"); }
	// The text shows up in the log after what was there when `since` was taken.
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
	// New game, the first item: the game window comes in front and the ship enters play.
	void start_game()
	{
		const std::size_t since = log().size();
		ASSERT_EQ(xdo({"key", "Return"}), 0);
		ASSERT_TRUE(wait_for(DIFFICULTY_ACTIVATED, 20s, since)) << log().substr(since);
		std::this_thread::sleep_for(300ms);
		ASSERT_EQ(xdo({"key", "Return"}), 0);
		ASSERT_TRUE(wait_for(GAME_ACTIVATED, 20s, since)) << log().substr(since);
		// Frames run: the ship's appearance effect is an explosion object in the frame's move.
		ASSERT_TRUE(wait_for("do_explosion_sequence", 20s, since)) << log().substr(since);
		EXPECT_EQ(log().find(MENU_ACTIVATED, log().find(GAME_ACTIVATED, since)), std::string::npos)
		    << "the menu stays behind while the game plays";
	}

	harness::sandbox box{"newgame"};
	harness::xvfb screen;
	std::unique_ptr<harness::process> p;
};

TEST_F(NewGame, EscAndTheFirstAnswerReturnToTheMainMenu)
{
	start_game();
	const std::size_t since = log().size();
	ASSERT_EQ(xdo({"key", "Escape"}), 0);
	// The question's box comes in front of the game.
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_DEACTIVATED to window of dimensions 640x480", 10s, since));
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(xdo({"key", "Return"}), 0);
	ASSERT_TRUE(wait_for(GAME_CLOSED, 10s, since)) << log().substr(since);
	ASSERT_TRUE(wait_for(MENU_ACTIVATED, 10s, log().find(GAME_CLOSED, since))) << log().substr(since);
	EXPECT_TRUE(p->running());
	// And a second game starts from the menu as the first did.
	start_game();
}

TEST_F(NewGame, AQuitRequestWhilePlayingAsksAndTheFirstAnswerEndsTheProgram)
{
	start_game();
	std::size_t since = log().size();
	p->signal(SIGTERM);
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_DEACTIVATED to window of dimensions 640x480", 10s, since));
	std::this_thread::sleep_for(300ms);
	// The second answer plays on.
	ASSERT_EQ(xdo({"key", "Down", "Return"}), 0);
	ASSERT_TRUE(wait_for(GAME_ACTIVATED, 10s, since)) << log().substr(since);
	std::this_thread::sleep_for(300ms);
	EXPECT_TRUE(p->running());
	EXPECT_EQ(log().find(GAME_CLOSED, since), std::string::npos);

	since = log().size();
	p->signal(SIGTERM);
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_DEACTIVATED to window of dimensions 640x480", 10s, since));
	std::this_thread::sleep_for(300ms);
	ASSERT_EQ(xdo({"key", "Return"}), 0);
	const harness::run_result r = p->wait();
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Cleanup..."), std::string::npos);
	EXPECT_TRUE(box.exists("quelvor.cfg"));
}

// The frame runner in a window at real time: keypad 3 held through xdotool moves right by the
// control rule, the frame time the binding is read in (the frame before's) at sensitivity 16.
TEST(RunnerWindow, KeypadThreeFromTheWindowSystemGivesTheFullRate)
{
	harness::sandbox box{"runnerwindow"};
	harness::xvfb screen;
	qtools::mission_package m;
	m.name = "hall";
	m.mission.title = "Hall";
	m.mission.levels = {"hall.rl2"};
	m.archive = {{"hall.rl2", qtools::long_hall().grid.write().bytes}};
	std::filesystem::create_directory(box.path("missions"));
	for (const qtools::hog_file &f : qtools::mission_package_files(m))
		box.write_file("missions/" + f.name, f.data);
	box.write_file("script.txt", "mission hall\ndisplay window\nframes 1400\n");
	harness::run_options o;
	o.display = screen.display();
	o.timeout_seconds = 60;
	harness::process p(box.dir(), harness::build_dir() + "/tests/programs/tp_frames",
	                   {"script.txt", "-hogdir", harness::demo_data_dir(), "-window"}, o);
	auto xdo = [&](const std::vector<std::string> &args, std::string *out = nullptr) {
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string text;
		const int status = harness::run_command(argv, &text, {{"DISPLAY", screen.display()}}, 20);
		if (out)
			*out = text;
		return status;
	};
	std::string out;
	ASSERT_EQ(xdo({"search", "--sync", "--pid", std::to_string(p.pid())}, &out), 0) << out;
	ASSERT_EQ(xdo({"windowfocus", "--sync", out.substr(0, out.find('\n'))}), 0);
	// The level's loading notice stays a second; the game window's activation then discards
	// whatever input came before.
	std::this_thread::sleep_for(2s);
	ASSERT_EQ(xdo({"keydown", "KP_3"}), 0);
	std::this_thread::sleep_for(500ms);
	ASSERT_EQ(xdo({"keyup", "KP_3"}), 0);
	const harness::run_result r = p.wait();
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
