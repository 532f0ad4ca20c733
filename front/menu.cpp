/*
 * Builds the main menu and carries out what the player picks. DoMenu allocates two parallel
 * arrays, the items and their option codes, and hands them to the menu window, whose events come
 * to main_menu_handler. A selection is translated to its code and passed to do_option, whose
 * result decides whether the menu stays open. A new game goes through the mission list to
 * do_new_game_menu, which asks for level and difficulty before it starts the game.
 */
#include "front/menu.h"

#include <cstdio>
#include <cstdlib>

#include "data/gamefont.h"
#include "data/text.h"
#include "front/mission_menu.h"
#include "front/options_menu.h"
#include "front/pilotlist.h"
#include "front/playsave.h"
#include "front/titles.h"
#include "game/front_hooks.h"
#include "game/gameseq.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/messagebox.h"
#include "ui/newmenu.h"
#include "util/args.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "util/version.h"
#include "world/mission.h"

namespace {

// The size of both arrays; add_item does not check it, and create_main_menu adds at most seven
// items.
constexpr int MAX_MENU_ITEMS = 25;

// The option codes of the main menu's items and of the multiplayer menu's.
enum menu_option {
	MENU_NEW_GAME = 0,
	MENU_GAME = 1,
	MENU_VIEW_SCORES = 3,
	MENU_QUIT = 4,
	MENU_LOAD_GAME = 5,
	MENU_DEMO_PLAY = 7,
	MENU_CONFIG = 8,
	MENU_NEW_PLAYER = 12,
	MENU_MULTIPLAYER = 13,
	MENU_SHOW_CREDITS = 14,
	MENU_ORDER_INFO = 15,
	MENU_START_UDP_NETGAME = 16,
	MENU_JOIN_MANUAL_UDP_NETGAME = 17,
	MENU_JOIN_LIST_UDP_NETGAME = 18,
};

// Fills the same index in both arrays, which is what lets a selected row find its code. The item
// borrows the text table's pointer, so the table must stay loaded while the menu is open.
void add_item(newmenu_item *items, int *codes, int &n, int text, int code)
{
	items[n].type = NM_TYPE_MENU;
	items[n].text = Text_string[text];
	codes[n] = code;
	++n;
}

int main_menu_handler(newmenu *menu, const event_record *event, void *userdata)
{
	// A nonzero result marks the event as dealt with and keeps the menu from acting on it; 0 lets
	// its normal handling go on.
	int *codes = static_cast<int *>(userdata);
	switch (event->type) {
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP:
		// The right button does not back out of the main menu.
		return event_mouse_get_button(event) == MBTN_RIGHT;
	case EVENT_KEY_COMMAND:
		// Nor does Esc.
		return event_key_get(event) == KEY_ESC;
	case EVENT_WINDOW_ACTIVATED:
		load_palette("default.256", 0, 1);
		// Every game is played by a pilot: without one the pilot list comes first, unless the
		// program is closing its windows.
		if (!Players[Player_num].callsign[0]) {
			if (!Quitting)
				RegisterPlayer();
		} else
			keyd_time_when_last_pressed = timer_query();
		return 0;
	case EVENT_WINDOW_CLOSE:
		// Once the window exists it owns both arrays from DoMenu, and this is where they are
		// released.
		std::free(newmenu_get_items(menu));
		std::free(codes);
		return 0;
	case EVENT_NEWMENU_DRAW:
		draw_copyright();
		return 0;
	case EVENT_NEWMENU_SELECTED:
		return do_option(codes[newmenu_get_citem(menu)]);
	default:
		return 0;
	}
}

} // namespace

void create_main_menu(newmenu_item *items, int *codes, int *nitems)
{
	int n = 0;
	add_item(items, codes, n, 0, MENU_NEW_GAME);
	add_item(items, codes, n, 345, MENU_CONFIG);
	add_item(items, codes, n, 346, MENU_NEW_PLAYER);
	add_item(items, codes, n, 1, MENU_VIEW_SCORES);
	// Without the picture the later rows move up: credits are row 4 instead of 5 and quit is row 5
	// instead of 6. Hence rows are looked up by code.
	if (PHYSFSX_exists("orderq2.pcx", 1))
		add_item(items, codes, n, 349, MENU_ORDER_INFO);
	add_item(items, codes, n, 348, MENU_SHOW_CREDITS);
	add_item(items, codes, n, 2, MENU_QUIT);
	*nitems = n;
}

int DoMenu()
{
	auto *codes = static_cast<int *>(std::calloc(MAX_MENU_ITEMS, sizeof(int)));
	auto *items = static_cast<newmenu_item *>(std::calloc(MAX_MENU_ITEMS, sizeof(newmenu_item)));
	// Either allocation may have failed alone; freeing a null pointer does nothing.
	if (!codes || !items) {
		std::free(codes);
		std::free(items);
		return -1;
	}
	int nitems = 0;
	create_main_menu(items, codes, &nitems);

	const bool wide = SWIDTH > 639 && SHEIGHT > 479 && GameArg.GfxHiresGraphics;
	const char *background = "menub.pcx";
	// The first picture that exists wins, and the name set above stays if none does. At 640 x 480
	// with high-resolution graphics on, the order is menub, menuob, menud.
	for (const char *name : {wide ? "menub.pcx" : "menu.pcx", wide ? "menuob.pcx" : "menuo.pcx", "menud.pcx"})
		if (PHYSFSX_exists(name, 1)) {
			background = name;
			break;
		}
	if (!newmenu_do3("", nullptr, nitems, items, main_menu_handler, codes, 0, background)) {
		// No window, so no close event to free them.
		std::free(codes);
		std::free(items);
		return -1;
	}
	return 0;
}

