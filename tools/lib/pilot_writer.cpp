/*
 * Writes pilot files in the layout of a given version, and makes sample values and sample texts
 * for options and netgame profiles. pilot_version tells write_pilot_file which fields exist; the
 * writer emits them in a fixed order and notes the offset and size of each multi-byte number.
 * swap_pilot_file uses those notes to give the same file in the other byte order, so a number
 * added without a note would stay unswapped.
 */
#include "pilot_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

pilot_version_traits pilot_version(int version)
{
	if (version < 17)
		throw std::invalid_argument("pilot files before version 17 have no layout here");
	// Holds for version 24 and all later ones. The values are positional here and in the cases
	// below, so they depend on the field order of pilot_version_traits.
	pilot_version_traits t{version, true, 120, true, true, true, true, true};
	switch (version) {
	case 17: t = {17, false, 60, false, false, false, false, false}; break;
	case 18: t = {18, false, 60, false, false, false, true, false}; break;
	case 19: t = {19, true, 60, false, false, false, true, false}; break;
	case 20: t = {20, true, 120, false, false, false, true, false}; break;
	case 21: t = {21, true, 120, true, false, false, true, false}; break;
	case 22: t = {22, true, 120, true, true, false, true, false}; break;
	case 23: t = {23, true, 120, true, true, true, true, false}; break;
	default: break;
	}
	return t;
}

int32_t pilot_lifetime_checksum(int32_t kills, int32_t killed)
{
	// Unsigned arithmetic, so overflow wraps. Each step can be undone, so a change to just one of
	// the two counts always changes the result.
	uint32_t h = 0x5ca1ab1eu;
	h ^= static_cast<uint32_t>(kills) * 0x9e3779b1u;
	h = h << 13 | h >> 19;
	h ^= static_cast<uint32_t>(killed) * 0x85ebca77u;
	h *= 0xc2b2ae3du;
	h ^= h >> 16;
	return static_cast<int32_t>(h);
}

pilot_values sample_pilot()
{
	pilot_values v;
	v.difficulty = 3;
	v.auto_level = 0;
	v.reticle_shown = 1;
	v.cockpit = 2;
	v.missile_view = 0;
	v.headlight = 0;
	v.guided_main_view = 1;
	// An empty name, a short one, and one of 8 characters, the most that the 9-byte field holds
	// with its closing zero.
	v.highest = {{"", 7}, {"exile", 3}, {"longname", 12}};
	v.macros = {"first macro", "second, longer macro text", "3", "the fourth and last one"};
	for (int i = 0; i < 60; ++i) {
		v.keys[0][i] = static_cast<uint8_t>((i * 7 + 1) % 250);
		// Joystick and mouse rows hold invert flags and mouse axes among their buttons: 0 and 1
		// are right for every kind.
		v.keys[1][i] = static_cast<uint8_t>((i * 5 + 1) % 3 == 0);
		v.keys[2][i] = static_cast<uint8_t>(i % 2);
	}
	v.control_type = 3;
	v.second_control_type = 1;
	// Both lists hold 0 to 9 and 255 once each, in different orders, so an exchange of the two
	// shows.
	v.primary = {0, 1, 2, 255, 3, 4, 5, 6, 7, 8, 9};
	v.secondary = {5, 4, 3, 2, 1, 0, 255, 9, 8, 7, 6};
	v.view_left = 2;
	v.view_right = 4;
	v.kills = 1234;
	v.killed = 567;
	v.guidebot = "ROVER";
	return v;
}

