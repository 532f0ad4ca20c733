#pragma once
// The inner calls the tests follow (an object's frame step, a collision's handler, a message for
// the network or the demo): one line each, given to a hook that a test or the frame runner
// installs and to no log, so that the debug log keeps what a person debugging the game reads.
#include "util/error.h"

// Told each line, without its newline; null (the game's setting) for none.
extern void (*Call_trace_hook)(const char *line);

// Formats the line for the hook; without a hook does nothing.
void call_trace(const char *fmt, ...) Q_PRINTF(1, 2);
