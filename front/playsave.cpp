#include "front/playsave.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "data/text.h"
#include "data/weapon_info.h"
#include "front/newdemo.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "ui/messagebox.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"
#include "world/netgame.h"

int control_type_dos = 0;
int control_type_win = 0;

static void show_message_box(const char *title, const char *button, const char *text)
{
	nm_messagebox(title, 1, button, "%s", text);
}
void (*pilot_message)(const char *title, const char *button, const char *text) = show_message_box;

static const char *const default_macros[NUM_MESSAGE_MACROS] = {
	"Why can't we all just get along?",
	"Hey, I got a present for ya",
	"I got a hankerin' for a spankerin'",
	"This one's headed for Uranus",
};
static const char DEFAULT_GUIDEBOT_NAME[] = "GUIDE-BOT";

// Clears the whole field, so that nothing of an earlier text stays after the terminator.
template <std::size_t N> static void set_text(char (&field)[N], const char *text)
{
	std::memset(field, 0, N);
	std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

template <class T, std::size_t N> static void fill(T (&field)[N], T value)
{
	std::fill(std::begin(field), std::end(field), value);
}

int new_player_config()
{
	InitWeaponOrdering();

	PlayerCfg.ControlType = 0;
	std::memcpy(PlayerCfg.KeySettings, DefaultKeySettings, sizeof PlayerCfg.KeySettings);
	std::memcpy(PlayerCfg.KeySettingsQ2K, DefaultKeySettingsQ2K, sizeof PlayerCfg.KeySettingsQ2K);
	kc_set_controls();

	PlayerCfg.DifficultyLevel = 1;
	PlayerCfg.AutoLevel = 1;
	std::memset(PlayerCfg.HighestLevels, 0, sizeof PlayerCfg.HighestLevels);
	PlayerCfg.HighestLevels[0].HighestLevel = 1;
	PlayerCfg.HighestLevelCount = 1;
	fill(PlayerCfg.KeyboardSensitivity, 16);
	fill(PlayerCfg.JoystickSensitivity, 8);
	fill(PlayerCfg.JoystickDeadzone, 0);
	PlayerCfg.MouseFlightSim = 0;
	fill(PlayerCfg.MouseSensitivity, 8);
	PlayerCfg.MouseFlightSimDeadzone = 0;
	PlayerCfg.MouseFlightSimIndicator = 1;
	fill(PlayerCfg.CockpitMode, 0);
	fill(PlayerCfg.CockpitWindowView, 0);
	for (int i = 0; i < NUM_MESSAGE_MACROS; ++i)
		set_text(PlayerCfg.MessageMacro[i], default_macros[i]);
	PlayerCfg.LifetimeKills = 0;
	PlayerCfg.LifetimeKilled = 0;
	PlayerCfg.ReticleType = 0;
	PlayerCfg.ReticleRGBA[0] = 0;
	PlayerCfg.ReticleRGBA[1] = 32;
	PlayerCfg.ReticleRGBA[2] = 0;
	PlayerCfg.ReticleRGBA[3] = 0;
	PlayerCfg.ReticleSize = 0;
	PlayerCfg.MissileView = 1;
	PlayerCfg.HeadlightOnPickup = 1;
	PlayerCfg.GuidedMissileMainView = 0;
	set_text(PlayerCfg.GuidebotName, DEFAULT_GUIDEBOT_NAME);
	set_text(PlayerCfg.GuidebotNameChosen, DEFAULT_GUIDEBOT_NAME);
	PlayerCfg.HudStyle = 0;
	PlayerCfg.EscortHotKeys = 1;
	PlayerCfg.PersistentDebris = 0;
	PlayerCfg.PrShot = 0;
	PlayerCfg.NoRedundancy = 0;
	PlayerCfg.MultiMessages = 0;
	PlayerCfg.NoRankings = 0;
	PlayerCfg.AutomapFreeFlight = 0;
	PlayerCfg.NoFireAutoselect = 0;
	PlayerCfg.AlphaEffects = 0;
	PlayerCfg.DynLightColor = 0;
	return 1;
}

namespace {

constexpr int PLAYER_FILE_VERSION = 24;
constexpr int COMPATIBLE_PLAYER_FILE_VERSION = 17;
constexpr uint32_t SAVE_FILE_ID = 0x51504c52;  // "QPLR", its "Q" the most significant byte
constexpr int NUM_COCKPIT_MODES = 5;
constexpr int NUM_WINDOW_VIEWS = 5;            // none, guide-bot, rear view, player, marker
constexpr std::size_t MAX_PILOT_FILE = 1 << 20;  // far above the largest a writer makes

const char *text_or_empty(int n)
{
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

void message(const char *title, const char *button, const char *text)
{
	con_printf(CON_NORMAL, "Pilot file: %s\n", text);
	if (pilot_message)
		pilot_message(title, button, text);
}

void file_error(const char *what)
{
	const std::string text = std::string(what) + "\n\n" + PHYSFSX_lastError();
	message(text_or_empty(199), text_or_empty(34), text.c_str());
}

uint16_t swap16(uint16_t v)
{
	return static_cast<uint16_t>(v >> 8 | v << 8);
}
uint32_t swap32(uint32_t v)
{
	return v >> 24 | (v >> 8 & 0xff00) | (v << 8 & 0xff0000) | v << 24;
}

// The pilot file's bytes, read front to back; nothing reads past what the file held.
struct plr_reader {
	std::vector<uint8_t> bytes;
	std::size_t pos = 0;
	bool swapped = false;

	bool at_end() const { return pos >= bytes.size(); }
	bool block(void *out, std::size_t n)
	{
		if (bytes.size() - pos < n)
			return false;
		std::memcpy(out, bytes.data() + pos, n);
		pos += n;
		return true;
	}
	void skip(std::size_t n) { pos += std::min(n, bytes.size() - pos); }
	int8_t byte()
	{
		int8_t v;
		if (!block(&v, 1))
			Error("Error reading byte in PHYSFSX_readByte()");
		return v;
	}
	int16_t short16()
	{
		uint16_t v;
		if (!block(&v, 2))
			Error("Error reading short in PHYSFSX_readShort()");
		v = static_cast<uint16_t>(bytes[pos - 2] | bytes[pos - 1] << 8);
		return static_cast<int16_t>(swapped ? swap16(v) : v);
	}
	// False, leaving out as it was, when the file ends first.
	bool int32(int32_t &out)
	{
		uint8_t b[4];
		if (!block(b, 4))
			return false;
		uint32_t v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
		out = static_cast<int32_t>(swapped ? swap32(v) : v);
		return true;
	}
	// Bytes up to and including a NUL or to the end; the first size - 1 of them kept.
	void text(char *out, std::size_t size)
	{
		std::size_t n = 0;
		while (!at_end()) {
			const char c = static_cast<char>(bytes[pos++]);
			if (!c)
				break;
			if (n + 1 < size)
				out[n++] = c;
		}
		if (size)
			out[n] = 0;
	}
};

// An order is the weapons 0 to 9 and the divider 255, each once.
bool order_is_valid(const uint8_t (&order)[11])
{
	bool seen[11] = {};
	for (uint8_t w : order) {
		const int slot = w == 255 ? 10 : w;
		if (slot > 10 || seen[slot])
			return false;
		seen[slot] = true;
	}
	return true;
}

// Settings a file may hold out of their range; each bad one takes its default and is logged.
void check_pilot_file_values()
{
	auto fix_range = [](int32_t &field, int lo, int hi, int32_t dflt, const char *name) {
		if (field < lo || field > hi) {
			con_printf(CON_URGENT, "Pilot file: %s %d is outside %d to %d: %d taken\n", name, static_cast<int>(field), lo,
			           hi, static_cast<int>(dflt));
			field = dflt;
		}
	};
	fix_range(PlayerCfg.DifficultyLevel, 0, NDL - 1, 1, "difficulty");
	fix_range(PlayerCfg.CockpitMode[0], 0, NUM_COCKPIT_MODES - 1, 0, "cockpit mode");
	PlayerCfg.CockpitMode[1] = PlayerCfg.CockpitMode[0];
	fix_range(PlayerCfg.CockpitWindowView[0], 0, NUM_WINDOW_VIEWS - 1, 0, "left window view");
	fix_range(PlayerCfg.CockpitWindowView[1], 0, NUM_WINDOW_VIEWS - 1, 0, "right window view");
	if (!order_is_valid(PlayerCfg.PrimaryOrder) || !order_is_valid(PlayerCfg.SecondaryOrder)) {
		con_printf(CON_URGENT, "Pilot file: the weapon orders are not each weapon once: the default orders taken\n");
		InitWeaponOrdering();
	}
}

// Mouse axis items name one of the three mouse axes or nothing.
void check_bindings()
{
	for (std::size_t i = 0; i < kc_mouse.size() && i < MAX_CONTROLS; ++i) {
		uint8_t &v = PlayerCfg.KeySettings[2][i];
		if (kc_mouse[i].type == BT_MOUSE_AXIS && v != KC_UNBOUND && v >= CONTROL_MOUSE_AXES) {
			con_printf(CON_URGENT, "Pilot file: mouse binding %d names axis %d: the default taken\n", static_cast<int>(i), v);
			v = DefaultKeySettings[2][i];
		}
	}
}

// The file name with its last four characters replaced.
std::string with_ending(const char *name, const char *ending)
{
	std::string s = name;
	if (s.size() >= 4)
		s.resize(s.size() - 4);
	return s + ending;
}

} // namespace

bool pilot_file_name(char *out, std::size_t size, const char *ext)
{
	const char *callsign = Players[Player_num].callsign;
	char name[CALLSIGN_LEN + 1];
	std::snprintf(name, sizeof name, "%.8s", callsign);
	if (!PHYSFSX_isPlainName(name)) {
		if (size)
			out[0] = 0;
		return false;
	}
	const int n = std::snprintf(out, size, "%s%s%s", GameArg.SysPlayersDir ? "Players/" : "", name, ext);
	return n >= 0 && static_cast<std::size_t>(n) < size;
}

// A fixed mix of the two counts: changing either changes the value, and a plain sum or copy of
// the counts does not give it.
int32_t get_lifetime_checksum(int32_t kills, int32_t killed)
{
	uint32_t h = 0x5ca1ab1eu;
	h ^= static_cast<uint32_t>(kills) * 0x9e3779b1u;
	h = h << 13 | h >> 19;
	h ^= static_cast<uint32_t>(killed) * 0x85ebca77u;
	h *= 0xc2b2ae3du;
	h ^= h >> 16;
	return static_cast<int32_t>(h);
}

int write_player_file()
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return -1;
	WriteConfigFile();

	char plr[PATH_MAX_Q], plx[PATH_MAX_Q];
	if (!pilot_file_name(plr, sizeof plr, ".plr") || !pilot_file_name(plx, sizeof plx, ".plx"))
		return -1;
	write_player_q2k(plx);

	std::string out;
	auto put8 = [&](int v) { out += static_cast<char>(v & 0xff); };
	auto put16 = [&](int v) { put8(v); put8(v >> 8); };
	auto put32 = [&](int32_t v) {
		const uint32_t u = static_cast<uint32_t>(v);
		for (int k = 0; k < 4; ++k)
			put8(static_cast<int>(u >> (8 * k)));
	};
	auto put_bytes = [&](const void *p, std::size_t n) { out.append(static_cast<const char *>(p), n); };
	put32(static_cast<int32_t>(SAVE_FILE_ID));
	put16(PLAYER_FILE_VERSION);
	out.append(4, '\0');
	put8(PlayerCfg.DifficultyLevel);
	put8(PlayerCfg.AutoLevel);
	put8(PlayerCfg.ReticleType != 2);
	put8(PlayerCfg.CockpitMode[0]);
	put8(0);
	put8(PlayerCfg.MissileView);
	put8(PlayerCfg.HeadlightOnPickup);
	put8(PlayerCfg.GuidedMissileMainView);
	put8(0);
	const int n = std::clamp<int>(PlayerCfg.HighestLevelCount, 0, MAX_MISSIONS);
	put16(n);
	put_bytes(PlayerCfg.HighestLevels, sizeof(hli) * n);
	put_bytes(PlayerCfg.MessageMacro, sizeof PlayerCfg.MessageMacro);
	put_bytes(PlayerCfg.KeySettings[0], MAX_CONTROLS);
	put_bytes(PlayerCfg.KeySettings[1], MAX_CONTROLS);
	out.append(180, '0');
	put_bytes(PlayerCfg.KeySettings[2], MAX_CONTROLS);
	out.append(120, '0');
	control_type_dos = PlayerCfg.ControlType;
	put8(control_type_dos);
	put8(control_type_win);
	put8(8);
	for (int i = 0; i < MAX_PRIMARY_WEAPONS + 1; ++i) {
		put8(PlayerCfg.PrimaryOrder[i]);
		put8(PlayerCfg.SecondaryOrder[i]);
	}
	put32(PlayerCfg.CockpitWindowView[0]);
	put32(PlayerCfg.CockpitWindowView[1]);
	put32(PlayerCfg.LifetimeKills);
	put32(PlayerCfg.LifetimeKilled);
	put32(get_lifetime_checksum(PlayerCfg.LifetimeKills, PlayerCfg.LifetimeKilled));
	char name[GUIDEBOT_NAME_LEN + 1];
	std::snprintf(name, sizeof name, "%s", PlayerCfg.GuidebotNameChosen);
	put_bytes(name, std::strlen(name) + 1);
	put_bytes("DOS joystick", 13);

	// The whole file goes to a temporary name and then over the old one, so a failed write
	// never leaves the pilot with half a file.
	const std::string temp = with_ending(plr, ".pr$");
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(temp.c_str());
	if (!f)
		return -1;
	const bool written = PHYSFS_writeBytes(f, out.data(), out.size()) == static_cast<PHYSFS_sint64>(out.size());
	const bool closed = PHYSFS_close(f) != 0;
	if (!written || !closed || !PHYSFSX_rename(temp.c_str(), plr)) {
		const std::string text = std::string(text_or_empty(521)) + "\n\n" + PHYSFSX_lastError();
		message(text_or_empty(199), text_or_empty(34), text.c_str());
		PHYSFS_delete(temp.c_str());
		return -1;
	}
	return 0;
}

int read_player_file()
{
	char plr[PATH_MAX_Q];
	if (!pilot_file_name(plr, sizeof plr, ".plr")) {
		con_printf(CON_URGENT, "Pilot file: the callsign \"%s\" is not a plain file name\n", Players[Player_num].callsign);
		return 2;
	}
	if (!PHYSFSX_exists(plr, 0))
		return 2;
	plr_reader r;
	{
		PHYSFSX_file f(PHYSFSX_openReadBuffered(plr));
		if (!f) {
			file_error("Error reading PLR file");
			return -1;
		}
		r.bytes = PHYSFSX_readUpTo(f.get(), MAX_PILOT_FILE);
		if (!PHYSFS_close(f.release())) {
			file_error("Error reading PLR file");
			return -1;
		}
	}

	new_player_config();

	uint8_t magic[4];
	if (!r.block(magic, 4) ||
	    (uint32_t{magic[0]} | uint32_t{magic[1]} << 8 | uint32_t{magic[2]} << 16 | uint32_t{magic[3]} << 24) != SAVE_FILE_ID) {
		message(text_or_empty(199), text_or_empty(34), "Invalid player file");
		return -1;
	}
	int version = r.short16();
	if (version > 255) {
		r.swapped = true;
		version = swap16(static_cast<uint16_t>(version));
	}
	if (version < COMPATIBLE_PLAYER_FILE_VERSION) {
		message(text_or_empty(199), text_or_empty(34), text_or_empty(200));
		return -1;
	}

	r.skip(4);
	PlayerCfg.DifficultyLevel = r.byte();
	PlayerCfg.AutoLevel = r.byte();
	r.skip(1);
	PlayerCfg.CockpitMode[0] = PlayerCfg.CockpitMode[1] = r.byte();
	r.skip(1);
	PlayerCfg.MissileView = r.byte();
	PlayerCfg.HeadlightOnPickup = r.byte();
	PlayerCfg.GuidedMissileMainView = r.byte();
	if (version >= 19)
		r.skip(1);

	const int count = r.short16();
	if (count < 0 || count > MAX_MISSIONS) {
		con_printf(CON_URGENT, "Pilot file %s: %d highest levels, not 0 to %d\n", plr, count, MAX_MISSIONS);
		message(text_or_empty(199), text_or_empty(34), "Invalid player file");
		return -1;
	}
	PlayerCfg.HighestLevelCount = static_cast<int16_t>(count);
	auto short_read = [&] {
		file_error("Error reading PLR file");
		return -1;
	};
	if (!r.block(PlayerCfg.HighestLevels, sizeof(hli) * count))
		return short_read();
	for (int i = 0; i < count; ++i)
		PlayerCfg.HighestLevels[i].MissionName[sizeof PlayerCfg.HighestLevels[i].MissionName - 1] = 0;
	for (char *macro : PlayerCfg.MessageMacro) {
		if (!r.block(macro, MAX_MESSAGE_LEN))
			return short_read();
		macro[MAX_MESSAGE_LEN - 1] = 0;
	}
	if (!r.block(PlayerCfg.KeySettings[0], MAX_CONTROLS) || !r.block(PlayerCfg.KeySettings[1], MAX_CONTROLS))
		return short_read();
	r.skip(180);
	if (!r.block(PlayerCfg.KeySettings[2], MAX_CONTROLS))
		return short_read();
	r.skip(version >= 20 ? 120 : 60);

	uint8_t b;
	if (!r.block(&b, 1))
		return short_read();
	control_type_dos = b;
	if (version >= 21) {
		if (!r.block(&b, 1))
			return short_read();
		control_type_win = b;
	}
	if (!r.block(&b, 1))
		return short_read();
	PlayerCfg.ControlType = static_cast<uint8_t>(control_type_dos);

	for (int i = 0; i < MAX_PRIMARY_WEAPONS + 1; ++i) {
		PlayerCfg.PrimaryOrder[i] = static_cast<uint8_t>(r.byte());
		PlayerCfg.SecondaryOrder[i] = static_cast<uint8_t>(r.byte());
	}
	r.int32(PlayerCfg.CockpitWindowView[0]);
	r.int32(PlayerCfg.CockpitWindowView[1]);

	bool rewrite = false;
	if (version >= 22) {
		const bool kills = r.int32(PlayerCfg.LifetimeKills);
		const bool killed = r.int32(PlayerCfg.LifetimeKilled);
		if (version >= 23 && kills && killed) {
			int32_t check = 0;
			// A file cut before its integrity value is no proof of the counts either.
			if (!r.int32(check) || check != get_lifetime_checksum(PlayerCfg.LifetimeKills, PlayerCfg.LifetimeKilled)) {
				PlayerCfg.LifetimeKills = PlayerCfg.LifetimeKilled = 0;
				message(nullptr, "Shame on me", "Trying to cheat eh?");
				rewrite = true;
			}
		}
	} else
		PlayerCfg.LifetimeKills = PlayerCfg.LifetimeKilled = 0;

	if (version >= 18) {
		if (r.at_end())
			PlayerCfg.GuidebotName[0] = 0;
		else
			r.text(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName);
	}
	std::memcpy(PlayerCfg.GuidebotNameChosen, PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotNameChosen);
	if (version >= 24) {
		char joystick[64];
		r.text(joystick, sizeof joystick);
	}

	check_pilot_file_values();
	if (rewrite)
		write_player_file();
	read_player_q2k(with_ending(plr, ".plx").c_str());
	check_bindings();
	kc_set_controls();
	return 0;
}

int find_hli_entry()
{
	const char *mission = Current_mission && Current_mission->filename ? Current_mission->filename : "";
	const int used = std::clamp<int>(PlayerCfg.HighestLevelCount, 0, MAX_MISSIONS);
	for (int i = 0; i < used; ++i)
		if (!d_stricmp(PlayerCfg.HighestLevels[i].MissionName, mission))
			return i;
	int i = used;
	if (used == MAX_MISSIONS)
		i = MAX_MISSIONS - 1;
	else
		PlayerCfg.HighestLevelCount = static_cast<int16_t>(used + 1);
	hli &e = PlayerCfg.HighestLevels[i];
	std::memset(e.MissionName, 0, sizeof e.MissionName);
	std::snprintf(e.MissionName, sizeof e.MissionName, "%s", mission);
	e.HighestLevel = 0;
	return i;
}

int get_highest_level()
{
	read_player_file();
	return PlayerCfg.HighestLevels[find_hli_entry()].HighestLevel;
}

int set_highest_level(int level)
{
	const int read = read_player_file();
	if (read != 0 && read != 2)
		return read;
	hli &e = PlayerCfg.HighestLevels[find_hli_entry()];
	if (level > e.HighestLevel)
		e.HighestLevel = static_cast<uint8_t>(std::min(level, 255));
	return write_player_file();
}

// The pilot options file: its sections and keys, in the order the writer puts them.
namespace {

enum class plx_kind { s32, u8, rgba, weapon_keys, version };

struct plx_key {
	const char *name;   // as written; the reader compares it in upper case
	plx_kind kind;
	void *(*field)();
	int lo, hi;         // the range a read value must lie in
	const char *format; // "%d" or "%i", as the writer writes it
};

struct plx_section {
	const char *line;   // "[keyboard]"
	const char *word;   // what the upper-cased line must contain
	std::vector<plx_key> keys;
};

#define PLX_FIELD(expr) [] { return static_cast<void *>(&PlayerCfg.expr); }

const std::vector<plx_section> &plx_sections()
{
	static const std::vector<plx_section> sections = [] {
		std::vector<plx_section> s;
		plx_section kb{"[keyboard]", "KEYBOARD", {}};
		static const char *const sens[6] = {"sensitivity0", "sensitivity1", "sensitivity2",
		                                    "sensitivity3", "sensitivity4", "sensitivity5"};
		static const char *const dead[6] = {"deadzone0", "deadzone1", "deadzone2", "deadzone3", "deadzone4", "deadzone5"};
		static void *(*const kbf[5])() = {PLX_FIELD(KeyboardSensitivity[0]), PLX_FIELD(KeyboardSensitivity[1]),
		                                   PLX_FIELD(KeyboardSensitivity[2]), PLX_FIELD(KeyboardSensitivity[3]),
		                                   PLX_FIELD(KeyboardSensitivity[4])};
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

// A decimal number as the readers take it: white space, a sign, digits; 0 without digits.
// Values beyond 32 bits saturate rather than wrap.
long read_decimal(const char *text)
{
	const long v = std::strtol(text, nullptr, 10);
	return std::clamp<long>(v, INT32_MIN, INT32_MAX);
}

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
	const long v = read_decimal(value.c_str());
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
	long w = read_decimal(key.c_str());
	if (w == 0)
		w = 10;
	if (w < 1 || w > 10) {
		con_printf(CON_URGENT, "Pilot options: weapon key %s is not 1 to 10: ignored\n", key.c_str());
		return;
	}
	unsigned v[3] = {0, 0, 0};
	std::sscanf(value.c_str(), "0x%x,0x%x,0x%x", &v[0], &v[1], &v[2]);
	for (int d = 0; d < 3; ++d)
		PlayerCfg.KeySettingsQ2K[3 * (w - 1) + d] = static_cast<uint8_t>(v[d]);
}

void read_plx_section(line_reader &in, const plx_section &section)
{
	int version[3] = {0, 0, 0};
	for (;;) {
		const std::string line = in.next();
		const std::size_t eq = line.find('=');
		const std::string key = upper(line.substr(0, eq));
		const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
		if (contains(key, "END") || in.eof())
			break;
		for (const plx_key &k : section.keys) {
			if (k.kind == plx_kind::weapon_keys) {
				apply_weapon_keys(key, value);
				break;
			}
			if (k.kind == plx_kind::version) {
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
		PlayerCfg.KeySettings[2][28] = KC_UNBOUND;
		PlayerCfg.KeySettings[2][29] = KC_UNBOUND;
	}
}

int last_error_number()
{
	return errno ? errno : EIO;
}

} // namespace

int write_player_q2k(const char *path)
{
	const std::string temp = with_ending(path, ".pl$");
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(temp.c_str());
	if (!f && GameArg.SysPlayersDir) {
		PHYSFS_mkdir("Players/");
		f = PHYSFSX_openWriteBuffered(temp.c_str());
	}
	if (!f)
		return last_error_number();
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
	ok &= PHYSFSX_printf(f, "[end]\n") >= 0;
	ok &= PHYSFS_close(f) != 0;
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

// The netgame profile: one key per line, matched with case.
namespace {

enum class ngp_kind { text, u8, s16, s32, u32 };

struct ngp_key {
	const char *name;
	ngp_kind kind;
	std::size_t offset;
	int lo, hi;  // the range of a read value; lo > hi for any
};

#define NGP(name, kind) {#name, ngp_kind::kind, offsetof(netgame_info, name), 1, 0}
#define NGP_RANGE(name, kind, lo, hi) {#name, ngp_kind::kind, offsetof(netgame_info, name), lo, hi}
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
		std::size_t e = line.find('=', p);
		const std::string key = line.substr(p, e == std::string::npos ? std::string::npos : e - p);
		std::string value;
		if (e != std::string::npos) {
			p = line.find_first_not_of('=', e);
			if (p != std::string::npos)
				value = line.substr(p, line.find('=', p) == std::string::npos ? std::string::npos : line.find('=', p) - p);
		}
		for (const ngp_key &k : ngp_keys) {
			if (key != k.name)
				continue;
			if (k.kind == ngp_kind::text) {
				std::memset(netgame->game_name, 0, sizeof netgame->game_name);
				std::snprintf(netgame->game_name, sizeof netgame->game_name, "%s", value.c_str());
			} else {
				// The one unsigned 32-bit field takes its whole range.
				const long v = k.kind == ngp_kind::u32
				                   ? std::clamp<long>(std::strtol(value.c_str(), nullptr, 10), INT32_MIN, UINT32_MAX)
				                   : read_decimal(value.c_str());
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
	PHYSFSX_printf(f, "ngp version=%s\n", "0.0.3");
	PHYSFS_close(f);
}

