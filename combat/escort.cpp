#include "combat/escort.h"

#include "util/console.h"
#include "world/object.h"

void invalidate_escort_goal()
{
	con_printf(CON_DEBUG, "invalidate_escort_goal\n");
}

void DropBuddyMarker(object *objp)
{
	con_printf(CON_DEBUG, "DropBuddyMarker %d\n", objnum_of(objp));
}
