/*
 * Builds the names of a pilot's files and parses their decimal numbers, keeping nothing between
 * calls.
 */
#include "front/pilot_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "util/args.h"
#include "util/physfsx.h"
#include "world/player.h"

bool pilot_file_name(char *out, std::size_t size, const char *ext)
{
	const char *callsign = Players[Player_num].callsign;
	char name[CALLSIGN_LEN + 1];
	std::snprintf(name, sizeof name, "%.8s", callsign);
	// Checked before it joins a path; on failure out becomes an empty string.
	if (!PHYSFSX_isPlainName(name)) {
		if (size)
			out[0] = 0;
		return false;
	}
	const int n = std::snprintf(out, size, "%s%s%s", GameArg.SysPlayersDir ? "Players/" : "", name, ext);
	return n >= 0 && static_cast<std::size_t>(n) < size;
}

std::string pilot_file_with_ending(const char *name, const char *ending)
{
	std::string s = name;
	// "bob.plr" with ".pl$" gives "bob.pl$"; a name under four characters keeps all of it.
	if (s.size() >= 4)
		s.resize(s.size() - 4);
	return s + ending;
}

long pilot_file_decimal(const char *text)
{
	const long v = std::strtol(text, nullptr, 10);
	return std::clamp<long>(v, INT32_MIN, INT32_MAX);
}
