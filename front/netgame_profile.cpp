/*
 * Saves and restores a host's network game settings as text lines in a per-pilot file. One table
 * maps each key to a field's byte offset, width and permitted range, and both directions walk it,
 * so a numeric setting is added by adding a row. Reading loads the bytes, cuts them into lines and
 * applies each recognised line at once to the caller's record; fields without a line keep what
 * they held.
 */
#include "front/netgame_profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/weapon_info.h"
#include "front/pilot_files.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/netgame.h"

namespace {

enum class ngp_kind { text, u8, s16, s32, u32 };

// The kind must match the field's real type, because values are read and written through a raw
// offset; a wider kind would touch the neighbouring field.
struct ngp_key {
	const char *name;
	ngp_kind kind;
	std::size_t offset;
	int lo, hi;  // the range of a read value; lo > hi for any
};

#define NGP(name, kind) {#name, ngp_kind::kind, offsetof(netgame_info, name), 1, 0}
#define NGP_RANGE(name, kind, lo, hi) {#name, ngp_kind::kind, offsetof(netgame_info, name), lo, hi}
// Order matters only for the written file, since the reader searches by name. Keys are the field
// names themselves, so renaming a field makes older files' lines for it go unrecognised.
const ngp_key ngp_keys[] = {
	NGP(game_name, text),
	NGP_RANGE(gamemode, u8, 0, 7),
	NGP(RefusePlayers, u8),
	NGP_RANGE(difficulty, u8, 0, NDL - 1),
	NGP(game_flags, u8),
	NGP(AllowedItems, u32),
	NGP(Allow_marker_view, s16),
	NGP(AlwaysLighting, s16),
	NGP(ShowEnemyNames, s16),
	NGP(BrightPlayers, u8),
	NGP(InvulAppear, s16),
	NGP(KillGoal, s32),
	NGP(PlayTimeAllowed, s32),
	NGP(control_invul_time, s32),
	NGP_RANGE(PacketsPerSec, s16, 2, 20),
	NGP(ShortPackets, u8),
	NGP(NoFriendlyFire, u8),
	NGP(Tracker, u8),
};
#undef NGP
#undef NGP_RANGE

// The reader's line buffer: 48 characters, the line feed and the terminator.
constexpr std::size_t NGP_LINE = 50;

long ngp_value(const netgame_info &ng, const ngp_key &k)
{
	const char *p = reinterpret_cast<const char *>(&ng) + k.offset;
	switch (k.kind) {
	case ngp_kind::u8: return *reinterpret_cast<const uint8_t *>(p);
	case ngp_kind::s16: return *reinterpret_cast<const int16_t *>(p);
	case ngp_kind::s32: return *reinterpret_cast<const int32_t *>(p);
	case ngp_kind::u32: return static_cast<long>(*reinterpret_cast<const uint32_t *>(p));
	case ngp_kind::text: break;
	}
	return 0;
}

void set_ngp_value(netgame_info &ng, const ngp_key &k, long v)
{
	char *p = reinterpret_cast<char *>(&ng) + k.offset;
	switch (k.kind) {
	case ngp_kind::u8: *reinterpret_cast<uint8_t *>(p) = static_cast<uint8_t>(v); break;
	case ngp_kind::s16: *reinterpret_cast<int16_t *>(p) = static_cast<int16_t>(v); break;
	case ngp_kind::s32: *reinterpret_cast<int32_t *>(p) = static_cast<int32_t>(v); break;
	// Negative input wraps into the unsigned range: -1 is stored as 4294967295.
	case ngp_kind::u32: *reinterpret_cast<uint32_t *>(p) = static_cast<uint32_t>(static_cast<int64_t>(v)); break;
	case ngp_kind::text: break;
	}
}

} // namespace

