/*
 * Loads and saves the settings by walking one table, whose rows give a key's name, kind, default,
 * limit and a function returning the address of its field in GameCfg. Reading resets the whole
 * record first and then applies the recognised lines in file order, so absent keys keep their
 * defaults and the last line for a repeated key wins. The screen mode is set only after the whole
 * file is read, since width and height arrive on separate lines. Saving takes some values from
 * outside the record and replaces the old file only once the new one is completely written.
 */
#include "util/config.h"

#include <physfs.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/console.h"
#include "util/physfsx.h"

game_config GameCfg;
uint32_t Game_screen_mode = SM(640, 480);
config_hooks_t config_hooks;

// The lambda captures nothing, so it converts to the plain function pointer the table holds. The
// assertion stops the build when a field's size differs from the type its row is accessed through.
#define CFG_FIELD(f, type) [](game_config &c) -> void * { \
	static_assert(sizeof(c.f) == sizeof(type)); \
	return &c.f; \
}
#define CFG_VOLUME(k, f, d) {k, cfg_kind::volume, d, 8, cfg_link::none, CFG_FIELD(f, uint8_t)}
#define CFG_INT(k, f, d, link) {k, cfg_kind::integer, d, 0, link, CFG_FIELD(f, int)}
// n leaves out the terminator: 259 needs a field of char[260], and another size fails to compile.
#define CFG_TEXT(k, f, n, link) {k, cfg_kind::text, 0, n, link, CFG_FIELD(f, char[(n) + 1])}

const config_key config_keys[] = {
	CFG_VOLUME("DigiVolume", DigiVolume, 8),
	CFG_VOLUME("MusicVolume", MusicVolume, 8),
	CFG_INT("ReverseStereo", ReverseStereo, 0, cfg_link::none),
	CFG_INT("OrigTrackOrder", OrigTrackOrder, 0, cfg_link::none),
	CFG_INT("MusicType", MusicType, 1, cfg_link::none),
	CFG_INT("CMLevelMusicPlayOrder", CMLevelMusicPlayOrder, 0, cfg_link::none),
	CFG_INT("CMLevelMusicTrack0", CMLevelMusicTrack[0], -1, cfg_link::none),
	CFG_INT("CMLevelMusicTrack1", CMLevelMusicTrack[1], -1, cfg_link::none),
	CFG_TEXT("CMLevelMusicPath", CMLevelMusicPath, 259, cfg_link::none),
	CFG_TEXT("CMMiscMusic0", CMMiscMusic[0], 259, cfg_link::none),
	CFG_TEXT("CMMiscMusic1", CMMiscMusic[1], 259, cfg_link::none),
	CFG_TEXT("CMMiscMusic2", CMMiscMusic[2], 259, cfg_link::none),
	CFG_TEXT("CMMiscMusic3", CMMiscMusic[3], 259, cfg_link::none),
	CFG_TEXT("CMMiscMusic4", CMMiscMusic[4], 259, cfg_link::none),
	CFG_INT("GammaLevel", GammaLevel, 0, cfg_link::gamma),
	CFG_TEXT("LastPlayer", LastPlayer, 8, cfg_link::callsign),
	CFG_TEXT("LastMission", LastMission, 25, cfg_link::none),
	CFG_INT("ResolutionX", ResolutionX, 640, cfg_link::resolution_x),
	CFG_INT("ResolutionY", ResolutionY, 480, cfg_link::resolution_y),
	CFG_INT("AspectX", AspectX, 3, cfg_link::none),
	CFG_INT("AspectY", AspectY, 4, cfg_link::none),
	CFG_INT("WindowMode", WindowMode, 0, cfg_link::none),
	CFG_INT("TexFilt", TexFilt, 0, cfg_link::none),
	CFG_INT("MovieTexFilt", MovieTexFilt, 0, cfg_link::none),
	CFG_INT("MovieSubtitles", MovieSubtitles, 0, cfg_link::none),
	CFG_INT("VSync", VSync, 0, cfg_link::none),
	CFG_INT("Multisample", Multisample, 0, cfg_link::none),
	CFG_INT("FPSIndicator", FPSIndicator, 0, cfg_link::none),
	CFG_INT("GrabInput", GrabInput, 1, cfg_link::none),
};

#undef CFG_FIELD
#undef CFG_VOLUME
#undef CFG_INT
#undef CFG_TEXT

static const char config_file[] = "quelvor.cfg";
static const char config_temp_file[] = "quelvor.cf$";

// Value initialisation zeroes the record, which is what leaves the texts empty; the loop then has
// only the numbers to fill in.
static void config_set_defaults()
{
	GameCfg = game_config{};
	for (const config_key &k : config_keys) {
		void *f = k.field(GameCfg);
		if (k.kind == cfg_kind::volume)
			*static_cast<uint8_t *>(f) = static_cast<uint8_t>(k.default_value);
		else if (k.kind == cfg_kind::integer)
			*static_cast<int *>(f) = k.default_value;
	}
}

