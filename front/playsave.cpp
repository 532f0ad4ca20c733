/*
 * Saves and loads the binary pilot file, with PlayerCfg as the state shared by both directions.
 * Loading sets every default, fills the fields in file order from a byte buffer, checks their
 * ranges and then reads the options file on top. Saving builds the whole image in memory in that
 * same order and renames a finished temporary file over the old one. The sequence of reads and the
 * sequence of puts define the format together, so a change to one needs the other, with a version
 * test for older files. The highest-level functions load the file, look up the current mission's
 * entry and, when setting a level, save again.
 */
#include "front/playsave.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "data/text.h"
#include "data/weapon_info.h"
#include "front/newdemo.h"
#include "front/pilot_files.h"
#include "front/pilot_options.h"
#include "game/front_hooks.h"
#include "game/kconfig.h"
#include "ui/messagebox.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"
#include "world/mission.h"
#include "world/player.h"

// The control type as the pilot file's first control-type byte holds it: the writer's copy of
// ControlType.
static int control_type_dos = 0;
int control_type_win = 0;

static void show_message_box(const char *title, const char *button, const char *text)
{
	// The text goes through "%s", so a percent sign in an error message or path is not taken for a
	// format.
	nm_messagebox(title, 1, button, "%s", text);
}
// How problems reach the player. It may be null: message() then only logs.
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
	// The cleared field supplies the terminator, since at most N - 1 bytes are copied over it.
	std::memset(field, 0, N);
	std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

template <class T, std::size_t N> static void fill(T (&field)[N], T value)
{
	std::fill(std::begin(field), std::end(field), value);
}

// Resets the settings in memory and writes no file. read_player_file() calls it before parsing, so
// what an older or short file does not hold has a default here and not the previous pilot's value.
// A new setting therefore needs a line here too.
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
	// One entry with an empty mission name, which is what find_hli_entry() looks for when no
	// mission is loaded.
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

// The writer stamps the first number; the reader refuses files below the second.
constexpr int PLAYER_FILE_VERSION = 24;
constexpr int COMPATIBLE_PLAYER_FILE_VERSION = 17;
constexpr uint32_t SAVE_FILE_ID = 0x51504c52;  // "QPLR", its "Q" the most significant byte
constexpr int NUM_COCKPIT_MODES = 5;
constexpr int NUM_WINDOW_VIEWS = 5;            // none, guide-bot, rear view, player, marker

const char *text_or_empty(int n)
{
	// Never null, so the result can be put straight into a std::string.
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
	// Suits only failures of a PhysicsFS call, whose last error it quotes.
	const std::string text = std::string(what) + "\n\n" + PHYSFSX_lastError();
	message(text_or_empty(199), text_or_empty(34), text.c_str());
}

uint16_t swap16(uint16_t v)
{
	// 0x1800 becomes 0x0018, which is 24.
	return static_cast<uint16_t>(v >> 8 | v << 8);
}
uint32_t swap32(uint32_t v)
{
	return v >> 24 | (v >> 8 & 0xff00) | (v << 8 & 0xff0000) | v << 24;
}

// The pilot file's bytes, read front to back; nothing reads past what the file held.
struct plr_reader {
	// When the bytes run out, block() and int32() return false, skip() and text() stop at the end,
	// and byte() and short16() call Error().
	std::vector<uint8_t> bytes;
	std::size_t pos = 0;
	// Set once the version shows the other byte order; it affects short16() and int32() only, not
	// blocks or single bytes.
	bool swapped = false;

