// The in-game keys from the window system on the demonstration mission, whose first level
// scrolls: F1 shows the help and Esc closes it, Pause shows the pause box and Pause closes it,
// with the mine standing still meanwhile; Print Screen writes a screenshot; Esc asks and the
// first answer returns to the main menu; F2 shows the options menu over the stopped game. Every step keeps its picture.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

using namespace std::chrono_literals;

const std::string MENU_ACTIVATED = harness::window_activated("182x244");
const std::string GAME_ACTIVATED = harness::window_activated("640x480");
const std::string GAME_DEACTIVATED = harness::window_deactivated("640x480");
const std::string GAME_CLOSED = harness::window_closed("640x480");

// The share of pixels that differ at all between two pictures of one size.
double changed_share(const harness::picture &a, const harness::picture &b)
{
	long changed = 0;
	const long all = static_cast<long>(a.width) * a.height;
	for (int y = 0; y < a.height; ++y)
		for (int x = 0; x < a.width; ++x)
			if (a.at(x, y) != b.at(x, y))
				++changed;
	return all ? static_cast<double>(changed) / all : 1;
}

// The screenshot Print Screen writes, once whole: a 640 by 480 picture of 24 bits, bottom row
// first, after its 18-byte header.
::testing::AssertionResult print_screen(harness::desktop &d, std::string &tga)
{
	if (d.box.exists("screenshots/scrn0000.tga"))
		return ::testing::AssertionFailure() << "a screenshot before the key";
	if (d.xdo({"key", "Print"}) != 0)
		return ::testing::AssertionFailure() << "xdotool";
	constexpr std::size_t whole = 18 + 640 * 480 * 3;
	const auto limit = std::chrono::steady_clock::now() + 20s;
	while (std::chrono::steady_clock::now() < limit) {
		if (d.box.exists("screenshots/scrn0000.tga") && (tga = d.box.read_file("screenshots/scrn0000.tga")).size() >= whole)
			break;
		std::this_thread::sleep_for(50ms);
	}
	if (tga.size() < whole)
		return ::testing::AssertionFailure() << "no whole screenshot: " << tga.size() << " bytes";
	const int w = static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8;
	const int h = static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8;
	if (w != 640 || h != 480)
		return ::testing::AssertionFailure() << "a screenshot of " << w << "x" << h;
	return ::testing::AssertionSuccess();
}

// Pixels of the screenshot's bottom right corner (the last 200 columns of the last 40 rows) in
// the gold of the game font the game's name is written in.
int gold_in_the_corner(const std::string &tga)
{
	int n = 0;
	for (int row = 0; row < 40; ++row)
		for (int x = 440; x < 640; ++x) {
			const std::size_t i = 18 + (static_cast<std::size_t>(row) * 640 + x) * 3;  // bgr
			const int b = static_cast<uint8_t>(tga[i]), g = static_cast<uint8_t>(tga[i + 1]),
			          r = static_cast<uint8_t>(tga[i + 2]);
			if (r > 150 && g > 110 && b < r - 80)
				++n;
		}
	return n;
}

class InGameKeysWindow : public ::testing::Test {
protected:
	void SetUp() override
	{
		d.start_program();
		ASSERT_TRUE(d.main_menu());
		ASSERT_TRUE(d.new_game());
	}

