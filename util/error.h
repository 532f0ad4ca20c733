#pragma once
// Fatal errors and warnings. Fatal conditions go through Error, which logs the text at the
// critical level, shows it through the installed output and ends the process with status 1.
// A second fatal error while the first is shown, one during exit and one from another thread
// write their text to standard error and end the process at once with status 1. The exit
// path itself is installable so that tests can drive fatal paths without ending the test process.
// Logs through the console, whose own fatal conditions come back here.
#include <cstddef>

#define Q_PRINTF(f, a) __attribute__((format(printf, f, a)))

constexpr std::size_t MAX_MSG_LEN = 256;

// The fatal message, "Error: " and its text; empty until a fatal error or error_init sets it.
extern char exit_message[MAX_MSG_LEN];
// The warning being shown, "Warning: " and its text.
extern char warn_message[MAX_MSG_LEN];

using error_print_func = void (*)(const char *text);
using error_exit_func = void (*)(int status);

[[noreturn]] void Error(const char *fmt, ...) Q_PRINTF(1, 2);
void Warning(const char *fmt, ...) Q_PRINTF(1, 2);
void print_exit_message();
int set_exit_message(const char *fmt, ...) Q_PRINTF(1, 2);
int error_init(error_print_func func, const char *fmt = nullptr, ...) Q_PRINTF(2, 3);
void set_warn_func(error_print_func func);
void clear_warn_func();
void warn_printf(const char *text);
void _Assert(int condition, const char *expr, const char *file, int line);

// Whether Error is ending the process (its exit path is running).
bool error_in_progress();
// Marks the start of the program's own exit: a fatal error after it logs, writes its text to
// standard error and ends at once, as exit() cannot be entered again.
void error_set_exiting();

// The way Error ends the process: exit() by default. A replacement must not return; Error
// calls exit() itself should it return.
void set_error_exit(error_exit_func func);
