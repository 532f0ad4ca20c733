/*
 * Saves and loads the pilot's options as text, with PlayerCfg as the shared state. One table,
 * built by plx_sections(), drives both directions, so a key added there is written and read alike.
 * The writer walks the table in order into a temporary file and renames that over the old one. The
 * reader takes the whole file into memory, matches each section heading and lets
 * read_plx_section() consume the lines up to its end mark. A refused or absent value leaves
 * PlayerCfg as it was, so defaults must be set before reading.
 */
#include "front/pilot_options.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "front/pilot_files.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/controls.h"
#include "world/player_config.h"

namespace {

// The sections and keys, in the order the writer puts them.
enum class plx_kind { s32, u8, rgba, weapon_keys, version };

// The kind must match the real type behind field(), because the void pointer is cast by it alone:
// s32 on a one-byte setting would write four bytes over it and its neighbours.
struct plx_key {
	const char *name;   // as written; the reader compares it in upper case
	plx_kind kind;
	// Null for weapon_keys and version, so those kinds must be handled before anything calls it.
	void *(*field)();
	// For rgba the range applies to each of the four components.
	int lo, hi;         // the range a read value must lie in
	const char *format; // "%d" or "%i", as the writer writes it
};

struct plx_section {
	const char *line;   // "[keyboard]"
	// Searched for anywhere in the line, so no section's word may occur in another section's
	// heading.
	const char *word;   // what the upper-cased line must contain
	std::vector<plx_key> keys;
};

// The lambda captures nothing, which lets it convert to the plain function pointer that plx_key
// holds.
#define PLX_FIELD(expr) [] { return static_cast<void *>(&PlayerCfg.expr); }

const std::vector<plx_section> &plx_sections()
{
	// Built on the first call and shared by every later one.
	static const std::vector<plx_section> sections = [] {
		std::vector<plx_section> s;
		plx_section kb{"[keyboard]", "KEYBOARD", {}};
		static const char *const sens[6] = {"sensitivity0", "sensitivity1", "sensitivity2",
		                                    "sensitivity3", "sensitivity4", "sensitivity5"};
		static const char *const dead[6] = {"deadzone0", "deadzone1", "deadzone2", "deadzone3", "deadzone4", "deadzone5"};
		// One accessor is spelled out per element, since a lambda that captured the loop index
		// would not convert to a function pointer.
		static void *(*const kbf[5])() = {PLX_FIELD(KeyboardSensitivity[0]), PLX_FIELD(KeyboardSensitivity[1]),
		                                   PLX_FIELD(KeyboardSensitivity[2]), PLX_FIELD(KeyboardSensitivity[3]),
		                                   PLX_FIELD(KeyboardSensitivity[4])};
		// Five entries, although the name table has six: the keyboard has no sixth sensitivity
		// here.
		for (int i = 0; i < 5; ++i)
			kb.keys.push_back({sens[i], plx_kind::s32, kbf[i], 0, 16, "%d"});
		s.push_back(kb);
		plx_section joy{"[joystick]", "JOYSTICK", {}};
		static void *(*const js[6])() = {PLX_FIELD(JoystickSensitivity[0]), PLX_FIELD(JoystickSensitivity[1]),
		                                  PLX_FIELD(JoystickSensitivity[2]), PLX_FIELD(JoystickSensitivity[3]),
		                                  PLX_FIELD(JoystickSensitivity[4]), PLX_FIELD(JoystickSensitivity[5])};
		static void *(*const jd[6])() = {PLX_FIELD(JoystickDeadzone[0]), PLX_FIELD(JoystickDeadzone[1]),
		                                  PLX_FIELD(JoystickDeadzone[2]), PLX_FIELD(JoystickDeadzone[3]),
		                                  PLX_FIELD(JoystickDeadzone[4]), PLX_FIELD(JoystickDeadzone[5])};
		for (int i = 0; i < 6; ++i)
			joy.keys.push_back({sens[i], plx_kind::s32, js[i], 0, 16, "%d"});
		for (int i = 0; i < 6; ++i)
			joy.keys.push_back({dead[i], plx_kind::s32, jd[i], 0, 16, "%d"});
		s.push_back(joy);
		plx_section mouse{"[mouse]", "MOUSE", {}};
		mouse.keys.push_back({"flightsim", plx_kind::u8, PLX_FIELD(MouseFlightSim), 0, 1, "%d"});
		static void *(*const ms[6])() = {PLX_FIELD(MouseSensitivity[0]), PLX_FIELD(MouseSensitivity[1]),
		                                  PLX_FIELD(MouseSensitivity[2]), PLX_FIELD(MouseSensitivity[3]),
		                                  PLX_FIELD(MouseSensitivity[4]), PLX_FIELD(MouseSensitivity[5])};
		for (int i = 0; i < 6; ++i)
			mouse.keys.push_back({sens[i], plx_kind::s32, ms[i], 0, 16, "%d"});
		mouse.keys.push_back({"fsdead", plx_kind::s32, PLX_FIELD(MouseFlightSimDeadzone), 0, 16, "%d"});
		mouse.keys.push_back({"fsindi", plx_kind::s32, PLX_FIELD(MouseFlightSimIndicator), 0, 1, "%d"});
		s.push_back(mouse);
		// This section and the version section hold a single entry whose kind accepts whatever key
		// a line has.
		s.push_back({"[weapon keys v2]", "WEAPON KEYS V2", {{"", plx_kind::weapon_keys, nullptr, 0, 0, ""}}});
		s.push_back({"[cockpit]",
		             "COCKPIT",
		             {{"hud", plx_kind::s32, PLX_FIELD(HudStyle), 0, 2, "%i"},
		              {"rettype", plx_kind::u8, PLX_FIELD(ReticleType), 0, 8, "%i"},
		              {"retrgba", plx_kind::rgba, PLX_FIELD(ReticleRGBA), 0, 32, "%i"},
		              {"retsize", plx_kind::s32, PLX_FIELD(ReticleSize), 0, 4, "%i"}}});
		s.push_back({"[toggles]",
		             "TOGGLES",
		             {{"escorthotkeys", plx_kind::s32, PLX_FIELD(EscortHotKeys), 0, 1, "%i"},
		              {"persistentdebris", plx_kind::s32, PLX_FIELD(PersistentDebris), 0, 1, "%i"},
		              {"prshot", plx_kind::s32, PLX_FIELD(PrShot), 0, 1, "%i"},
		              {"noredundancy", plx_kind::u8, PLX_FIELD(NoRedundancy), 0, 1, "%i"},
		              {"multimessages", plx_kind::u8, PLX_FIELD(MultiMessages), 0, 1, "%i"},
		              {"norankings", plx_kind::u8, PLX_FIELD(NoRankings), 0, 1, "%i"},
		              {"automapfreeflight", plx_kind::u8, PLX_FIELD(AutomapFreeFlight), 0, 1, "%i"},
		              {"nofireautoselect", plx_kind::u8, PLX_FIELD(NoFireAutoselect), 0, 1, "%i"}}});
		s.push_back({"[graphics]",
		             "GRAPHICS",
		             {{"alphaeffects", plx_kind::s32, PLX_FIELD(AlphaEffects), 0, 1, "%i"},
		              {"dynlightcolor", plx_kind::s32, PLX_FIELD(DynLightColor), 0, 1, "%i"}}});
		s.push_back({"[plx version]", "PLX VERSION", {{"plx version", plx_kind::version, nullptr, 0, 0, ""}}});
		return s;
	}();
	return sections;
}

#undef PLX_FIELD

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string s)
{
	for (char &c : s)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return s;
}