void read_netgame_profile(netgame_info *netgame)
{
	char name[PATH_MAX_Q];
	if (!pilot_file_name(name, sizeof name, ".ngp") || !PHYSFSX_exists(name, 0))
		return;
	std::vector<uint8_t> bytes;
	{
		// The inner block limits the file wrapper's life to the read; parsing works on the copied
		// bytes alone.
		PHYSFSX_file f(PHYSFSX_openReadBuffered(name));
		if (!f)
			return;
		bytes = PHYSFSX_readUpTo(f.get(), MAX_PILOT_FILE);
	}
	std::size_t pos = 0;
	while (pos < bytes.size()) {
		// A line longer than the buffer keeps its first 48 characters; the rest up to its line
		// feed goes, so that it cannot pass for a line of its own.
		std::string line;
		bool cut = false;
		while (pos < bytes.size()) {
			const char c = static_cast<char>(bytes[pos++]);
			if (c == '\n')
				break;
			// The limit covers the key as well: after "game_name=" takes 10 characters, 38 are
			// left for the name.
			if (line.size() < NGP_LINE - 2)
				line += c;
			else
				cut = true;
		}
		if (cut)
			con_printf(CON_VERBOSE, "Netgame profile: a line longer than %d characters cut\n", static_cast<int>(NGP_LINE - 2));
		std::size_t p = line.find_first_not_of(" \t\r\v\f");
		if (p == std::string::npos)
			continue;
		line.erase(0, p);
		// The key is the first token between "=", the value the second.
		p = line.find_first_not_of('=');
		if (p == std::string::npos)
			continue;
		// Runs of "=" count as one separator and a third token is dropped: "==difficulty=3=x"
		// gives the key "difficulty" and the value "3". A line without "=" after its key gives an
		// empty value.
		std::size_t e = line.find('=', p);
		const std::string key = line.substr(p, e == std::string::npos ? std::string::npos : e - p);
		std::string value;
		if (e != std::string::npos) {
			p = line.find_first_not_of('=', e);
			if (p != std::string::npos)
				value = line.substr(p, line.find('=', p) == std::string::npos ? std::string::npos : line.find('=', p) - p);
		}
		// An unknown key matches no row and is skipped silently. Lines apply in file order, so a
		// later accepted duplicate replaces an earlier one.
		for (const ngp_key &k : ngp_keys) {
			if (key != k.name)
				continue;
			if (k.kind == ngp_kind::text) {
				// This branch writes game_name directly and ignores the row's offset, so a second
				// text key would need code of its own.
				std::memset(netgame->game_name, 0, sizeof netgame->game_name);
				std::snprintf(netgame->game_name, sizeof netgame->game_name, "%s", value.c_str());
			} else {
				// The one unsigned 32-bit field takes its whole range.
				const long v = k.kind == ngp_kind::u32
				                   ? std::clamp<long>(std::strtol(value.c_str(), nullptr, 10), INT32_MIN, UINT32_MAX)
				                   : pilot_file_decimal(value.c_str());
				// Rows without a range carry 1 and 0, which switches the test off. With a range,
				// gamemode=9 fails against 0 to 7 and the record keeps its earlier value.
				if (k.lo <= k.hi && (v < k.lo || v > k.hi))
					con_printf(CON_URGENT, "Netgame profile: %s=%ld is outside %d to %d: kept at %ld\n", k.name, v, k.lo,
					           k.hi, ngp_value(*netgame, k));
				else
					set_ngp_value(*netgame, k, v);
			}
			break;
		}
	}
}

void write_netgame_profile(netgame_info *netgame)
{
	char name[PATH_MAX_Q];
	if (!pilot_file_name(name, sizeof name, ".ngp"))
		return;
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(name);
	if (!f)
		return;
	for (const ngp_key &k : ngp_keys) {
		if (k.kind == ngp_kind::text) {
			char text[sizeof netgame->game_name];
			std::snprintf(text, sizeof text, "%s", netgame->game_name);
			PHYSFSX_printf(f, "%s=%s\n", k.name, text);
		} else
			PHYSFSX_printf(f, "%s=%li\n", k.name, ngp_value(*netgame, k));
	}
	// This key is in no table row, so the reader passes over it.
	PHYSFSX_printf(f, "ngp version=%s\n", "0.0.3");
	PHYSFS_close(f);
}