	// Opens a window over the game with `open`, keeps two pictures a second apart, closes it
	// with `close`: while it is in front the game's time stands, so the scrolling mine does not
	// move; once the game is back in front it moves again.
	void window_over_the_game(const std::string &open, const std::string &close, const std::string &name)
	{
		std::size_t since = d.log().size();
		ASSERT_EQ(d.xdo({"key", open}), 0);
		ASSERT_TRUE(d.wait_for(GAME_DEACTIVATED, 10s, since));
		// The window's first draw comes with the pass after its activation.
		std::this_thread::sleep_for(300ms);
		harness::picture first, second;
		ASSERT_TRUE(d.capture(first, harness::output_path(name + "_shown.png")));
		std::this_thread::sleep_for(1s);
		ASSERT_TRUE(d.capture(second, harness::output_path(name + "_a_second_later.png")));
		EXPECT_EQ(changed_share(first, second), 0) << "the game moved under the " << name;

		since = d.log().size();
		ASSERT_EQ(d.xdo({"key", close}), 0);
		ASSERT_TRUE(d.wait_for(GAME_ACTIVATED, 10s, since));
		harness::picture back, later;
		std::this_thread::sleep_for(300ms);
		ASSERT_TRUE(d.capture(back, harness::output_path(name + "_closed.png")));
		EXPECT_GT(changed_share(second, back), 0.05) << "the " << name << " is still shown";
		std::this_thread::sleep_for(1s);
		ASSERT_TRUE(d.capture(later));
		EXPECT_GT(changed_share(back, later), 0.2) << "the game did not go on after the " << name;
		EXPECT_TRUE(d.program->running());
	}

	harness::desktop d{"ingamekeys"};
};

TEST_F(InGameKeysWindow, F1ShowsTheHelpOverTheStoppedGameAndEscClosesIt)
{
	window_over_the_game("F1", "Escape", "help");
}

TEST_F(InGameKeysWindow, F2ShowsTheOptionsMenuOverTheStoppedGameAndEscClosesIt)
{
	window_over_the_game("F2", "Escape", "options");
}

TEST_F(InGameKeysWindow, PauseShowsThePauseBoxOverTheStoppedGameAndPauseClosesIt)
{
	window_over_the_game("Pause", "Pause", "pause");
}

TEST_F(InGameKeysWindow, PrintScreenWritesAScreenshotOfTheWholeFrame)
{
	std::string tga;
	ASSERT_TRUE(print_screen(d, tga));
	ASSERT_TRUE(d.wait_for("scrn0000.tga", 10s));
	EXPECT_EQ(gold_in_the_corner(tga), 0) << "the game's name is only on pictures without the HUD";
	harness::picture shown;
	ASSERT_TRUE(d.capture(shown, harness::output_path("print_screen.png")));
	EXPECT_TRUE(d.program->running());
}

// With the pilot's setting for screenshots without the HUD, the view alone with the game's name
// in the corner.
TEST(InGameKeysPilotSetting, PrintScreenWithoutTheHudPutsTheGamesNameInTheCorner)
{
	harness::desktop d{"ingamekeysprshot"};
	d.box.write_file("tester.plx", "[Q2K OPTIONS]\n[toggles]\nprshot=1\n[plx version]\nplx version=0.0.3\n");
	d.start_program();
	ASSERT_TRUE(d.main_menu());
	ASSERT_TRUE(d.new_game());
	std::string tga;
	ASSERT_TRUE(print_screen(d, tga));
	EXPECT_GT(gold_in_the_corner(tga), 20);
	std::ofstream(harness::output_path("print_screen_without_hud.tga"), std::ios::binary) << tga;
	EXPECT_TRUE(d.program->running());
}

TEST_F(InGameKeysWindow, EscAsksAndTheFirstAnswerReturnsToTheMainMenu)
{
	const std::size_t since = d.log().size();
	ASSERT_EQ(d.xdo({"key", "Escape"}), 0);
	ASSERT_TRUE(d.wait_for(GAME_DEACTIVATED, 10s, since));
	std::this_thread::sleep_for(300ms);
	harness::picture question;
	ASSERT_TRUE(d.capture(question, harness::output_path("leave_game_question.png")));
	ASSERT_EQ(d.xdo({"key", "Return"}), 0);
	ASSERT_TRUE(d.wait_for(GAME_CLOSED, 10s, since));
	ASSERT_TRUE(d.wait_for(MENU_ACTIVATED, 10s, d.log().find(GAME_CLOSED, since)));
	harness::picture menu;
	ASSERT_TRUE(d.capture(menu, harness::output_path("leave_game_menu.png")));
	EXPECT_TRUE(d.program->running());
}

} // namespace
