#include "util/error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

#include "util/console.h"

char exit_message[MAX_MSG_LEN];
char warn_message[MAX_MSG_LEN];

static error_print_func ErrorPrintFunc = nullptr;
static error_print_func warn_func = warn_printf;
static error_exit_func exit_func = nullptr;

// Builds prefix + formatted text into buf (MAX_MSG_LEN bytes). Returns the length the whole text
// would have; a longer text is cut at the buffer.
static int build_message(char *buf, const char *prefix, const char *fmt, va_list ap)
{
	std::size_t plen = std::strlen(prefix);
	std::memcpy(buf, prefix, plen + 1);
	int n = std::vsnprintf(buf + plen, MAX_MSG_LEN - plen, fmt, ap);
	return n < 0 ? static_cast<int>(plen) : static_cast<int>(plen) + n;
}

// The thread that runs the program: this initialiser runs before main, on that thread.
static const pthread_t main_thread = pthread_self();
// Set while Error shows its message and ends the process, and once the program's exit has begun.
static bool in_error = false;
static bool exiting = false;

void print_exit_message()
{
	if (exit_message[0]) {
		// Logged and on disk before the box: a second fatal error while it shows ends the
		// process at once, and the first message must not be lost with it.
		con_printf(CON_CRITICAL, "\n%s\n", exit_message);
		con_flush();
		if (ErrorPrintFunc)
			ErrorPrintFunc(exit_message);
	}
}

// Standard error and the end, with no exit path: write() as stdio may be held by another thread.
[[noreturn]] static void end_at_once(const char *text)
{
	const std::size_t n = std::strlen(text);
	if (write(STDERR_FILENO, text, n) >= 0)
		(void)!write(STDERR_FILENO, "\n", 1);
	_exit(1);
}

void Error(const char *fmt, ...)
{
	char text[MAX_MSG_LEN];
	va_list ap;
	va_start(ap, fmt);
	build_message(text, "Error: ", fmt, ap);
	va_end(ap);

	// Another thread cannot run the exit path: closing the audio device waits for the very
	// thread that would be running it.
	if (!pthread_equal(pthread_self(), main_thread))
		end_at_once(text);
	// A fatal error while the first one is shown or the process exits: the first message stays
	// as it was logged, and exit is never entered twice.
	if (in_error) {
		con_flush();
		end_at_once(text);
	}
	if (exiting) {
		con_printf(CON_CRITICAL, "\n%s\n", text);
		con_flush();
		end_at_once(text);
	}

	in_error = true;
	// The tests' exit path throws: the next Error is a first one again.
	struct clear_on_unwind {
		~clear_on_unwind() { in_error = false; }
	} clear;
	std::memcpy(exit_message, text, sizeof text);
	print_exit_message();
	if (exit_func)
		exit_func(1);
	std::exit(1);
}

bool error_in_progress()
{
	return in_error;
}

void error_set_exiting()
{
	exiting = true;
}

void set_error_exit(error_exit_func func)
{
	exit_func = func;
}

static int set_exit_message_v(const char *who, const char *fmt, va_list ap)
{
	char buf[MAX_MSG_LEN * 4];
	va_list copy;
	va_copy(copy, ap);
	int len = std::vsnprintf(buf, sizeof buf, fmt, copy);
	va_end(copy);
	if (len < 0)
		len = 0;
	if (static_cast<std::size_t>(len) > MAX_MSG_LEN)
		Error("Message too long in %s (len=%d, max=%d)", who, len, static_cast<int>(MAX_MSG_LEN));
	// A text of exactly MAX_MSG_LEN characters passes the check but keeps only what fits.
	std::size_t keep = std::min(static_cast<std::size_t>(len), MAX_MSG_LEN - 1);
	std::memcpy(exit_message, buf, keep);
	exit_message[keep] = 0;
	return len;
}

int set_exit_message(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int len = set_exit_message_v("set_exit_message", fmt, ap);
	va_end(ap);
	return len;
}

int error_init(error_print_func func, const char *fmt, ...)
{
	ErrorPrintFunc = func;
	if (fmt) {
		va_list ap;
		va_start(ap, fmt);
		set_exit_message_v("error_init", fmt, ap);
		va_end(ap);
	}
	return 0;
}

void Warning(const char *fmt, ...)
{
	if (!warn_func)
		return;
	va_list ap;
	va_start(ap, fmt);
	build_message(warn_message, "Warning: ", fmt, ap);
	va_end(ap);
	warn_func(warn_message);
}

void set_warn_func(error_print_func func)
{
	warn_func = func;
}

void clear_warn_func()
{
	warn_func = warn_printf;
}

void warn_printf(const char *text)
{
	con_printf(CON_URGENT, "%s\n", text);
}

void _Assert(int condition, const char *expr, const char *file, int line)
{
	if (!condition)
		Error("Assertion failed: %s, file %s, line %d", expr, file, line);
}