	bool at_end() const { return pos >= bytes.size(); }
	bool block(void *out, std::size_t n)
	{
		// All or nothing: on a shortfall neither out nor pos changes. The subtraction cannot wrap,
		// because no method moves pos past the size.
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
		// Put together from the bytes themselves, so the result does not depend on the machine's
		// byte order.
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
			// Characters that do not fit are still consumed, so the next field starts in the right
			// place.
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
	// Eleven entries for eleven slots: if none repeats, none is missing, and no second test is
	// needed.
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
	// The reader copied the unchecked mode into both elements, so the second takes the corrected
	// value again.
	PlayerCfg.CockpitMode[1] = PlayerCfg.CockpitMode[0];
	// A stored view of 5 becomes 0, as 4 is the last one.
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
	// Runs after the options file is read, since that can unbind two of the mouse entries. The
	// loop is bounded by both the item table and the stored bindings.
	for (std::size_t i = 0; i < kc_mouse.size() && i < MAX_CONTROLS; ++i) {
		uint8_t &v = PlayerCfg.KeySettings[2][i];
		if (kc_mouse[i].type == BT_MOUSE_AXIS && v != KC_UNBOUND && v >= CONTROL_MOUSE_AXES) {
			con_printf(CON_URGENT, "Pilot file: mouse binding %d names axis %d: the default taken\n", static_cast<int>(i), v);
			v = DefaultKeySettings[2][i];
		}
	}
}

} // namespace

