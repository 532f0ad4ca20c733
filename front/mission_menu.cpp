/*
 * Lets the player pick one of the available missions and loads it before the caller's callback
 * takes over. The mission list, the title array and a small record tying them to the callback are
 * built first; once the list box is open, its handler owns all three and frees them when the
 * window closes. Until then the opening function must free them itself.
 */
#include "front/mission_menu.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "data/text.h"
#include "platform/event.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/newmenu.h"
#include "util/config.h"
#include "world/mission.h"

namespace {

struct mission_menu {
	mission_list_entry *list;
	const char **titles;
	int (*when_selected)();
};

int mission_menu_handler(listbox *lb, const event_record *event, void *userdata)
{
	auto *mm = static_cast<mission_menu *>(userdata);
	switch (event->type) {
	case EVENT_WINDOW_CLOSE:
		free_mission_list(mm->list);
		std::free(mm->titles);
		std::free(mm);
		return 0;
	case EVENT_NEWMENU_SELECTED: {
		const int citem = event->citem;
		if (citem >= 0 && citem < listbox_get_nitems(lb)) {
			// Stored before the load, so a mission that fails to load is still the one remembered.
			std::snprintf(GameCfg.LastMission, sizeof GameCfg.LastMission, "%s", mm->list[citem].mission_name);
			if (!load_mission(&mm->list[citem])) {
				nm_messagebox(nullptr, 1, Text_string[34], "%s", Text_string[554]);
				return 1;
			}
		}
		// The answer is inverted: a callback result of 0 becomes 1, which keeps the list box open.
		return !mm->when_selected();
	}
	default:
		return 0;
	}
}

} // namespace

int select_mission(int anarchy_mode, const char *message, int (*when_selected)())
{
	mission_list_entry *list = build_mission_list(anarchy_mode);
	if (num_missions < 2) {
		const int loaded = num_missions > 0 && load_mission(list);
		free_mission_list(list);
		when_selected();
		return loaded;
	}
	auto *mm = static_cast<mission_menu *>(std::calloc(1, sizeof(mission_menu)));
	auto *titles = static_cast<const char **>(std::calloc(static_cast<std::size_t>(num_missions), sizeof(const char *)));
	if (!mm || !titles) {
		std::free(mm);
		std::free(titles);
		free_mission_list(list);
		return 0;
	}
	int default_mission = 0;
	for (int i = 0; i < num_missions; ++i) {
		// The titles borrow the list's names, so the list must live as long as the list box.
		titles[i] = list[i].mission_name;
		if (!strcasecmp(list[i].mission_name, GameCfg.LastMission))
			default_mission = i;
	}
	mm->list = list;
	mm->titles = titles;
	mm->when_selected = when_selected;
	if (!newmenu_listbox1(message, num_missions, titles, 1, default_mission, mission_menu_handler, mm)) {
		free_mission_list(list);
		std::free(titles);
		std::free(mm);
		return 0;
	}
	return 1;
}
