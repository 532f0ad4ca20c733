// The options menu from the main menu under a private X server: Options opens it, a toggle set
// in its misc menu is in the pilot's ".plx" once the options menu closes, and Esc comes back to
// the main menu. Every step keeps its picture.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

using namespace std::chrono_literals;

const std::string MAIN_MENU = "182x244";
const std::string ANY_WINDOW = harness::window_activated("");

// Waits until the window shows something drawn other than `before`, and keeps that picture.
::testing::AssertionResult redrawn(harness::desktop &d, harness::picture &before, const std::string &png)
{
	const auto limit = std::chrono::steady_clock::now() + 20s;
	harness::picture now;
	while (std::chrono::steady_clock::now() < limit) {
		if (!d.capture(now, png))
			return ::testing::AssertionFailure() << "no capture";
		if (now.rgb != before.rgb && now.rgb.find_first_not_of('\0') != std::string::npos) {
			before = now;
			return ::testing::AssertionSuccess();
		}
		std::this_thread::sleep_for(50ms);
	}
	return ::testing::AssertionFailure() << "the window did not change for " << png;
}

TEST(OptionsWindow, OptionsFromTheMainMenuKeepsAMiscToggleInThePilotFile)
{
	harness::desktop d{"options"};
	d.start_program();
	ASSERT_TRUE(d.main_menu(MAIN_MENU));
	harness::picture shown;
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_main_menu.png")));
	ASSERT_EQ(d.box.read_file("tester.plx").find("persistentdebris=1"), std::string::npos);

	std::size_t since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Down", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_deactivated(MAIN_MENU), 20s, since));
	ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, d.log().find(harness::window_deactivated(MAIN_MENU), since)));
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_menu.png")));

	// Down six times from "Sound effects & music..." reaches "Misc Options...".
	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, since));
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_misc_menu.png")));
	ASSERT_EQ(d.xdo({"key", "Down", "space"}), 0);
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_misc_debris_on.png")));

	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
	ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, since));
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_menu_again.png")));
	EXPECT_EQ(d.box.read_file("tester.plx").find("persistentdebris=1"), std::string::npos)
	    << "the pilot is written when the options menu closes";

	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_activated(MAIN_MENU), 20s, since));
	const auto limit = std::chrono::steady_clock::now() + 20s;
	while (d.box.read_file("tester.plx").find("persistentdebris=1") == std::string::npos &&
	       std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(50ms);
	EXPECT_NE(d.box.read_file("tester.plx").find("persistentdebris=1"), std::string::npos) << d.box.read_file("tester.plx");
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_closed.png")));
	EXPECT_TRUE(d.program->running());
}

// Controls, then the keyboard's binding menu: a key captured there reaches the pilot file once
// the options menu closes.
TEST(OptionsWindow, AKeyBoundInTheKeyboardMenuReachesThePilotFile)
{
	harness::desktop d{"bindings"};
	d.start_program();
	ASSERT_TRUE(d.main_menu(MAIN_MENU));
	harness::picture shown;
	ASSERT_TRUE(redrawn(d, shown, ""));
	const std::string plr = d.box.read_file("tester.plr");

	std::size_t since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Down", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(harness::window_deactivated(MAIN_MENU), 20s, since));
	ASSERT_TRUE(redrawn(d, shown, ""));
	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Down", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, since));
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_controls_menu.png")));
	since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, since));
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_keyboard_bindings.png")));
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_keyboard_waiting.png")));
	ASSERT_EQ(d.xdo({"key", "y"}), 0);
	ASSERT_TRUE(redrawn(d, shown, harness::output_path("options_keyboard_bound.png")));

	// Esc closes the binding menu, the controls menu and the options menu.
	for (int i = 0; i < 3; ++i) {
		since = d.log().size();
		ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
		ASSERT_TRUE(d.wait_for(ANY_WINDOW, 20s, since)) << i;
	}
	ASSERT_TRUE(d.wait_for(harness::window_activated(MAIN_MENU), 20s, since));
	const auto limit = std::chrono::steady_clock::now() + 20s;
	while (d.box.read_file("tester.plr") == plr && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(50ms);
	EXPECT_NE(d.box.read_file("tester.plr"), plr) << "the new binding is in the pilot file";
	EXPECT_TRUE(d.program->running());
}

} // namespace