// The lifetime integrity value of the two network counts: a fixed mix of them, so that changing
// either changes the value, and a plain sum or copy of the counts does not give it.
static int32_t get_lifetime_checksum(int32_t kills, int32_t killed)
{
	// Unsigned, so that the multiplications wrap in a defined way. The constants and the order of
	// steps belong to the file format: after a change, the values in existing files would no
	// longer match and their counts would be reset to zero.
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
	// During demo playback nothing is written, the configuration file included.
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return -1;
	WriteConfigFile();

	char plr[PATH_MAX_Q], plx[PATH_MAX_Q];
	if (!pilot_file_name(plr, sizeof plr, ".plr") || !pilot_file_name(plx, sizeof plx, ".plx"))
		return -1;
	// What a write killed half-way left behind.
	for (const char *ending : {".pr$", ".pl$"}) {
		const std::string temp = pilot_file_with_ending(plr, ending);
		// Only regular files are removed; a folder of that name stays.
		PHYSFS_Stat st{};
		if (PHYSFS_stat(temp.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR)
			PHYSFS_delete(temp.c_str());
	}
	// Comes before the pilot file because it creates "Players/" when that is missing; the open
	// further down has no such retry. Its result does not stop the pilot file from being written.
	write_player_q2k(plx);

	std::string out;
	auto put8 = [&](int v) { out += static_cast<char>(v & 0xff); };
	// Low byte first: version 24 is written as the bytes 24 and 0. The reader tells the byte order
	// from this.
	auto put16 = [&](int v) { put8(v); put8(v >> 8); };
	auto put32 = [&](int32_t v) {
		const uint32_t u = static_cast<uint32_t>(v);
		for (int k = 0; k < 4; ++k)
			put8(static_cast<int>(u >> (8 * k)));
	};
	auto put_bytes = [&](const void *p, std::size_t n) { out.append(static_cast<const char *>(p), n); };
	put32(static_cast<int32_t>(SAVE_FILE_ID));
	put16(PLAYER_FILE_VERSION);
	// Four bytes the reader skips.
	out.append(4, '\0');
	put8(PlayerCfg.DifficultyLevel);
	put8(PlayerCfg.AutoLevel);
	// Written but skipped on reading: the reticle type is restored from the options file.
	put8(PlayerCfg.ReticleType != 2);
	put8(PlayerCfg.CockpitMode[0]);
	put8(0);
	put8(PlayerCfg.MissileView);
	put8(PlayerCfg.HeadlightOnPickup);
	put8(PlayerCfg.GuidedMissileMainView);
	put8(0);
	// Limits both the stored count and the bytes copied from the array, so the two agree.
	const int n = std::clamp<int>(PlayerCfg.HighestLevelCount, 0, MAX_MISSIONS);
	put16(n);
	// The entries are stored as they lie in memory, which makes the layout of hli part of the file
	// format.
	put_bytes(PlayerCfg.HighestLevels, sizeof(hli) * n);
	put_bytes(PlayerCfg.MessageMacro, sizeof PlayerCfg.MessageMacro);
	put_bytes(PlayerCfg.KeySettings[0], MAX_CONTROLS);
	put_bytes(PlayerCfg.KeySettings[1], MAX_CONTROLS);
	// Filler between the joystick and mouse bindings; the reader skips as many bytes.
	out.append(180, '0');
	put_bytes(PlayerCfg.KeySettings[2], MAX_CONTROLS);
	out.append(120, '0');
	control_type_dos = PlayerCfg.ControlType;
	put8(control_type_dos);
	put8(control_type_win);
	// The reader takes this byte and drops it.
	put8(8);
	// The two orders alternate: first primary, first secondary, second primary and so on.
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
	// The chosen name is saved, not GuidebotName, and with its NUL, where text() stops.
	std::snprintf(name, sizeof name, "%s", PlayerCfg.GuidebotNameChosen);
	put_bytes(name, std::strlen(name) + 1);
	// Twelve characters and the NUL.
	put_bytes("DOS joystick", 13);

	// The whole file goes to a temporary name and then over the old one, so a failed write
	// never leaves the pilot with half a file.
	const std::string temp = pilot_file_with_ending(plr, ".pr$");
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(temp.c_str());
	if (!f)
		return -1;
	const bool written = PHYSFS_writeBytes(f, out.data(), out.size()) == static_cast<PHYSFS_sint64>(out.size());
	// Closed even after a failed write; the rename below happens only when both succeeded.
	const bool closed = PHYSFSX_closeWritten(f, temp.c_str()) != 0;
	if (!written || !closed || !PHYSFSX_rename(temp.c_str(), plr)) {
		// The error text is taken before the delete, which could replace the last error.
		const std::string text = std::string(text_or_empty(521)) + "\n\n" + PHYSFSX_lastError();
		message(text_or_empty(199), text_or_empty(34), text.c_str());
		PHYSFS_delete(temp.c_str());
		return -1;
	}
	return 0;
}

// 0 when loaded, 2 when there is no such pilot file or the callsign cannot name one, -1 when the
// file cannot be used. With 2 PlayerCfg is untouched, and set_highest_level() goes on from there.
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
		// Released and closed by hand so that a failing close is noticed; on the early return the
		// holder closes it.
		if (!PHYSFS_close(f.release())) {
			file_error("Error reading PLR file");
			return -1;
		}
	}

	// From here on the previous settings are gone: a file refused further down leaves defaults,
	// mixed with whatever was read before the refusal.
	new_player_config();

	uint8_t magic[4];
	if (!r.block(magic, 4) ||
	    (uint32_t{magic[0]} | uint32_t{magic[1]} << 8 | uint32_t{magic[2]} << 16 | uint32_t{magic[3]} << 24) != SAVE_FILE_ID) {
		message(text_or_empty(199), text_or_empty(34), "Invalid player file");
		return -1;
	}
	int version = r.short16();
	// A version fits one byte, so a larger number means swapped bytes: 0x1800 is 6144 as read and
	// 24 once swapped. Later numbers are then swapped as well.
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
	// Must come before the copy: the count decides how many bytes go into an array of MAX_MISSIONS
	// entries, and a negative one would turn into a huge size.
	if (count < 0 || count > MAX_MISSIONS) {
		con_printf(CON_URGENT, "Pilot file %s: %d highest levels, not 0 to %d\n", plr, count, MAX_MISSIONS);
		message(text_or_empty(199), text_or_empty(34), "Invalid player file");
		return -1;
	}
	PlayerCfg.HighestLevelCount = static_cast<int16_t>(count);
	// The file ended early: PhysicsFS's last error belongs to some other file.
	auto short_read = [&] {
		message(text_or_empty(199), text_or_empty(34), "Error reading PLR file\n\nThe file is damaged or short.");
		return -1;
	};
	if (!r.block(PlayerCfg.HighestLevels, sizeof(hli) * count))
		return short_read();
	// Names from the file may lack a terminator, and find_hli_entry() compares them as strings.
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
	// Version 19 has 60 filler bytes here, version 20 has 120; a wrong length would shift
	// everything after it.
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
		// byte() is signed, so the divider arrives as -1 and the cast makes it 255 again.
		PlayerCfg.PrimaryOrder[i] = static_cast<uint8_t>(r.byte());
		PlayerCfg.SecondaryOrder[i] = static_cast<uint8_t>(r.byte());
	}
	// The results are not tested: in a file that ends here the views keep their default of 0.
	r.int32(PlayerCfg.CockpitWindowView[0]);
	r.int32(PlayerCfg.CockpitWindowView[1]);

	bool rewrite = false;
	if (version >= 22) {
		const bool kills = r.int32(PlayerCfg.LifetimeKills);
		const bool killed = r.int32(PlayerCfg.LifetimeKilled);
		// Version 22 files hold the counts without an integrity value, so theirs are taken as
		// read.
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
		// A file that ends here gives an empty name, while version 17, which has none, keeps the
		// default.
		if (r.at_end())
			PlayerCfg.GuidebotName[0] = 0;
		else
			r.text(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName);
	}
	std::memcpy(PlayerCfg.GuidebotNameChosen, PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotNameChosen);
	if (version >= 24) {
		// Read past and dropped.
		char joystick[64];
		r.text(joystick, sizeof joystick);
	}

	check_pilot_file_values();
	if (rewrite)
		write_player_file();
	// A missing options file is no error: the defaults set above stay. The controls are set up
	// last, once the bindings have been loaded and checked.
	read_player_q2k(pilot_file_with_ending(plr, ".plx").c_str());
	check_bindings();
	kc_set_controls();
	return 0;
}

