#include "game/endlevel.h"

#include "util/console.h"

// Stand-ins until the exit sequence is built.
void do_endlevel_frame() {}
void load_endlevel_data(int) {}
void stop_endlevel_sequence()
{
	con_printf(CON_NORMAL, "stop_endlevel_sequence: no exit sequence runs.\n");
}
