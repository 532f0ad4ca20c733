#include "front/pilotlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/text.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/newmenu.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"

namespace {

// Letters, digits, "_" and "-", as pairs of inclusive ranges.
const char PILOT_NAME_CHARS[] = "azAZ09__--";

const char *pilot_folder()
{
	return GameArg.SysPlayersDir ? "Players/" : "";
}

// The list owns the file search's result; its entries point into it, cut at their first ".".
struct pilot_list {
	char **found;
	std::vector<const char *> items;
	char previous[CALLSIGN_LEN + 1];  // the pilot before the list opened
};

void free_list(pilot_list *list)
{
	PHYSFS_freeList(list->found);
	delete list;
}

void set_callsign(const char *name)
{
	char *callsign = Players[Player_num].callsign;
	std::snprintf(callsign, CALLSIGN_LEN + 1, "%.8s", name);
	d_strlwr(callsign);
}

// The file as found: the entry with its "." back in place.
std::string found_name(const char *entry)
{
	const char *rest = entry + std::strlen(entry) + 1;
	return std::string(entry) + "." + rest;
}

int player_menu_keycommand(listbox *lb, const event_record *event)
{
	const int citem = listbox_get_citem(lb);
	if (event_key_get(event) != KEY_CTRLED + KEY_D || citem <= 0)
		return 0;
	const char *entry = listbox_get_items(lb)[citem];
	if (nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s %s?", Text_string[40], entry) != 0)
		return 1;

	const std::string file = std::string(pilot_folder()) + found_name(entry);
	if (!PHYSFS_delete(file.c_str())) {
		con_printf(CON_URGENT, "Cannot delete the pilot file %s: %s\n", file.c_str(), PHYSFSX_lastError());
		nm_messagebox(nullptr, 1, Text_string[34], "%s %s %s", Text_string[42], Text_string[40], entry);
		return 1;
	}
	delete_player_saved_games(entry);
	// With the temporary files a killed write left.
	for (const char *ext : {"plx", "eff", "ngp", "pr$", "pl$"}) {
		char name[PATH_MAX_Q];
		std::snprintf(name, sizeof name, "%s%.8s.%s", pilot_folder(), entry, ext);
		if (PHYSFSX_exists(name, 0))
			PHYSFS_delete(name);
	}
	listbox_delete_item(lb, citem);
	return 1;
}

int player_menu_handler(listbox *lb, const event_record *event, void *userdata)
{
	auto *list = static_cast<pilot_list *>(userdata);
	switch (event->type) {
	case EVENT_NEWMENU_SELECTED: {
		const int citem = event->citem;
		if (citem < 0)
			return 0;
		if (citem == 0)
			return MakeNewPlayerFile(1) ? 0 : 1;
		const char *entry = listbox_get_items(lb)[citem];
		set_callsign(entry[0] == '$' ? entry + 1 : entry);
		return 0;
	}
	case EVENT_KEY_COMMAND:
		return player_menu_keycommand(lb, event);
	case EVENT_WINDOW_CLOSE:
		// The list stays until a pilot that can be read is chosen, unless the program is
		// closing: a quit request must be able to end it, and the pilot before stays the last.
		if (read_player_file() != 0) {
			if (!Quitting)
				return 1;
			set_callsign(list->previous);
		}
		WriteConfigFile();
		free_list(list);
		return 0;
	default:
		return 0;
	}
}

} // namespace

void delete_player_saved_games(const char *name)
{
	for (int i = 0; i < 10; ++i)
		for (const char *kind : {"sg", "mg"}) {
			char file[PATH_MAX_Q];
			std::snprintf(file, sizeof file, "%s%s.%s%x", pilot_folder(), name, kind, i);
			if (PHYSFSX_isSafeName(file))
				PHYSFS_delete(file);
		}
}

int MakeNewPlayerFile(int allow_abort)
{
	char text[CALLSIGN_LEN + 1];
	std::snprintf(text, sizeof text, "%.8s", Players[Player_num].callsign);
	for (;;) {
		newmenu_item m{};
		m.type = NM_TYPE_INPUT;
		m.text = text;
		m.text_len = CALLSIGN_LEN;
		Newmenu_allowed_chars = PILOT_NAME_CHARS;
		const int choice = newmenu_do(nullptr, Text_string[442], 1, &m, nullptr, nullptr);
		Newmenu_allowed_chars = nullptr;
		if (choice < 0) {
			// Asked again until a name is given, but a quit request ends the question.
			if (allow_abort || Quitting)
				return 0;
			continue;
		}
		if (!text[0])
			continue;
		d_strlwr(text);
		char file[PATH_MAX_Q];
		std::snprintf(file, sizeof file, "%s%s.plr", pilot_folder(), text);
		if (PHYSFSX_exists(file, 0)) {
			nm_messagebox(nullptr, 1, Text_string[34], "%s '%s' %s", Text_string[443], text, Text_string[444]);
			continue;
		}
		new_player_config();
		break;
	}
	set_callsign(text);
	write_player_file();
	return 1;
}

int RegisterPlayer()
{
	char *callsign = Players[Player_num].callsign;
	char previous[CALLSIGN_LEN + 1];
	std::snprintf(previous, sizeof previous, "%s", callsign);
	// A quit request during the question leaves no pilot behind that was never made.
	auto ask_new_pilot = [&] {
		if (!MakeNewPlayerFile(0))
			set_callsign(previous);
	};
	int allow_abort = 1;
	if (!callsign[0]) {
		if (GameCfg.LastPlayer[0] && PHYSFSX_isPlainName(GameCfg.LastPlayer))
			set_callsign(GameCfg.LastPlayer);
		else {
			set_callsign("player");
			allow_abort = 0;
		}
	}

	static const char *const exts[] = {".plr", nullptr};
	char **found = PHYSFSX_findFiles(pilot_folder(), exts);
	if (!found)
		return 0;
	auto *list = new pilot_list{found, {Text_string[31]}, {}};
	std::snprintf(list->previous, sizeof list->previous, "%s", previous);
	for (char **f = found; *f; ++f) {
		const std::size_t len = std::strlen(*f);
		if (len < 5 || len > 12)
			continue;
		if (char *dot = std::strchr(*f, '.'))
			*dot = 0;
		list->items.push_back(*f);
	}
	if (list->items.size() == 1) {
		ask_new_pilot();
		free_list(list);
		return 0;
	}
	std::qsort(list->items.data() + 1, list->items.size() - 1, sizeof(const char *), string_array_sort_func);
	int citem = 0;
	for (std::size_t i = 1; i < list->items.size(); ++i)
		if (!d_stricmp(list->items[i], callsign)) {
			citem = static_cast<int>(i);
			break;
		}
	if (!newmenu_listbox1(Text_string[441], static_cast<int>(list->items.size()), list->items.data(), allow_abort, citem,
	                      player_menu_handler, list)) {
		free_list(list);
		return 0;
	}
	return 1;
}
