// The option menus: custom resolutions and aspects bounded and reduced, sub-menus that keep their
// values however they are left, the misc menu shown again until Esc, and the pilot's files
// written when the options menu closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/options_menu.h"
#include "front/playsave.h"
#include "menu_fixture.h"
#include "pilot_fixture.h"
#include "ui/newmenu.h"
#include "util/config.h"
#include "util/physfsx.h"
#include "world/player_config.h"

namespace {

using namespace menu_test;
using namespace pilot_test;

struct res_case {
	const char *text;
	custom_res result;
	// The mode expected afterwards, which is 0 for every refused text.
	uint32_t mode;
};

TEST(CustomResolution, IsBoundedBothWays)
{
	// Each side must lie between 320 and 16384, both included. A number too big for 32 bits must
	// still count as too large and not wrap into the range, and a text without an x is told apart
	// from one with a bad size.
	const res_case cases[] = {
	    {"320x200", custom_res::ok, SM(320, 200)},
	    {"319x200", custom_res::too_small, 0},
	    {"320x199", custom_res::too_small, 0},
	    {"1920x1080", custom_res::ok, SM(1920, 1080)},
	    {"16384x16384", custom_res::ok, SM(16384, 16384)},
	    {"16385x600", custom_res::too_large, 0},
	    {"800x70000", custom_res::too_large, 0},
	    {"99999999999x600", custom_res::too_large, 0},
	    {"-800x600", custom_res::too_small, 0},
	    {"800600", custom_res::no_x, 0},
	    {"", custom_res::no_x, 0},
	};
	for (const res_case &c : cases) {
		uint32_t mode = 0;
		EXPECT_EQ(options_check_resolution(c.text, &mode), c.result) << c.text;
		EXPECT_EQ(mode, c.mode) << c.text;
	}
}

TEST(CustomAspect, IsStoredReducedAndZeroPartsAreRefused)
{
	struct aspect_case {
		const char *text;
		bool stored;
		int y, x;  // AspectY (horizontal), AspectX (vertical) afterwards
	};
	// Both parts are divided by their greatest common divisor: for 1920x1080 it is 120, which
	// gives 16 and 9. A zero on either side, or a part as large as 70000, is refused.
	const aspect_case cases[] = {
	    {"16x10", true, 8, 5}, {"1920x1080", true, 16, 9}, {"4x3", true, 4, 3}, {"7x7", true, 1, 1},
	    {"0x0", false, 4, 3},  {"0x9", false, 4, 3},       {"16x0", false, 4, 3}, {"70000x9", false, 4, 3},
	};
	for (const aspect_case &c : cases) {
		// Every case starts from 4 and 3, so a refused pair must leave exactly these values
		// behind.
		GameCfg.AspectY = 4;
		GameCfg.AspectX = 3;
		const auto pair = options_parse_pair(c.text);
		// Parsing accepts zeros and large numbers, as only the form is checked here; it is
		// options_store_aspect that refuses them.
		ASSERT_TRUE(pair) << c.text;
		EXPECT_EQ(options_store_aspect(*pair), c.stored) << c.text;
		EXPECT_EQ(GameCfg.AspectY, c.y) << c.text;
		EXPECT_EQ(GameCfg.AspectX, c.x) << c.text;
	}
	EXPECT_FALSE(options_parse_pair("169"));
	EXPECT_EQ(gcd(1920, 1080), 120);
	// A zero second argument gives back the first, which is where the repeated division ends.
	EXPECT_EQ(gcd(5, 0), 5);
}

class OptionMenus : public screen {
protected:
	// The subtitle and current item of every menu shown, in order.
	std::vector<std::pair<std::string, int>> shown;
	void SetUp() override
	{
		screen::SetUp();
		PlayerCfg = {};
		// Records a new entry when either the subtitle or the current item changes, so moving
		// within one menu shows up as well. The front window must be a newmenu.
		on_flip = [this] {
			if (window *w = window_get_front()) {
				const newmenu *menu = static_cast<newmenu *>(w->data);
				std::pair<std::string, int> now{menu->subtitle ? menu->subtitle : "", menu->citem};
				if (shown.empty() || shown.back() != now)
					shown.push_back(now);
			}
		};
	}
	void TearDown() override
	{
		// The hook captures this fixture, so it must not outlive it.
		on_flip = nullptr;
		screen::TearDown();
		Players[Player_num].callsign[0] = 0;
	}
};

TEST_F(OptionMenus, TheReticleMenuKeepsItsValuesOnEsc)
{
	PlayerCfg.ReticleType = 4;
	// An odd value, to show the loss: the slider works in halves, so 33 becomes 16 and then 32.
	// The even 32 below survives the same round trip.
	PlayerCfg.ReticleRGBA[0] = 33;
	PlayerCfg.ReticleRGBA[3] = 32;
	PlayerCfg.ReticleSize = 2;
	script = {{{SDLK_ESCAPE}}};
	reticle_config();
	EXPECT_EQ(PlayerCfg.ReticleType, 4);
	EXPECT_EQ(PlayerCfg.ReticleRGBA[0], 32) << "33 shows as 16 and comes back doubled";
	EXPECT_EQ(PlayerCfg.ReticleRGBA[3], 32);
	EXPECT_EQ(PlayerCfg.ReticleSize, 2);

	// Down from "Classic" to "Classic Reboot", chosen, then Esc.
	script = {{{SDLK_DOWN}}, {{SDLK_SPACE, ' '}}, {{SDLK_ESCAPE}}};
	reticle_config();
	// The type was 4 on entry, so 1 shows that a choice made before Esc is kept and not undone.
	EXPECT_EQ(PlayerCfg.ReticleType, 1);
}

TEST_F(OptionMenus, TheSensitivitySlidersAreWrittenBackOnEsc)
{
	PlayerCfg.KeyboardSensitivity[0] = 8;
	PlayerCfg.MouseFlightSimDeadzone = 20;  // past the slider's range
	// Two steps to the right raise the first slider from 8 to 10. The deadzone slider is never
	// touched, yet its 20 comes back as 16, the end of its range.
	script = {{{SDLK_RIGHT}}, {{SDLK_RIGHT}}, {{SDLK_ESCAPE}}};
	input_config_sensitivity();
	EXPECT_EQ(PlayerCfg.KeyboardSensitivity[0], 10);
	EXPECT_EQ(PlayerCfg.MouseFlightSimDeadzone, 16);
	ASSERT_FALSE(shown.empty());
	EXPECT_EQ(shown[0], (std::pair<std::string, int>{"SENSITIVITY & DEADZONE", 1}));
}

TEST_F(OptionMenus, TheMiscMenuComesBackOnTheChosenItemUntilEsc)
{
	PlayerCfg.PersistentDebris = 0;
	GameCfg.MovieSubtitles = 0;
	// The current item of the first pass of the menu and of each pass after an Enter.
	std::vector<int> starts;
	// Starts out true so that the first frame of the first pass is counted too.
	bool after_enter = true;
	// This replaces the fixture's hook, so shown stays empty in this test.
	on_flip = [&] {
		if (window *w = window_get_front(); w && after_enter)
			starts.push_back(static_cast<newmenu *>(w->data)->citem);
		// Looks at the key about to be pressed: if it is Enter, the menu closes and the next frame
		// drawn is the first of a new pass.
		after_enter = !script.empty() && script.front()[0].sym == SDLK_RETURN;
	};
	script = {{{SDLK_DOWN}}, {{SDLK_SPACE, ' '}}, {{SDLK_RETURN}}, {{SDLK_DOWN}}, {{SDLK_DOWN}}, {{SDLK_SPACE, ' '}},
	          {{SDLK_RETURN}}, {{SDLK_ESCAPE}}};
	EXPECT_LT(do_misc_menu(), 0);
	EXPECT_EQ(PlayerCfg.PersistentDebris, 1);
	EXPECT_EQ(GameCfg.MovieSubtitles, 1) << "an installation setting";
	// The first pass starts on 0, and Down and Enter leave on 1. The second starts there, and two
	// more Downs and Enter leave on 3, where the last pass starts.
	EXPECT_EQ(starts, (std::vector<int>{0, 1, 3}));
}

TEST_F(OptionMenus, ClosingTheOptionsMenuWritesThePilotFiles)
{
	set_callsign("ace");
	make_pilot("ace", 2);
	read_player_file();
	// Removing the file makes its later existence proof of a write. The 13 set next is then in
	// memory only.
	PHYSFS_delete("ace.plr");
	PlayerCfg.KeyboardSensitivity[2] = 13;
	// Returns with the menu still open, so the test can look at the file before and after closing
	// the window.
	do_options_menu();
	window *w = window_get_front();
	ASSERT_NE(w, nullptr);
	EXPECT_FALSE(PHYSFS_exists("ace.plr")) << "nothing is written while the menu is open";
	EXPECT_TRUE(window_close(w));
	EXPECT_TRUE(PHYSFS_exists("ace.plr"));
	// Clears the value in memory, so the 13 checked below can only have come from the file.
	PlayerCfg.KeyboardSensitivity[2] = 0;
	read_player_file();
	EXPECT_EQ(PlayerCfg.KeyboardSensitivity[2], 13);
}

} // namespace
