#include "combat/thief.h"

#include "util/console.h"
#include "world/object.h"

void drop_stolen_items(object *objp)
{
	con_printf(CON_DEBUG, "drop_stolen_items %d\n", objnum_of(objp));
}
