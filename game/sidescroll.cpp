#include "game/sidescroll.h"

#include "util/console.h"

void skarnation_init() {}
void skarnation_frame() {}

// Stand-ins until the side-scrolling mode is built.
void do_skarnation_window_close() {}
void send_skarnation()
{
	con_printf(CON_DEBUG, "send_skarnation\n");
}
void skarnation_new_ship_init() {}
void set_default_orientation() {}

// stand-in until the side-scrolling mode is built.
#include "game/gameseq.h"
#include "util/console.h"
#include "world/object.h"

fix give_skarnation_shields(fix damage)
{
	if (!ConsoleObject || !ConsoleObject->skarned)
		return 0;
	const fix amount = damage / ((Difficulty_level + 2) / 2);
	Players[Player_num].shields += amount;
	con_printf(CON_DEBUG, "give_skarnation_shields %d: %d\n", damage, amount);
	return amount;
}

void change_camera_state(int state)
{
	con_printf(CON_DEBUG, "change_camera_state %d\n", state);
}

void reactor_escape_sequence_speed()
{
	con_printf(CON_DEBUG, "reactor_escape_sequence_speed\n");
}

#include "util/console.h"

// Stand-ins until skarnation is built.
void do_skarnation_transition()
{
	con_printf(CON_DEBUG, "do_skarnation_transition\n");
}

void kill_onscreen_robots()
{
	con_printf(CON_DEBUG, "kill_onscreen_robots\n");
}

// stand-in until the side-scrolling damage rules are built.
int last_hit_by = 0;
