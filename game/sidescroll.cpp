#include "game/sidescroll.h"

#include "util/console.h"

void skarnation_init() {}
void skarnation_frame() {}

// Least forms until the side-scrolling mode is built.
void do_skarnation_window_close() {}
void send_skarnation()
{
	con_printf(CON_DEBUG, "send_skarnation\n");
}
void skarnation_new_ship_init() {}
void set_default_orientation() {}
