#include "combat/powerup.h"

#include "util/console.h"
#include "world/object.h"

void do_powerup_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_powerup_frame %d\n", objnum_of(obj));
}

// stand-in until the powerup drawing is built
void draw_powerup(object *) {}

// stand-in until the powerups and hostages are built.
int do_powerup(object *obj)
{
	con_printf(CON_DEBUG, "do_powerup %d\n", objnum_of(obj));
	return 0;
}

void hostage_rescue(int hostage_number)
{
	con_printf(CON_DEBUG, "hostage_rescue %d\n", hostage_number);
}

void maybe_drop_net_powerup(int powerup_type)
{
	con_printf(CON_DEBUG, "maybe_drop_net_powerup %d\n", powerup_type);
}
