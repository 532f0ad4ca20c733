#include "util/error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void print_exit_message()
{
	if (exit_message[0]) {
		if (ErrorPrintFunc)
			ErrorPrintFunc(exit_message);
		con_printf(CON_CRITICAL, "\n%s\n", exit_message);
	}
}

void Error(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	build_message(exit_message, "Error: ", fmt, ap);
	va_end(ap);
	print_exit_message();
	if (exit_func)
		exit_func(1);
	std::exit(1);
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
