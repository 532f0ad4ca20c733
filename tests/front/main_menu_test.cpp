// The main menu: its items and codes, its background picture by screen size, the keys and the
// button it keeps to itself, the lines under it, and choosing its items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fatal.h"
#include "front/menu.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "main/program.h"
#include "platform/window.h"
#include "util/console.h"
#include "menu_fixture.h"
#include "pilot_fixture.h"
#include "window_reuse.h"

namespace {

using namespace menu_test;
using namespace pilot_test;

// The text entries the menu shows, each its own words.
const int menu_texts[] = {0, 1, 2, 11, 345, 346, 348, 349};

class MainMenu : public screen {
protected:
	void SetUp() override
	{
		screen::SetUp();
		for (int i : menu_texts) {
			words_.push_back("entry " + std::to_string(i));
		}
		for (std::size_t k = 0; k < std::size(menu_texts); ++k)
			Text_string[menu_texts[k]] = words_[k].data();
		qtools::palette_colors pal = qtools::cube_palette();
		put("default.256", qtools::write_palette_file(pal, qtools::build_fade_table(pal)));
		GameArg.GfxHiresGraphics = 1;
		// A pilot is chosen, so that the menu's activation opens no pilot list.
		set_callsign("ace");
		GameCfg.LastPlayer[0] = 0;
		pilot_message = nullptr;
	}
	void TearDown() override
	{
		screen::TearDown();
		Players[Player_num].callsign[0] = 0;
	}


	// The menu's items as texts and codes.
	static std::vector<std::pair<std::string, int>> main_items()
	{
		newmenu_item items[25] = {};
		int codes[25] = {};
		int n = -1;
		create_main_menu(items, codes, &n);
		std::vector<std::pair<std::string, int>> out;
		for (int i = 0; i < n; ++i)
			out.push_back({items[i].text, codes[i]});
		return out;
	}

	// Opens the menu and draws one frame; the menu's window, or null.
	window *open_main_menu()
	{
		EXPECT_EQ(DoMenu(), 0);
		window *w = window_get_front();
		event_process();
		return w;
	}

