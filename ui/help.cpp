/*
 * Turns lists of help lines into tiny text menus. The three public functions differ only in title
 * and lines; show_lines does the work, resolving each line to a string and allocating the item
 * array. That array must outlive the call, so it travels with the menu as its user data and
 * free_help releases it when the window closes.
 */
#include "ui/help.h"

#include <cstdlib>
#include <initializer_list>

#include "data/text.h"
#include "ui/newmenu.h"

namespace {

// A line is fixed text, or a game text by number.
struct help_line {
	// A null text means that game_text holds the number to look up. The constructors are
	// deliberately not explicit: this lets string literals and numbers stand side by side in one
	// braced list.
	const char *text;
	int game_text;
	help_line(const char *t) : text(t), game_text(-1) {}
	help_line(int n) : text(nullptr), game_text(n) {}
};

// A number out of range or a text not loaded gives an empty string, so titles and items never
// receive a null pointer.
const char *game_text_or_empty(int n)
{
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

int free_help(newmenu *, const event_record *event, void *userdata)
{
	// Returns 0 even here, so the menu's own handling of the event is not cut short.
	if (event->type == EVENT_WINDOW_CLOSE)
		std::free(userdata);
	return 0;
}

// Two columns: the key at the left, what it does flush right.
newmenu *show_lines(const char *title, std::initializer_list<help_line> lines)
{
	// Zeroed memory gives every item field not set below a defined value. Only the array is owned;
	// the strings remain literals or game texts and must not be freed.
	auto *items = static_cast<newmenu_item *>(std::calloc(lines.size(), sizeof(newmenu_item)));
	if (!items)
		return nullptr;
	int n = 0;
	for (const help_line &l : lines) {
		items[n].type = NM_TYPE_TEXT;
		// Text items are only drawn, never written.
		items[n].text = const_cast<char *>(l.text ? l.text : game_text_or_empty(l.game_text));
		++n;
	}
	// The items are passed twice, as the menu's lines and as the pointer free_help gets. Without a
	// menu that callback has nothing to follow, so the array is freed here.
	newmenu *menu = newmenu_dotiny(title, nullptr, n, items, 0, free_help, items);
	if (!menu)
		std::free(items);
	return menu;
}

} // namespace

newmenu *show_help()
{
	// Bare numbers are game texts: 90 becomes a line with null text and is looked up as
	// Text_string[90].
	return show_lines(game_text_or_empty(101),
	                  {"page up\t increase scroll rate", "page down\t decrease scroll rate",
	                   "end\t level default scroll rate", "slide up\t zoom in", "slide down\t zoom out",
	                   "home\t level default zoom", "backspace\t instant skarnation", 90,
	                   "SHIFT-ESC\t  SHOW GAME LOG", "F1\t  THIS SCREEN", 91, "Alt-F2/F3\t  SAVE/LOAD GAME",
	                   "Alt-F1\t  Fast Save", 94, "ALT-F7\t  SWITCH HUD MODES", 95, 97, 98, 99,
	                   "Shift-F1/F2\t  Cycle left/right window", "Shift-F5/F6\t  Drop primary/secondary",
	                   "Alt-Shift-F9\t  Eject Audio CD", "Alt-Shift-F10\t  Play/Pause Jukebox/Audio CD",
	                   "Alt-Shift-F11/F12\t  Previous/Next Song"});
}

newmenu *show_netgame_help()
{
	return show_lines(game_text_or_empty(101),
	                  {"F1\t  THIS SCREEN", "ALT-0\t  DROP FLAG", "Alt-F2/F3\t  SAVE/LOAD COOP GAME",
	                   "ALT-F4\t  SHOW PLAYER NAMES ON HUD", "F7\t  TOGGLE KILL LIST", "F8\t  SEND MESSAGE",
	                   "(SHIFT-)F9 to F12\t  (DEFINE)SEND MACRO", "PAUSE\t  SHOW NETGAME INFORMATION", "",
	                   "MULTIPLAYER MESSAGE COMMANDS:", "(*): TEXT\t  SEND TEXT TO PLAYER/TEAM (*)",
	                   "/Handicap: (*)\t  SET YOUR STARTING SHIELDS TO (*) [10-100]",
	                   "/move: (*)\t  MOVE PLAYER (*) TO OTHER TEAM (Host-only)",
	                   "/kick: (*)\t  KICK PLAYER (*) FROM GAME (Host-only)",
	                   "/KillReactor\t  BLOW UP THE MINE (Host-only)"});
}

// F3 is listed as the text has it, though no key table gives F3 a command.
newmenu *show_newdemo_help()
{
	// The title is a literal here, while the other two screens take theirs from game text 101.
	return show_lines("DEMO PLAYBACK CONTROLS",
	                  {"ESC\t  QUIT DEMO PLAYBACK", "F1\t  THIS SCREEN", 91, "F3\t  SWITCH COCKPIT MODES",
	                   "F4\t  TOGGLE PERCENTAGE DISPLAY", "UP\t  PLAY", "DOWN\t  PAUSE", "RIGHT\t  ONE FRAME FORWARD",
	                   "LEFT\t  ONE FRAME BACKWARD", "SHIFT-RIGHT\t  FAST FORWARD", "SHIFT-LEFT\t  FAST BACKWARD",
	                   "CTRL-RIGHT\t  JUMP TO END", "CTRL-LEFT\t  JUMP TO START"});
}