// Screens that come with later work (the mission list, the high scores, saved games, demos,
// credits, multiplayer) leave the menu open and do nothing yet.
int do_option(int select)
{
	switch (select) {
	// The only option that returns 0, which lets the menu close.
	case MENU_QUIT:
		return 0;
	case MENU_ORDER_INFO:
		show_order_form();
		return 1;
	case MENU_NEW_PLAYER:
		RegisterPlayer();
		return 1;
	case MENU_NEW_GAME:
		// The mission list gets do_new_game_menu as its callback, so the level and difficulty
		// questions belong to that later step.
		select_mission(0, "New Game\n\nSelect mission", do_new_game_menu);
		return 1;
	case MENU_CONFIG:
		do_options_menu();
		return 1;
	case MENU_GAME:
	case MENU_VIEW_SCORES:
	case MENU_LOAD_GAME:
	case MENU_DEMO_PLAY:
	case MENU_MULTIPLAYER:
	case MENU_SHOW_CREDITS:
	case MENU_START_UDP_NETGAME:
	case MENU_JOIN_MANUAL_UDP_NETGAME:
	case MENU_JOIN_LIST_UDP_NETGAME:
		return 1;
	default:
		Error("Unknown option %d in do_option", select);
	}
}

void draw_copyright()
{
	gr_set_current_canvas(nullptr);
	gr_set_curfont(Gamefonts[4]);
	const int h = grd_curcanv->cv_font->ft_h;
	const float d = FNTScaleY * static_cast<float>(h / 5 + h);
	gr_set_fontcolor(gr_find_closest_color(12, 12, 12), -1);
	gr_string(0x8000, static_cast<int>(SHEIGHT - d), Text_string[11]);
	gr_set_fontcolor(gr_find_closest_color(50, 0, 0), -1);
	gr_string(0x8000, static_cast<int>(SHEIGHT - 2 * d), GAME_TITLE);
}

namespace {

constexpr int LEVEL_INPUT_LEN = 10;
constexpr int NUM_DIFFICULTY_LEVELS = 5;

const char *game_text(int n)
{
	// An entry that is not loaded reads as an empty text, so the result can be given to a "%s"
	// format.
	return Text_string[n] ? Text_string[n] : "";
}

// The level to start at, from 1 to the highest allowed: 0 when the player backs out.
int ask_start_level(int highest)
{
	// Each try rebuilds the dialog, so after a refused number the input starts again at "1".
	for (;;) {
		char info[64];
		std::snprintf(info, sizeof info, "%s %d", game_text(362), highest);
		char num[LEVEL_INPUT_LEN + 1] = "1";
		newmenu_item items[2] = {};
		items[0].type = NM_TYPE_TEXT;
		items[0].text = info;
		items[1].type = NM_TYPE_INPUT;
		items[1].text = num;
		items[1].text_len = LEVEL_INPUT_LEN;
		// An emptied input counts as backing out, just like closing the dialog.
		if (newmenu_do(nullptr, game_text(363), 2, items, nullptr, nullptr) == -1 || !num[0])
			return 0;
		// Text without a leading number gives 0, which the range test refuses.
		const int level = std::atoi(num);
		if (level >= 1 && level <= highest)
			return level;
		nm_messagebox(nullptr, 1, game_text(34), "%s", game_text(365));
	}
}

} // namespace

int do_difficulty_menu()
{
	newmenu_item items[NUM_DIFFICULTY_LEVELS] = {};
	for (int i = 0; i < NUM_DIFFICULTY_LEVELS; ++i) {
		items[i].type = NM_TYPE_MENU;
		items[i].text = const_cast<char *>(game_text(332 + i));
	}
	// A stored level outside 0 to 4 would select a row that does not exist, so the first row is
	// used.
	const int start = Difficulty_level >= 0 && Difficulty_level < NUM_DIFFICULTY_LEVELS ? Difficulty_level : 0;
	const int choice = newmenu_do1(nullptr, game_text(351), NUM_DIFFICULTY_LEVELS, items, nullptr, nullptr, start);
	// Backing out leaves both the current difficulty and the pilot's file untouched.
	if (choice < 0 || choice >= NUM_DIFFICULTY_LEVELS)
		return 0;
	// The file is written only on a change from Difficulty_level, so that has to match the pilot's
	// setting beforehand.
	if (choice != Difficulty_level) {
		PlayerCfg.DifficultyLevel = choice;
		write_player_file();
	}
	Difficulty_level = choice;
	return 1;
}

int do_new_game_menu()
{
	int highest = get_highest_level();
	// A pilot who has reached level 8 is offered at most 5 in a mission whose last level is 5.
	if (Current_mission && highest > Current_mission->last_level)
		highest = Current_mission->last_level;
	int level = 1;
	// With only level 1 open there is nothing to ask.
	if (highest >= 2) {
		level = ask_start_level(highest);
		if (!level)
			return 0;
	}
	// Must come before the difficulty menu, which takes its starting row and its comparison from
	// this value.
	Difficulty_level = PlayerCfg.DifficultyLevel;
	if (!do_difficulty_menu())
		return 0;
	StartNewGame(level);
	return 1;
}

void menu_install_hooks()
{
	// Code that reaches the options menu through front_hooks depends on this assignment having
	// run.
	front_hooks.do_options_menu = do_options_menu;
}