bool contains(const std::string &s, const char *what)
{
	return s.find(what) != std::string::npos;
}

// Lines of at most 49 characters, ending at "\n", "\r\n", a lone "\r" or the end of the file.
struct line_reader {
	std::vector<uint8_t> bytes;
	std::size_t pos = 0;
	bool eof() const { return pos >= bytes.size(); }
	std::string next()
	{
		std::string line;
		// A longer line comes out in pieces: 60 characters give 49, then 11. A line of exactly 49
		// leaves its line end behind, and the next call returns an empty string for it.
		while (pos < bytes.size() && line.size() < 49) {
			const char c = static_cast<char>(bytes[pos++]);
			if (c == '\n')
				return line;
			if (c == '\r') {
				if (pos < bytes.size() && bytes[pos] == '\n')
					++pos;
				return line;
			}
			line += c;
		}
		return line;
	}
};

void apply_plx_number(const plx_key &k, const std::string &key, const std::string &value)
{
	// Text without digits counts as 0, which lies in the range of every numeric key, so
	// "sensitivity0=" stores 0 while "sensitivity0=17" is refused and the old value stays.
	const long v = pilot_file_decimal(value.c_str());
	if (v < k.lo || v > k.hi) {
		con_printf(CON_URGENT, "Pilot options: %s=%ld is outside %d to %d: kept at %d\n", key.c_str(), v, k.lo, k.hi,
		           k.kind == plx_kind::u8 ? *static_cast<uint8_t *>(k.field()) : *static_cast<int32_t *>(k.field()));
		return;
	}
	if (k.kind == plx_kind::u8)
		*static_cast<uint8_t *>(k.field()) = static_cast<uint8_t>(v);
	else
		*static_cast<int32_t *>(k.field()) = static_cast<int32_t>(v);
}

