/*
 * Opens a full-screen window that lists the guide-bot's commands and passes the key pressed there
 * on as its new goal. do_escort_menu checks that there is a guide-bot to command, formats the text
 * once into a heap buffer and hands that buffer to the window. From then on escort_menu_handler
 * draws from it, takes the keys and frees it on close, so the goal shown is the one found at
 * opening. A separate prompt renames the guide-bot and stores the name with the pilot.
 */
#include "game/escort_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "combat/ai.h"
#include "combat/escort.h"
#include "data/gamefont.h"
#include "data/robot.h"
#include "game/front_hooks.h"
#include "game/game.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "ui/newmenu.h"
#include "view/hud.h"
#include "world/object.h"
#include "world/player_config.h"

// The menu hands its key codes to set_escort_special_goal unconverted, so the guide-bot's
// constants must equal the platform's; a mismatch stops the build here.
static_assert(ESCORT_KEY_1 == KEY_1 && ESCORT_KEY_9 == KEY_9 && ESCORT_KEY_0 == KEY_0);
static_assert(ESCORT_KEY_I == KEY_I && ESCORT_KEY_O == KEY_O && ESCORT_KEY_P == KEY_P);
static_assert(ESCORT_KEY_SHIFTED == KEY_SHIFTED);

namespace {

bool network_game()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}

bool companion_exists()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &o = Objects[i];
		if (o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].companion)
			return true;
	}
	return false;
}

// The menu's line for goal 0: what the guide-bot would go for next.
void next_goal_name(char *out, std::size_t size, int goal)
{
	// A goal that matches nothing below keeps the empty name, and the menu line then ends after
	// its colon.
	const char *name = "";
	switch (goal) {
	case GUIDE_GOAL_BLUE_KEY: name = "blue key"; break;
	case GUIDE_GOAL_YELLOW_KEY: name = "yellow key"; break;
	case GUIDE_GOAL_RED_KEY: name = "red key"; break;
	case GUIDE_GOAL_REACTOR: name = "reactor"; break;
	case GUIDE_GOAL_EXIT: name = "exit"; break;
	case GUIDE_GOAL_BOSS: name = "boss"; break;
	default:
		if (goal >= GUIDE_GOAL_MARKER_1 && goal <= GUIDE_GOAL_MARKER_9) {
			std::snprintf(out, size, "marker %i", goal - 15);
			return;
		}
		break;
	}
	std::snprintf(out, size, "%s", name);
}

} // namespace

void escort_menu_text(char *text, std::size_t size)
{
	int next;
	// The next goal is worked out with Escort_special_goal at -1, so that an order given earlier
	// does not decide the name shown. Keep-away is put back after the call; another order stays
	// cleared even when the menu is left with Esc.
	if (Escort_special_goal == GUIDE_GOAL_KEEP_AWAY) {
		Escort_special_goal = -1;
		next = escort_set_goal_object();
		Escort_special_goal = GUIDE_GOAL_KEEP_AWAY;
	} else {
		Escort_special_goal = -1;
		next = escort_set_goal_object();
	}
	char goal[16];
	next_goal_name(goal, sizeof goal, next);
	// Control byte 2 with "3" spaces the lines; the 0x84 glyph stands for the digit 1.
	std::snprintf(text, size,
	              "Select Guide-Bot Command:\n\n"
	              "0.  Next Goal: %s\x02"
	              "3\n\n"
	              "\x84.  Find Energy Powerup\x02"
	              "3\n\n"
	              "2.  Find Energy Center\x02"
	              "3\n\n"
	              "3.  Find Shield Powerup\x02"
	              "3\n\n"
	              "4.  Find Any Powerup\x02"
	              "3\n\n"
	              "5.  Find a Robot\x02"
	              "3\n\n"
	              "6.  Find a Hostage\x02"
	              "3\n\n"
	              "7.  Stay Away From Me\x02"
	              "3\n\n"
	              "8.  Find My Powerups\x02"
	              "3\n\n"
	              "9.  Find the exit\n\n"
	              "T.  %s Messages",
	              goal, Buddy_messages_suppressed ? "Enable" : "Suppress");
}

void do_escort_menu()
{
	if (network_game()) {
		HUD_init_message(HUD_MSG_GENERAL, "No Guide-Bot in Multiplayer!");
		return;
	}
	if (!companion_exists()) {
		HUD_init_message(HUD_MSG_GENERAL, "No Guide-Bot present in mine!");
		return;
	}
	ok_for_buddy_to_talk();
	if (!Buddy_allowed_to_talk) {
		HUD_init_message(HUD_MSG_GENERAL, "%.*s has not been released", GUIDEBOT_NAME_LEN, PlayerCfg.GuidebotName);
		return;
	}
	// At its longest, with "yellow key" and "Suppress", the text takes 292 of the 300 bytes,
	// terminator included. Longer items need a larger buffer, or snprintf cuts the last line.
	char *text = static_cast<char *>(std::malloc(ESCORT_MENU_TEXT_SIZE));
	if (!text)
		return;
	escort_menu_text(text, ESCORT_MENU_TEXT_SIZE);
	grs_canvas *screen = grd_curscreen ? &grd_curscreen->sc_canvas : nullptr;
	const int w = grd_curscreen ? SWIDTH : 0, h = grd_curscreen ? SHEIGHT : 0;
	// Without a window no close event will come to free the text, so it is freed here.
	if (!window_create(screen, 0, 0, w, h, escort_menu_handler, text))
		std::free(text);
}