	std::vector<std::string> words_;
};

TEST_F(MainMenu, ItemsAndTheirCodesWithTheOrderingItemOnlyWhenItsPictureExists)
{
	const std::vector<std::pair<std::string, int>> six = {{"entry 0", 0}, {"entry 345", 8}, {"entry 346", 12},
	                                                      {"entry 1", 3},  {"entry 348", 14}, {"entry 2", 4}};
	EXPECT_EQ(main_items(), six);
	put("orderq2.pcx", picture(320, 200, 1));
	std::vector<std::pair<std::string, int>> seven = six;
	seven.insert(seven.begin() + 4, {"entry 349", 15});
	EXPECT_EQ(main_items(), seven);
}

struct background_case {
	const char *name;
	int width, height;
	bool hires_graphics;
	std::vector<std::string> files;  // pictures present, each of its own colour
	const char *shown;               // the one drawn, or null for none
};

void PrintTo(const background_case &c, std::ostream *os)
{
	*os << c.name;
}

class MainMenuBackground : public MainMenu, public ::testing::WithParamInterface<background_case> {};

TEST_P(MainMenuBackground, IsTheFirstPictureThatExistsForTheScreen)
{
	const background_case &c = GetParam();
	std::vector<std::string> names = {"menub.pcx", "menu.pcx", "menuob.pcx", "menuo.pcx", "menud.pcx"};
	auto colour_of = [&](const std::string &name) {
		return static_cast<uint8_t>(10 + 20 * (std::find(names.begin(), names.end(), name) - names.begin()));
	};
	for (const std::string &f : c.files)
		put(f, picture(c.width, c.height, colour_of(f)));
	make_screen(c.width, c.height);
	gamefont_choose_game_font(c.width, c.height);
	GameArg.GfxHiresGraphics = c.hires_graphics;
	ASSERT_NE(open_main_menu(), nullptr);
	if (c.shown)
		EXPECT_EQ(at(0, 0), colour_of(c.shown));
	else {
		EXPECT_EQ(at(0, 0), 0) << "nothing drawn behind the menu";
		// The toolkit was given the first name all the same.
		bool asked = false;
		for (const console_buffer &line : con_buffer)
			asked = asked || std::strstr(line.line, "Cannot load menu picture menub.pcx");
		EXPECT_TRUE(asked);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Screens, MainMenuBackground,
	::testing::Values(background_case{"wide", 640, 480, true, {"menub.pcx", "menu.pcx"}, "menub.pcx"},
	                  background_case{"narrow", 639, 480, true, {"menub.pcx", "menu.pcx"}, "menu.pcx"},
	                  background_case{"low_resolution_graphics", 640, 480, false, {"menub.pcx", "menu.pcx"}, "menu.pcx"},
	                  background_case{"second_choice", 640, 480, true, {"menu.pcx", "menuob.pcx"}, "menuob.pcx"},
	                  background_case{"last_choice", 320, 200, true, {"menub.pcx", "menud.pcx"}, "menud.pcx"},
	                  background_case{"none_at_all", 640, 480, true, {}, nullptr}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(MainMenu, EscAndTheRightButtonKeepItOpenAndTheLinesUnderItAreDrawn)
{
	put("menub.pcx", picture(SW, SH, PICTURE));
	window *w = open_main_menu();
	ASSERT_NE(w, nullptr);
	key(KEY_ESC);
	click(SW / 2, SH / 2, MBTN_RIGHT);
	event_process();
	EXPECT_TRUE(window_exists(w));
	EXPECT_EQ(window_get_front(), w);

	grs_font *small = Gamefonts[GFONT_SMALL];
	const float d = FNTScaleY * static_cast<float>(small->ft_h / 5 + small->ft_h);
	EXPECT_TRUE(shows({small, 0x8000, static_cast<int>(SH - d), Text_string[11], gr_find_closest_color(12, 12, 12)}));
	EXPECT_TRUE(shows({small, 0x8000, static_cast<int>(SH - 2 * d), GAME_TITLE, gr_find_closest_color(50, 0, 0)}));
}

TEST_F(MainMenu, ComingInFrontLoadsTheGamePaletteAndWithAPilotNotesTheTime)
{
	std::snprintf(last_palette_loaded, sizeof last_palette_loaded, "%s", "other.256");
	Players[Player_num].callsign[0] = 0;
	keyd_time_when_last_pressed = 0;
	ticks += 5000;
	timer_update();
	// Without a pilot and without pilot files the new pilot's name is asked first.
	script = {{{SDLK_RETURN, '\r'}}};
	window *w = open_main_menu();
	ASSERT_NE(w, nullptr);
	EXPECT_STREQ(last_palette_loaded, "default.256");
	EXPECT_STREQ(Players[Player_num].callsign, "player");
	EXPECT_TRUE(has("player.plr"));
	EXPECT_TRUE(script.empty());

	window *over = window_create(nullptr, 0, 0, 10, 10, [](window *, const event_record *, void *) { return 0; }, nullptr);
	ticks += 5000;
	timer_update();
	window_close(over);  // the menu comes in front again
	EXPECT_EQ(window_get_front(), w);
	EXPECT_EQ(keyd_time_when_last_pressed, timer_query());
	EXPECT_NE(keyd_time_when_last_pressed, 0);
}

TEST_F(MainMenu, WithoutAPilotEveryActivationOpensThePilotList)
{
	make_pilot("bob", 3);
	Players[Player_num].callsign[0] = 0;
	ASSERT_NE(open_main_menu(), nullptr);
	window *w = window_get_first();
	window *list = window_get_front();
	EXPECT_NE(list, w) << "the pilot list is in front";
	key(KEY_ESC);
	EXPECT_EQ(window_get_front(), list) << "no pilot to go back to: Esc does not leave";
	key(KEY_DOWN);
	key(KEY_ENTER);
	EXPECT_EQ(window_get_front(), w);
	EXPECT_STREQ(Players[Player_num].callsign, "bob");
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 3);
}

TEST_F(MainMenu, ChangePilotSwitchesPilots)
{
	make_pilot("ace", 1);
	make_pilot("bob", 4);
	window *w = open_main_menu();
	ASSERT_EQ(window_get_front(), w);
	key(KEY_DOWN);
	key(KEY_DOWN);
	key(KEY_ENTER);  // "Change pilot", code 12
	ASSERT_NE(window_get_front(), w);
	key(KEY_DOWN);  // the list starts at ace
	key(KEY_ENTER);
	EXPECT_EQ(window_get_front(), w);
	EXPECT_STREQ(Players[Player_num].callsign, "bob");
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 4);
}

TEST_F(MainMenu, ItemsWithoutTheirScreensKeepItOpenAndQuitClosesIt)
{
	make_pilot("ace", 1);
	window *w = open_main_menu();
	ASSERT_NE(w, nullptr);
	// Every item but the first (New game starts a game) and the last, then the last: Quit. The
	// pilot list is left with Esc.
	key(KEY_DOWN);
	for (std::size_t i = 1; i + 1 < main_items().size(); ++i) {
		key(KEY_ENTER);
		ASSERT_TRUE(window_exists(w)) << "item " << i;
		if (window_get_front() != w)
			key(KEY_ESC);
		ASSERT_EQ(window_get_front(), w) << "item " << i;
		key(KEY_DOWN);
	}
	key(KEY_ENTER);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(window_get_front(), nullptr);
}

TEST_F(MainMenu, AnUnknownOptionIsFatal)
{
	EXPECT_EQ(do_option(4), 0);
	EXPECT_EQ(do_option(1), 1);
	EXPECT_EQ(fatal_message_of([] { do_option(2); }), "Error: Unknown option 2 in do_option");
	EXPECT_EQ(fatal_message_of([] { do_option(19); }), "Error: Unknown option 19 in do_option");
}

} // namespace

namespace {

int plain_window(window *, const event_record *, void *)
{
	return 0;
}

TEST_F(MainMenu, HidingTheMenusHidesOnceAndShowingSkipsWindowsClosedMeanwhile)
{
	window *oldest = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	window *middle = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	window *newest = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	ASSERT_EQ(hide_menus(), 1);
	for (window *w : {oldest, middle, newest})
		EXPECT_FALSE(window_is_visible(w));
	// A game's own window opens over the hidden menus; a second hide changes nothing.
	window *game = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	EXPECT_EQ(hide_menus(), 0);
	EXPECT_TRUE(window_is_visible(game));
	ASSERT_TRUE(window_close(middle));
	show_menus();
	EXPECT_TRUE(window_is_visible(oldest));
	EXPECT_TRUE(window_is_visible(newest));
	// The list is empty again: the next hide takes every window, the game's too.
	EXPECT_EQ(hide_menus(), 1);
	EXPECT_FALSE(window_is_visible(game));
	show_menus();
	for (window *w : {game, newest, oldest})
		window_close(w);
}

// A window opened while the menus are hidden may get the address of a hidden one that closed
// meanwhile; showing the menus leaves that stranger as it is.
TEST_F(MainMenu, ShowingTheMenusLeavesANewWindowAtAClosedOnesAddressAlone)
{
	window *hidden = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	ASSERT_EQ(hide_menus(), 1);
	reuse_next_window_record();
	ASSERT_TRUE(window_close(hidden));
	window *stranger = window_create(nullptr, 0, 0, 10, 10, plain_window, nullptr);
	end_window_record_reuse();
	window_set_visible(stranger, 0);
	show_menus();
	EXPECT_FALSE(window_is_visible(stranger)) << (stranger == hidden ? "at the closed window's address" : "elsewhere");
	window_close(stranger);
}

} // namespace
