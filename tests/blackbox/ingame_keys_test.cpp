// The in-game keys from the window system on the demonstration mission, whose first level
// scrolls: F1 shows the help and Esc closes it, Pause shows the pause box and Pause closes it,
// with the mine standing still meanwhile; Print Screen writes a screenshot; Esc asks and the
// first answer returns to the main menu. Every step keeps its picture.
#include <gtest/gtest.h>

#include <chrono>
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

TEST_F(InGameKeysWindow, PauseShowsThePauseBoxOverTheStoppedGameAndPauseClosesIt)
{
	window_over_the_game("Pause", "Pause", "pause");
}

TEST_F(InGameKeysWindow, PrintScreenWritesAScreenshot)
{
	ASSERT_FALSE(d.box.exists("screenshots/scrn0000.tga"));
	ASSERT_EQ(d.xdo({"key", "Print"}), 0);
	const auto limit = std::chrono::steady_clock::now() + 20s;
	while (!d.box.exists("screenshots/scrn0000.tga") && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(50ms);
	ASSERT_TRUE(d.box.exists("screenshots/scrn0000.tga"));
	ASSERT_TRUE(d.wait_for("scrn0000.tga", 10s));
	// A 640 by 480 picture of 24 bits after its 18-byte header.
	std::string tga;
	const auto full = std::chrono::steady_clock::now() + 10s;
	while ((tga = d.box.read_file("screenshots/scrn0000.tga")).size() < 18u + 640 * 480 * 3 &&
	       std::chrono::steady_clock::now() < full)
		std::this_thread::sleep_for(50ms);
	ASSERT_GE(tga.size(), 18u + 640 * 480 * 3);
	EXPECT_EQ(static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8, 640);
	EXPECT_EQ(static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8, 480);
	harness::picture shown;
	ASSERT_TRUE(d.capture(shown, harness::output_path("print_screen.png")));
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
