#pragma once
// The log: every diagnostic line of the program goes through con_printf. Kept lines go to the
// console buffer, to standard output and, time-stamped, to "gamelog.txt" in the write directory.
// The console window that shows the buffer lives with the menus (ui/console_window.h).
// The log, the file layer, the options and the errors call one another: the log writes through
// the file layer and reads the verbosity options, and every one of them logs.
#include "util/error.h"

enum con_level {
	CON_CRITICAL = -3,
	CON_URGENT = -2,
	CON_HUD = -1,
	CON_NORMAL = 0,
	CON_VERBOSE = 1,
	CON_DEBUG = 2,
};

constexpr int CON_LINES_MAX = 128;
constexpr int CON_LINE_LENGTH = 2048;

struct console_buffer {
	char line[CON_LINE_LENGTH];
	int level;
};

// The kept messages, oldest first; entry CON_LINES_MAX - 1 is the newest.
extern console_buffer con_buffer[CON_LINES_MAX];

void con_init();
void con_close();
// Writes what the log buffers to its file.
void con_flush();
void con_printf(int level, const char *fmt, ...) Q_PRINTF(2, 3);
// Whether the log file is open (the tests and the shut-down order look at it).
bool con_log_open();