pilot_file write_pilot_file(const pilot_values &v, int version)
{
	const pilot_version_traits t = pilot_version(version);
	pilot_file f;
	std::string &b = f.bytes;
	auto number16 = [&](int x) {
		// The offset must be noted before the bytes are added. For version 24 the first two notes
		// are {4, 2} for the version and {19, 2} for the count.
		f.numbers.push_back({b.size(), 2});
		put_le16(b, static_cast<uint32_t>(x));
	};
	auto number32 = [&](int32_t x) {
		f.numbers.push_back({b.size(), 4});
		put_le32(b, static_cast<uint32_t>(x));
	};
	auto byte = [&](int x) { b += static_cast<char>(x & 0xff); };
	auto text = [&](const std::string &s, std::size_t size) {
		// Keeps room for at least one zero: a macro longer than 34 characters is cut.
		std::string field = s.substr(0, size - 1);
		field.resize(size, '\0');
		b += field;
	};
	b += "RLPQ";
	number16(version);
	b.append(4, '\0');
	for (int x : {v.difficulty, v.auto_level, v.reticle_shown, v.cockpit, 0, v.missile_view, v.headlight,
	              v.guided_main_view})
		byte(x);
	if (t.reserved_after_guided)
		byte(0);
	// An override changes the count alone; all the entries are still written.
	number16(v.count_override ? *v.count_override : static_cast<int>(v.highest.size()));
	for (const auto &[name, level] : v.highest) {
		text(name, 9);
		byte(level);
	}
	for (const std::string &m : v.macros)
		text(m, 35);
	b.append(reinterpret_cast<const char *>(v.keys[0].data()), 60);
	b.append(reinterpret_cast<const char *>(v.keys[1].data()), 60);
	// The filler is the character '0', byte 0x30, not a zero byte.
	b.append(180, '0');
	b.append(reinterpret_cast<const char *>(v.keys[2].data()), 60);
	b.append(static_cast<std::size_t>(t.second_filler), '0');
	byte(v.control_type);
	if (t.second_control_type)
		byte(v.second_control_type);
	byte(8);
	for (int i = 0; i < 11; ++i) {
		byte(v.primary[i]);
		byte(v.secondary[i]);
	}
	number32(v.view_left);
	number32(v.view_right);
	if (t.lifetime_counts) {
		number32(v.kills);
		number32(v.killed);
	}
	if (t.integrity)
		number32(v.own_integrity ? v.integrity : pilot_lifetime_checksum(v.kills, v.killed));
	if (t.guidebot_name) {
		// Unlike the fixed fields above, this name takes its own length plus a zero, so whatever
		// follows moves with it.
		b += v.guidebot;
		b += '\0';
	}
	if (t.joystick_name) {
		b += v.joystick;
		b += '\0';
	}
	return f;
}

std::string swap_pilot_file(const pilot_file &f)
{
	std::string out = f.bytes;
	// Text and single bytes have no notes and stay as they are; version 24 goes from 18 00 to 00
	// 18.
	for (const auto &[offset, size] : f.numbers)
		std::reverse(out.begin() + static_cast<std::ptrdiff_t>(offset),
		             out.begin() + static_cast<std::ptrdiff_t>(offset + size));
	return out;
}

} // namespace qtools

namespace qtools {

std::string sample_pilot_options(const std::string &line_end)
{
	std::vector<std::string> lines = {"[Q2K OPTIONS]", "[keyboard]"};
	for (int i = 0; i < 5; ++i)
		lines.push_back("sensitivity" + std::to_string(i) + "=" + std::to_string(i + 3));
	lines.push_back("[end]");
	lines.push_back("[joystick]");
	for (int i = 0; i < 6; ++i)
		lines.push_back("sensitivity" + std::to_string(i) + "=" + std::to_string(i + 1));
	for (int i = 0; i < 6; ++i)
		lines.push_back("deadzone" + std::to_string(i) + "=" + std::to_string(i));
	lines.insert(lines.end(), {"[end]", "[mouse]", "flightsim=1"});
	for (int i = 0; i < 6; ++i)
		lines.push_back("sensitivity" + std::to_string(i) + "=" + std::to_string(16 - i));
	lines.insert(lines.end(), {"fsdead=3", "fsindi=0", "[end]", "[weapon keys v2]"});
	for (int w = 1; w <= 10; ++w) {
		char line[40];
		// w = 10 is written as key 0, so the last of these lines is 0=0xb,0xa,0x2a.
		std::snprintf(line, sizeof line, "%d=0x%x,0x%x,0x%x", w % 10, w + 1, w, w + 0x20);
		lines.push_back(line);
	}
	// The final two [end] lines close the version section and the outer one opened by the very
	// first line.
	lines.insert(lines.end(), {"[end]", "[cockpit]", "hud=1", "rettype=4", "retrgba=2,4,6,8", "retsize=2", "[end]",
	                           "[toggles]", "escorthotkeys=0", "persistentdebris=1", "prshot=1", "noredundancy=1",
	                           "multimessages=1", "norankings=1", "automapfreeflight=1", "nofireautoselect=1", "[end]",
	                           "[graphics]", "alphaeffects=1", "dynlightcolor=1", "[end]", "[plx version]",
	                           "plx version=0.0.3", "[end]", "[end]"});
	std::string out;
	for (const std::string &l : lines)
		out += l + line_end;
	return out;
}

// Plain key=value lines without sections; the line end is a newline, not a choice as in
// sample_pilot_options.
std::string sample_netgame_profile()
{
	return "game_name=Sample game\ngamemode=4\nRefusePlayers=1\ndifficulty=3\ngame_flags=5\nAllowedItems=65535\n"
	       "Allow_marker_view=1\nAlwaysLighting=0\nShowEnemyNames=1\nBrightPlayers=1\nInvulAppear=4\nKillGoal=10\n"
	       "PlayTimeAllowed=600\ncontrol_invul_time=30\nPacketsPerSec=12\nShortPackets=1\nNoFriendlyFire=0\nTracker=1\n"
	       "ngp version=0.0.3\n";
}

} // namespace qtools
