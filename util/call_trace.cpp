/*
 * Formats a trace text on the stack, cut at 511 characters or its first newline, for the hook
 * alone.
 */
#include "util/call_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void (*Call_trace_hook)(const char *line) = nullptr;

void call_trace(const char *fmt, ...)
{
	if (!Call_trace_hook)
		return;
	char text[512];
	va_list args;
	va_start(args, fmt);
	std::vsnprintf(text, sizeof text, fmt, args);
	va_end(args);
	if (char *end = std::strchr(text, '\n'))
		*end = 0;
	Call_trace_hook(text);
}
