#include "game/sidescroll.h"

void skarnation_init() {}
void skarnation_frame() {}

#include "util/console.h"

// Least forms until skarnation is built.
void do_skarnation_transition()
{
	con_printf(CON_DEBUG, "do_skarnation_transition\n");
}

void kill_onscreen_robots()
{
	con_printf(CON_DEBUG, "kill_onscreen_robots\n");
}
