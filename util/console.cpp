/*
 * Filters each message by level, formats it once and sends the same stripped text to the buffer,
 * standard output and the log file. con_init must follow the parsing of the options, which choose
 * how the file is opened. While the file pointer is null, only the file's part is skipped. Closing
 * nulls it, so the exit handler does nothing after an explicit close.
 */
#include "util/console.h"

#include <physfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "util/args.h"
#include "util/physfsx.h"

console_buffer con_buffer[CON_LINES_MAX];

static PHYSFS_File *gamelog_fp = nullptr;

bool con_log_open()
{
	return gamelog_fp != nullptr;
}

// Font control bytes: 1 and 2 carry a colour byte after them, 3 is underline on its own.
static void con_strip_controls(char *text)
{
	char *out = text;
	for (char *in = text; *in; ++in) {
		if (*in == 1 || *in == 2) {
			// A control byte may end the text; stepping past its missing colour byte would run
			// over the terminator.
			if (!*++in)
				break;
			continue;
		}
		if (*in == 3)
			continue;
		*out++ = *in;
	}
	*out = 0;
}

static void con_add_buffer_line(int level, const char *text)
{
	// Drops the oldest entry; source and target overlap, hence memmove.
	std::memmove(&con_buffer[0], &con_buffer[1], sizeof(con_buffer[0]) * (CON_LINES_MAX - 1));
	console_buffer &last = con_buffer[CON_LINES_MAX - 1];
	std::snprintf(last.line, sizeof last.line, "%s", text);
	std::size_t len = std::strlen(last.line);
	if (len && last.line[len - 1] == '\n')
		last.line[len - 1] = 0;
	last.level = level;
}

void con_printf(int level, const char *fmt, ...)
{
	// At verbosity 0, CON_URGENT (-2) passes and CON_VERBOSE (1) does not.
	if (level > GameArg.DbgVerbosity)
		return;

	char buffer[CON_LINE_LENGTH] = {};
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(buffer, sizeof buffer, fmt, ap);
	va_end(ap);

	con_strip_controls(buffer);
	con_add_buffer_line(level, buffer);

	std::fputs(buffer, stdout);

	if (gamelog_fp) {
		std::time_t t = std::time(nullptr);
		std::tm lt{};
		localtime_r(&t, &lt);
		char stamp[16];
		int n = std::snprintf(stamp, sizeof stamp, "%02i:%02i:%02i ", lt.tm_hour, lt.tm_min, lt.tm_sec);
		PHYSFS_writeBytes(gamelog_fp, stamp, n);
		std::size_t len = std::strlen(buffer);
		if (len && buffer[len - 1] == '\n') {
			PHYSFS_writeBytes(gamelog_fp, buffer, len - 1);
			PHYSFS_writeBytes(gamelog_fp, "\r\n", 2);
		} else {
			PHYSFS_writeBytes(gamelog_fp, buffer, len);
		}
	}
}

void con_flush()
{
	if (gamelog_fp)
		PHYSFS_flush(gamelog_fp);
}

void con_close()
{
	if (gamelog_fp)
		PHYSFS_close(gamelog_fp);
	gamelog_fp = nullptr;
}

static void con_close_at_exit()
{
	con_close();
}

void con_init()
{
	std::memset(con_buffer, 0, sizeof con_buffer);
	// PhysicsFS files are unbuffered unless asked otherwise, so here a crash does not lose lines
	// still waiting in a buffer.
	if (GameArg.DbgSafeLog)
		gamelog_fp = PHYSFS_openWrite("gamelog.txt");
	else
		gamelog_fp = PHYSFSX_openWriteBuffered("gamelog.txt");
	std::atexit(con_close_at_exit);
}
