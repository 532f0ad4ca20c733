// The side-scrolling mode from the window system: the frame runner in a window at real time on a
// strip (the play lane at grid x 0, the camera lane at x 1 with the camera start at its head),
// keypad 3 held through xdotool carries the ship ahead of the master camera; and the program's
// New game on the demonstration mission, whose first level scrolls, taking PgUp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "pilot_writer.h"

namespace {

using namespace std::chrono_literals;

TEST(ScrollWindow, KeypadThreeHeldPutsTheShipAheadOfTheMasterCamera)
{
	harness::sandbox box{"scrollwindow"};
	harness::xvfb screen;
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
	std::filesystem::create_directory(box.path("missions"));
	for (const qtools::hog_file &f : qtools::mission_package_files(m))
		box.write_file("missions/" + f.name, f.data);
	box.write_file("script.txt", "mission strip\ndisplay window\nframes 1400\n");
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
	// Past the level's loading notice and the activation that discards earlier input.
	std::this_thread::sleep_for(2s);
	ASSERT_EQ(xdo({"keydown", "KP_3"}), 0);
	std::this_thread::sleep_for(1s);
	ASSERT_EQ(xdo({"keyup", "KP_3"}), 0);
	const harness::run_result r = p.wait();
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
	harness::sandbox box{"scrollnewgame"};
	harness::xvfb screen;
	harness::run_options o;
	o.display = screen.display();
	o.timeout_seconds = 90;
	box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
	std::unique_ptr<harness::process> p =
	    box.start({"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir(), "-pilot", "tester"}, o);
	auto log = [&] { return box.read_file("gamelog.txt"); };
	auto wait_for = [&](const std::string &text, std::size_t since = 0) {
		const auto deadline = std::chrono::steady_clock::now() + 30s;
		while (std::chrono::steady_clock::now() < deadline) {
			if (log().find(text, since) != std::string::npos)
				return true;
			std::this_thread::sleep_for(20ms);
		}
		return false;
	};
	auto xdo = [&](const std::vector<std::string> &args, std::string *out = nullptr) {
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string text;
		const int status = harness::run_command(argv, &text, {{"DISPLAY", screen.display()}}, 20);
		if (out)
			*out = text;
		return status;
	};
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 182x244")) << log();
	std::string out;
	ASSERT_EQ(xdo({"search", "--sync", "--pid", std::to_string(p->pid())}, &out), 0) << out;
	ASSERT_EQ(xdo({"windowfocus", "--sync", out.substr(0, out.find('\n'))}), 0);
	ASSERT_EQ(xdo({"key", "Return"}), 0);  // New game
	// The difficulty menu (a new pilot starts at level 1 unasked): the pilot's last choice.
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 228x220")) << log();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ASSERT_EQ(xdo({"key", "Return"}), 0);
	ASSERT_TRUE(wait_for("Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 640x480")) << log();
	ASSERT_TRUE(wait_for("do_explosion_sequence")) << log();
	// The camera passes the level's first trigger wall, then End gives the mission's rate back.
	ASSERT_TRUE(wait_for("level scroll rate changed to: 30")) << log();
	ASSERT_EQ(xdo({"key", "End"}), 0);
	for (int k = 0; k < 3; ++k) {
		ASSERT_EQ(xdo({"key", "Page_Up"}), 0);
		std::this_thread::sleep_for(150ms);
	}
	EXPECT_TRUE(wait_for("level scroll rate changed to: 23")) << log();
	EXPECT_EQ(log().find("No camera object found"), std::string::npos) << "the level has its camera start";
	p->signal(SIGKILL);
}

} // namespace