void apply_rgba(const plx_key &k, const std::string &value)
{
	int32_t *rgba = static_cast<int32_t *>(k.field());
	int v[4];
	const int got = std::sscanf(value.c_str(), "%i,%i,%i,%i", &v[0], &v[1], &v[2], &v[3]);
	// An empty value makes sscanf return a negative number, and the loop does not run. Components
	// are judged singly: "0,40,5,0" sets the first, third and fourth and keeps the second.
	for (int i = 0; i < got && i < 4; ++i) {
		if (v[i] < k.lo || v[i] > k.hi)
			con_printf(CON_URGENT, "Pilot options: reticle colour %d is outside %d to %d: kept at %d\n", v[i], k.lo, k.hi,
			           static_cast<int>(rgba[i]));
		else
			rgba[i] = v[i];
	}
}

void apply_weapon_keys(const std::string &key, const std::string &value)
{
	long w = pilot_file_decimal(key.c_str());
	// The writer puts weapon ten under the key 0, as w % 10, and this turns it back.
	if (w == 0)
		w = 10;
	if (w < 1 || w > 10) {
		con_printf(CON_URGENT, "Pilot options: weapon key %s is not 1 to 10: ignored\n", key.c_str());
		return;
	}
	// Parts the text does not give stay 0: "3=0x2" stores 2, 0, 0 in bytes 6 to 8 of the table.
	unsigned v[3] = {0, 0, 0};
	std::sscanf(value.c_str(), "0x%x,0x%x,0x%x", &v[0], &v[1], &v[2]);
	for (int d = 0; d < 3; ++d)
		PlayerCfg.KeySettingsQ2K[3 * (w - 1) + d] = static_cast<uint8_t>(v[d]);
}

// Starts on the line after the heading and consumes the end line too, so the caller's next line is
// a new heading.
void read_plx_section(line_reader &in, const plx_section &section)
{
	int version[3] = {0, 0, 0};
	for (;;) {
		const std::string line = in.next();
		const std::size_t eq = line.find('=');
		const std::string key = upper(line.substr(0, eq));
		const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
		// Tested before the keys, so an end line is never taken for a weapon key or a version.
		if (contains(key, "END") || in.eof())
			break;
		for (const plx_key &k : section.keys) {
			// Both special kinds come before the name comparison, as their entries match no
			// particular name.
			if (k.kind == plx_kind::weapon_keys) {
				apply_weapon_keys(key, value);
				break;
			}
			if (k.kind == plx_kind::version) {
				// Cleared for each version line, so a partly readable one keeps no number from an
				// earlier line.
				version[0] = version[1] = version[2] = 0;
				std::sscanf(value.c_str(), "%i.%i.%i", &version[0], &version[1], &version[2]);
				break;
			}
			if (key != upper(k.name))
				continue;
			if (k.kind == plx_kind::rgba)
				apply_rgba(k, value);
			else
				apply_plx_number(k, key, value);
			break;
		}
	}
	// Files of that version bound the wheel to two mouse controls that are no longer its own.
	if (section.keys.front().kind == plx_kind::version && version[0] == 0 && version[1] == 56 && version[2] == 0) {
		// The bindings come from the pilot file, which read_player_file() loads before it calls
		// this reader; in the other order they would overwrite this.
		PlayerCfg.KeySettings[2][28] = KC_UNBOUND;
		PlayerCfg.KeySettings[2][29] = KC_UNBOUND;
	}
}