void playsave_install_hooks()
{
	front_hooks.read_player_file = read_player_file;
	front_hooks.write_player_file = write_player_file;
	front_hooks.set_highest_level = set_highest_level;
}

// Returns a valid index in every case, adding an entry when the mission has none. Names are
// compared without regard to case.
int find_hli_entry()
{
	const char *mission = Current_mission && Current_mission->filename ? Current_mission->filename : "";
	const int used = std::clamp<int>(PlayerCfg.HighestLevelCount, 0, MAX_MISSIONS);
	for (int i = 0; i < used; ++i)
		if (!d_stricmp(PlayerCfg.HighestLevels[i].MissionName, mission))
			return i;
	int i = used;
	// With the table full, the last entry is given to the new mission and its old level is lost.
	if (used == MAX_MISSIONS)
		i = MAX_MISSIONS - 1;
	else
		PlayerCfg.HighestLevelCount = static_cast<int16_t>(used + 1);
	hli &e = PlayerCfg.HighestLevels[i];
	std::memset(e.MissionName, 0, sizeof e.MissionName);
	std::snprintf(e.MissionName, sizeof e.MissionName, "%s", mission);
	// Zero, so that any level above it counts as higher.
	e.HighestLevel = 0;
	return i;
}

int get_highest_level()
{
	// Loads the file over PlayerCfg, so settings changed but not yet written are lost. The result
	// is ignored: without a file, the entry comes from what is in memory.
	read_player_file();
	return PlayerCfg.HighestLevels[find_hli_entry()].HighestLevel;
}

int set_highest_level(int level)
{
	const int read = read_player_file();
	// A missing file is fine, as the write below creates it. After any other failure nothing is
	// written, so a file that could not be read is not replaced by defaults.
	if (read != 0 && read != 2)
		return read;
	hli &e = PlayerCfg.HighestLevels[find_hli_entry()];
	// The stored level only rises, and it is one byte: 300 is kept as 255.
	if (level > e.HighestLevel)
		e.HighestLevel = static_cast<uint8_t>(std::min(level, 255));
	return write_player_file();
}