// The leading decimal number of a value; anything else gives 0.
static int config_number(const char *text)
{
	// long may be wider than int, so a large number is clamped instead of losing its high bits:
	// 3000000000 becomes 2147483647.
	long v = std::strtol(text, nullptr, 10);
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

static void config_set(const config_key &k, const char *value)
{
	void *f = k.field(GameCfg);
	switch (k.kind) {
	case cfg_kind::volume: {
		// With a limit of 8, both -1 and 9 become 8, while a value without a leading number
		// becomes 0.
		int v = config_number(value);
		*static_cast<uint8_t *>(f) = static_cast<uint8_t>(v < 0 || v > k.limit ? k.limit : v);
		break;
	}
	case cfg_kind::integer:
		*static_cast<int *>(f) = config_number(value);
		// Without the hook the level just stays in the record.
		if (k.link == cfg_link::gamma && config_hooks.set_gamma)
			config_hooks.set_gamma(GameCfg.GammaLevel);
		break;
	case cfg_kind::text: {
		char *dest = static_cast<char *>(f);
		// Stopping at either byte also drops the "\r" of a file with "\r\n" line ends. Numbers
		// need no such cut, as strtol stops there by itself.
		std::size_t n = std::strcspn(value, "\r\n");
		if (n > static_cast<std::size_t>(k.limit))
			n = static_cast<std::size_t>(k.limit);
		std::memcpy(dest, value, n);
		dest[n] = 0;
		// The last pilot becomes a file name later: only a plain name is kept.
		if (k.link == cfg_link::callsign && *dest && !PHYSFSX_isPlainName(dest))
			dest[0] = 0;
		break;
	}
	}
}

// One line: its bytes up to and including "\n", or up to the end of the file. False at the end.
static bool config_read_line(PHYSFS_File *f, std::string &line)
{
	line.clear();
	char c;
	while (PHYSFS_readBytes(f, &c, 1) == 1) {
		line += c;
		if (c == '\n')
			break;
	}
	return !line.empty();
}

// Splits the line in place: "LastPlayer=abc\n" becomes the key "LastPlayer" and the value "abc\n".
// Names must match exactly, including case, and a space before the "=" prevents a match. Unknown
// keys are ignored, so the next save drops them from the file.
static void config_parse_line(char *line)
{
	while (std::isspace(static_cast<unsigned char>(*line)))
		++line;
	if (!*line)
		return;
	const char *value = "";
	if (char *eq = std::strchr(line, '=')) {
		*eq = 0;
		// Only the first "=" splits the line, so a path may contain one itself.
		value = eq + 1;
	}
	for (const config_key &k : config_keys)
		if (!std::strcmp(line, k.name)) {
			config_set(k, value);
			return;
		}
}

int ReadConfigFile()
{
	config_set_defaults();
	PHYSFS_File *f = PHYSFSX_openReadBuffered(config_file);
	// The defaults already stand at this point; Game_screen_mode keeps the value it had.
	if (!f)
		return 1;
	std::string line;
	while (config_read_line(f, line))
		config_parse_line(line.data());
	PHYSFS_close(f);

	// The screen mode keeps 16 bits for each side.
	if (GameCfg.ResolutionX >= 320 && GameCfg.ResolutionY >= 200 && GameCfg.ResolutionX <= 0xFFFF &&
	    GameCfg.ResolutionY <= 0xFFFF)
		Game_screen_mode = SM(GameCfg.ResolutionX, GameCfg.ResolutionY);
	return 0;
}

int WriteConfigFile()
{
	if (config_hooks.get_gamma)
		GameCfg.GammaLevel = config_hooks.get_gamma();
	// The whole file goes to a temporary name and then over the old one: a kill or a failed write
	// leaves the old file as it was.
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(config_temp_file);
	if (!f) {
		con_printf(CON_URGENT, "Configuration: cannot write %s: %s\n", config_temp_file, PHYSFSX_lastError());
		return 1;
	}
	// One failed write clears this for good, but the loop runs on so that the file is still closed
	// below.
	bool ok = true;
	for (const config_key &k : config_keys) {
		void *field = k.field(GameCfg);
		switch (k.kind) {
		case cfg_kind::volume:
			ok &= PHYSFSX_printf(f, "%s=%d\n", k.name, *static_cast<uint8_t *>(field)) >= 0;
			break;
		case cfg_kind::integer: {
			int v = *static_cast<int *>(field);
			// The mode is the source here, not the record, so a resolution changed since start-up
			// is the one saved. 640 by 480 is packed as 41943520, which splits back into 640 and
			// 480.
			if (k.link == cfg_link::resolution_x)
				v = static_cast<int>(SM_W(Game_screen_mode));
			else if (k.link == cfg_link::resolution_y)
				v = static_cast<int>(SM_H(Game_screen_mode));
			ok &= PHYSFSX_printf(f, "%s=%d\n", k.name, v) >= 0;
			break;
		}
		case cfg_kind::text: {
			const char *text = static_cast<const char *>(field);
			// The callsign goes to the file only, leaving GameCfg.LastPlayer unchanged; a null one
			// falls back to the record's text.
			if (k.link == cfg_link::callsign && config_hooks.current_callsign)
				if (const char *callsign = config_hooks.current_callsign())
					text = callsign;
			ok &= PHYSFSX_printf(f, "%s=%.*s\n", k.name, k.limit, text) >= 0;
			break;
		}
		}
	}
	// Closing counts as a write, since buffered bytes may fail to reach the disk only now, and it
	// must come before the rename.
	ok &= PHYSFSX_closeWritten(f, config_temp_file) != 0;
	if (!ok || !PHYSFSX_rename(config_temp_file, config_file)) {
		con_printf(CON_URGENT, "Configuration: cannot write %s: %s\n", config_file, PHYSFSX_lastError());
		PHYSFS_delete(config_temp_file);
		return 1;
	}
	return 0;
}