int last_error_number()
{
	// Falls back to EIO so that a failed read is not reported as 0, which means success.
	return errno ? errno : EIO;
}

} // namespace

int write_player_q2k(const char *path)
{
	const std::string temp = pilot_file_with_ending(path, ".pl$");
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(temp.c_str());
	// The folder may not exist yet; it is made and the open tried once more.
	if (!f && GameArg.SysPlayersDir) {
		PHYSFS_mkdir("Players/");
		f = PHYSFSX_openWriteBuffered(temp.c_str());
	}
	if (!f)
		return last_error_number();
	// Results are gathered with &= and not &&, so a failure does not stop the later steps and the
	// file still gets closed.
	bool ok = PHYSFSX_printf(f, "[Q2K OPTIONS]\n") >= 0;
	for (const plx_section &s : plx_sections()) {
		ok &= PHYSFSX_printf(f, "%s\n", s.line) >= 0;
		for (const plx_key &k : s.keys) {
			switch (k.kind) {
			case plx_kind::s32:
				ok &= PHYSFSX_printf(f, "%s=%d\n", k.name, static_cast<int>(*static_cast<int32_t *>(k.field()))) >= 0;
				break;
			case plx_kind::u8:
				ok &= PHYSFSX_printf(f, "%s=%d\n", k.name, *static_cast<uint8_t *>(k.field())) >= 0;
				break;
			case plx_kind::rgba: {
				const int32_t *c = static_cast<int32_t *>(k.field());
				ok &= PHYSFSX_printf(f, "%s=%i,%i,%i,%i\n", k.name, static_cast<int>(c[0]), static_cast<int>(c[1]),
				                     static_cast<int>(c[2]), static_cast<int>(c[3])) >= 0;
				break;
			}
			case plx_kind::weapon_keys:
				for (int w = 1; w <= 10; ++w) {
					const uint8_t *b = PlayerCfg.KeySettingsQ2K + 3 * (w - 1);
					ok &= PHYSFSX_printf(f, "%d=0x%x,0x%x,0x%x\n", w % 10, b[0], b[1], b[2]) >= 0;
				}
				break;
			case plx_kind::version:
				ok &= PHYSFSX_printf(f, "plx version=0.0.3\n") >= 0;
				break;
			}
		}
		ok &= PHYSFSX_printf(f, "[end]\n") >= 0;
	}
	// A second end line after the last section's own: met outside a section, it stops
	// read_player_q2k().
	ok &= PHYSFSX_printf(f, "[end]\n") >= 0;
	// Closed before the rename, and a failure here counts as a failed write.
	ok &= PHYSFSX_closeWritten(f, temp.c_str()) != 0;
	// A half-written file never replaces the old one.
	if (!ok) {
		con_printf(CON_URGENT, "Pilot options: cannot write %s: %s\n", temp.c_str(), PHYSFSX_lastError());
		PHYSFS_delete(temp.c_str());
		return 0;
	}
	return PHYSFSX_rename(temp.c_str(), path);
}

int read_player_q2k(const char *path)
{
	line_reader in;
	{
		// The inner scope closes the file before parsing starts.
		PHYSFSX_file f(PHYSFSX_openReadBuffered(path));
		if (!f)
			return last_error_number();
		in.bytes = PHYSFSX_readUpTo(f.get(), MAX_PILOT_FILE);
	}
	if (in.bytes.empty())
		return last_error_number();
	const std::vector<plx_section> &sections = plx_sections();
	while (!in.eof()) {
		const std::string line = in.next();
		const std::string word = upper(line.substr(0, line.find(':')));
		// Stays null for a heading the table lacks, such as "[weapon keys]" without "v2". That
		// section is skipped through its own end line, which would otherwise count as the end of
		// the file. "[Q2K OPTIONS]" is exempt because it has no end line of its own: skipping from
		// there would swallow the keyboard section.
		const plx_section *found = nullptr;
		for (const plx_section &s : sections)
			if (contains(word, s.word)) {
				found = &s;
				break;
			}
		if (found)
			read_plx_section(in, *found);
		else if (contains(word, "END") || in.eof())
			break;
		else if (!word.empty() && word[0] == '[' && !contains(word, "Q2K OPTIONS"))
			while (!in.eof() && !contains(upper(in.next()), "END")) {
			}
	}
	return 0;
}
