/*
 * Passes the format and its arguments on unformatted; the sink's result goes back to the caller.
 */
#include "util/hudmsg.h"

int (*hud_message_sink)(int class_flag, const char *format, va_list args) = nullptr;

int HUD_init_message(int class_flag, const char *format, ...)
{
	if (!hud_message_sink)
		return 0;
	va_list args;
	va_start(args, format);
	const int r = hud_message_sink(class_flag, format, args);
	va_end(args);
	return r;
}