void show_escort_menu(const char *text)
{
	gr_set_current_canvas(nullptr);
	gr_set_curfont(Gamefonts[GFONT_SMALL]);
	gr_set_fontcolor(gr_find_closest_color(0, 56, 0), -1);
	// Lines one by one: a blank line after an item spaced by control byte 2 and "3" is a gap of
	// 3 (scaled), not a whole line, which the font alone cannot do.
	struct line {
		std::string text;
		int h;
	};
	std::vector<line> lines;
	// The scale is a whole number and at least 1: a height of 480 gives 2 and a gap of 6 pixels.
	const int gap = 3 * std::max(1, SHEIGHT / 200);
	int w = 0, h = 0;
	bool spaced = false;
	for (const char *p = text;;) {
		const char *end = std::strchr(p, '\n');
		std::string t(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
		int lw = 0, lh = 0, aw;
		if (!t.empty())
			gr_get_string_size(t.c_str(), &lw, &lh, &aw);
		else if (spaced)
			lh = gap;
		else
			gr_get_string_size(" ", &lw, &lh, &aw);
		// Blank lines leave the flag alone, so it tells how the last item ended. The blank after
		// "5.  Find a Robot" is a gap; the one after "9.  Find the exit" is a full line.
		if (!t.empty())
			spaced = t.size() >= 2 && t[t.size() - 2] == '\x02' && t.back() == '3';
		lw = t.empty() ? 0 : lw;
		w = std::max(w, lw);
		h += lh;
		lines.push_back({t, lh});
		if (!end)
			break;
		p = end + 1;
	}
	const int x = (SWIDTH - w) / 2, y = (SHEIGHT - h) / 2;
	const int mx = 15 * (SWIDTH / 320), my = 15 * (SHEIGHT / 200);
	nm_draw_background(x - mx, y - my, x + w + mx, y + h + my);
	int at = y;
	for (const line &l : lines) {
		if (!l.text.empty())
			gr_string(0x8000, at, l.text.c_str());
		at += l.h;
	}
	force_cockpit_redraw = 1;
}

int escort_menu_keycommand(window *wind, const event_record *event)
{
	const int key = event->keycode;
	switch (key) {
	case KEY_0: case KEY_1: case KEY_2: case KEY_3: case KEY_4: case KEY_5: case KEY_6: case KEY_7: case KEY_8:
	case KEY_9: case KEY_I: case KEY_O: case KEY_P:
		// Last_buddy_key is cleared before the call so that an earlier key plays no part in this
		// order, and again after it so that this key plays none in the next.
		Looking_for_marker = -1;
		Last_buddy_key = -1;
		set_escort_special_goal(key);
		Last_buddy_key = -1;
		window_close(wind);
		return 1;
	case KEY_T:
		Buddy_messages_suppressed = !Buddy_messages_suppressed;
		// Said directly: suppressed messages would hide their own notice.
		HUD_init_message(HUD_MSG_GENERAL, "Messages %s.", Buddy_messages_suppressed ? "suppressed" : "enabled");
		window_close(wind);
		return 1;
	case KEY_ESC:
	case KEY_ENTER:
		window_close(wind);
		return 1;
	default:
		return 0;
	}
}

int escort_menu_handler(window *wind, const event_record *event, void *data)
{
	auto *text = static_cast<char *>(data);
	switch (event->type) {
	case EVENT_WINDOW_ACTIVATED:
		game_flush_inputs();
		return 0;
	case EVENT_KEY_COMMAND:
		return escort_menu_keycommand(wind, event);
	case EVENT_IDLE:
		// Sleeps a twentieth of a second, so the idle menu does not keep the processor busy.
		timer_delay(F1_0 / 20);
		return 0;
	case EVENT_WINDOW_DRAW:
		show_escort_menu(text);
		return 1;
	case EVENT_WINDOW_CLOSE:
		std::free(text);
		return 0;
	default:
		return 0;
	}
}

void change_guidebot_name()
{
	// 9 bytes with the terminator, however long the pilot's fields are.
	char name[9];
	// strncpy writes no terminator when the stored name has 8 characters or more, so the last byte
	// is set by hand.
	std::strncpy(name, PlayerCfg.GuidebotName, sizeof name - 1);
	name[sizeof name - 1] = 0;
	newmenu_item item{};
	item.type = NM_TYPE_INPUT;
	item.text = name;
	item.text_len = sizeof name - 1;
	// The prompt edits the local copy, so a cancel has nothing to undo.
	if (newmenu_do(nullptr, "Enter Guide-bot name:", 1, &item, nullptr, nullptr) == -1)
		return;
	std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", name);
	std::snprintf(PlayerCfg.GuidebotNameChosen, sizeof PlayerCfg.GuidebotNameChosen, "%s", name);
	if (front_hooks.write_player_file)
		front_hooks.write_player_file();
}
