#include "combat/powerup.h"

#include "util/console.h"
#include "world/object.h"

void do_powerup_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_powerup_frame %d\n", objnum_of(obj));
}

// least form until the powerup drawing is built
void draw_powerup(object *) {}
