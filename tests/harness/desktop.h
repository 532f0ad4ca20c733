#pragma once
// A program in a window of its own X server, driven as a person would: keys through xdotool,
// progress read from its log, pictures taken of its window. The program itself with a pilot of
// its own on the demonstration data set, up to the main menu and into a new game; or the frame
// runner in a window on a mission the test wrote.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace qtools {
struct mission_package;
}

namespace harness {

// Log lines that tell which window came in front, by its size.
std::string window_activated(const std::string &size);
std::string window_deactivated(const std::string &size);
std::string window_closed(const std::string &size);

// A picture of a window, rows from the top, three bytes a pixel.
struct picture {
	int width = 0, height = 0;
	std::string rgb;
	std::array<int, 3> at(int x, int y) const
	{
		const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
		return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
	}
};

class desktop {
public:
	explicit desktop(const std::string &tag, int width = 1024, int height = 768);
	~desktop();  // ends the program if it still runs
	desktop(const desktop &) = delete;
	desktop &operator=(const desktop &) = delete;

	sandbox box;
	xvfb screen;
	std::unique_ptr<process> program;

	// The program with "-window -debug -safelog", the demonstration data set and the pilot
	// "tester" written beside it, so that the main menu comes up without asking for one.
	void start_program(const std::vector<std::string> &extra = {}, double timeout_seconds = 90);
	// The frame runner (tests/programs/tp_frames) in a window on "script.txt" holding `script`,
	// with `mission` installed under missions/; its log is the debug one, written line by line
	// (window events, the first frame).
	void start_runner(const qtools::mission_package &mission, const std::string &script, double timeout_seconds = 60);

	std::string log() const { return box.read_file("gamelog.txt"); }
	// The text shows up in the log after its first `since` bytes.
	::testing::AssertionResult wait_for(const std::string &text, std::chrono::milliseconds limit = std::chrono::seconds(20),
	                                    std::size_t since = 0) const;
	// xdotool on this display; its output to `out` when given.
	int xdo(const std::vector<std::string> &args, std::string *out = nullptr) const;
	// Finds the program's window and gives it the keyboard.
	::testing::AssertionResult focus();
	const std::string &window() const { return window_; }

	// Waits for the main menu (its box of `menu_size`) and focuses the window.
	::testing::AssertionResult main_menu(const std::string &menu_size = "182x244");
	// New game, the menu's first item, then the difficulty menu's default (a new pilot starts at
	// level 1 unasked): the game window of `game_size` comes in front, frames run (the ship's
	// appearance is an explosion object in the frame's move) and the menu stays behind. An
	// empty `difficulty_size` takes whichever window activates next.
	::testing::AssertionResult new_game(const std::string &game_size = "640x480",
	                                     const std::string &difficulty_size = "228x220");

	// A picture of the program's window; saved as PNG to `png` as well when given.
	::testing::AssertionResult capture(picture &out, const std::string &png = "") const;

private:
	std::string window_;
	std::string menu_ = "182x244";
};

// Where tests that need a screen save their pictures: build/.../test-output/NAME.
std::string output_path(const std::string &name);

} // namespace harness
