#include "combat/escort.h"

#include <cstdarg>
#include <cstdio>

#include "util/console.h"
#include "world/object.h"

int Buddy_objnum = 0;

void buddy_message(const char *format, ...)
{
	char text[200];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	con_printf(CON_DEBUG, "buddy_message %s\n", text);
}

void invalidate_escort_goal()
{
	con_printf(CON_DEBUG, "invalidate_escort_goal\n");
}

void detect_escort_goal_accomplished(int index)
{
	con_printf(CON_DEBUG, "detect_escort_goal_accomplished %d\n", index);
}

void DropBuddyMarker(object *objp)
{
	con_printf(CON_DEBUG, "DropBuddyMarker %d\n", objnum_of(objp));
}
