/*
 * Builds the list of playable missions, loads one of them into Current_mission and holds the
 * side-scrolling settings that its companion file may change. build_mission_list puts the built-in
 * campaigns in first, then walks the "missions" directory, where read_mission_file takes title and
 * type from the top of each mission file. load_mission copies one entry into a fresh record and
 * fills its levels from a built-in table chosen by archive size or from the mission file, which
 * needs a companion file beside it. Path strings are heap copies owned by their entry or record,
 * and the short file name is a pointer into that same copy.
 */
#include "world/mission.h"

#include <limits.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "movie/movie.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "world/game_mode.h"
#include "world/netgame.h"

mission *Current_mission = nullptr;
int num_missions = -1;

// These starting values equal the fallbacks in Companion_keys; a change to one belongs in both
// places.
int level_camera_state_default = 1;
int lock_player_to_direction = 1;
uint8_t manual_camera_zoom = 1;
int camera_percent_freedom = 50;
int level_camera_speed_default = 20;
int reactor_camera_stop_offset = 0;
int escape_sequence_speed = 20;
uint8_t gravity = 0;
uint8_t gravity_on = 0;
int num_cam_triggers = 0;
// The first num_cam_triggers rates are the ones in force. Resetting the settings sets that count
// to 0 and leaves the old rates in the array.
int cam_speed_trigger[MAX_CAM_TRIGGERS];

namespace {

constexpr const char *Q2_HOG = "quelvor2.hog";
constexpr const char *Q2_DEMO_HOG = "q2demo.hog";
constexpr const char *Q1_HOG = "quelvor.hog";
constexpr const char *Q2_MISSION_FILENAME = "q2";
constexpr const char *Q2_MISSION_FILE = "q2.mn2";
constexpr const char *Q2_DEMO_MISSION_FILENAME = "q2demo";
constexpr const char *Q2_DEMO_TITLE = "Quelvor 2 Demo";
constexpr const char *Q2_EDITION_TITLE = "Quelvor 2 Vault Edition";
constexpr const char *Q1_MISSION_FILENAME = "quelvor";
constexpr const char *Q1_TITLE = "Quelvor: Ostrafel";
constexpr const char *Q1_DEMO_TITLE = "Quelvor Demo";
constexpr const char *Q1_EDITION_TITLE = "Quelvor: Vault Edition";
// Lines of mission and companion files: 79 characters and the terminator.
constexpr int LINE_SIZE = 80;
// Deeper than this the walk of "missions/" goes no further: no mission tree nests so far.
constexpr int MAX_MISSION_DEPTH = 32;

// The companion keys, in the order they are tried, with the range each may take. A value outside
// it is clamped, or refused where no nearby value means the same (the camera's state).
enum class setting_kind { integer, byte, gravity, triggers };
// keep takes the value as it is, clamp moves it to the nearer limit, and refuse leaves the setting
// at what it was before.
enum class range_rule { keep, clamp, refuse };
constexpr int NO_LIMIT = 0;
// The target must match the kind: an int for integer, a uint8_t for byte and gravity, because
// store_setting casts it without a check. The limits are inclusive and count for nothing under
// range_rule::keep.
struct companion_key {
	const char *key;
	setting_kind kind;
	void *target;
	int fallback;
	range_rule check = range_rule::keep;
	int low = NO_LIMIT, high = NO_LIMIT;
};

// Scroll rates: the keys keep them within this range in play.
constexpr int MAX_RATE = 100;

// A key matches as a prefix of the line and the first match ends the search, so a new key that
// starts with the text of another has to stand before it.
const companion_key Companion_keys[] = {
	{"camera_type", setting_kind::integer, &level_camera_state_default, 1, range_rule::refuse, 0, 3},
	{"lock_player_to_direction", setting_kind::integer, &lock_player_to_direction, 1},
	{"manual_camera_zoom", setting_kind::byte, &manual_camera_zoom, 1, range_rule::clamp, 0, 255},
	{"camera_percent_freedom", setting_kind::integer, &camera_percent_freedom, 50},
	{"camera_speed", setting_kind::integer, &level_camera_speed_default, 20, range_rule::clamp, -MAX_RATE, MAX_RATE},
	{"reactor_camera_stop_offset", setting_kind::integer, &reactor_camera_stop_offset, 0},
	{"escape_sequence_speed", setting_kind::integer, &escape_sequence_speed, 20, range_rule::clamp, -MAX_RATE,
	 MAX_RATE},
	{"gravity", setting_kind::gravity, &gravity, 0, range_rule::clamp, 0, 255},
	{"num_cam_triggers", setting_kind::triggers, &num_cam_triggers, 0, range_rule::clamp, 0, MAX_CAM_TRIGGERS},
};

// The value as the key's range allows, with a line naming the file, the key and the value when it
// was outside; false when the value is refused.
bool check_setting(const char *file, const char *key, range_rule check, int low, int high, int &value)
{
	if (check == range_rule::keep || (value >= low && value <= high))
		return true;
	// The value is left as read here; read_companion_file stores nothing on false, so
	// camera_type=7 leaves the default of 1 in force.
	if (check == range_rule::refuse) {
		con_printf(CON_URGENT, "%s: %s %d is outside %d..%d: refused\n", file, key, value, low, high);
		return false;
	}
	const int used = std::clamp(value, low, high);
	con_printf(CON_URGENT, "%s: %s %d is outside %d..%d: %d is used\n", file, key, value, low, high, used);
	value = used;
	return true;
}

void copy_name(char *to, std::size_t size, const char *from)
{
	std::snprintf(to, size, "%s", from);
}

// A line of a key's list: taken even past the end of the file, where it is empty. Lines of a list
// that runs past its table are read, so that they are not taken as keys, but not stored; once the
// file has ended they are not read either.
void read_list_line(char *buf, PHYSFS_File *f)
{
	PHYSFSX_fgets(buf, LINE_SIZE, f);
}

// A decimal integer as far as it reads, saturated to the range of an int.
int parse_int(const char *v)
{
	// Text without leading digits gives 0. Going through long long lets the clamp see the
	// overflow: "3000000000" becomes 2147483647.
	const long long n = std::strtoll(v, nullptr, 10);
	return static_cast<int>(std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Works on a zeroed or already freed entry too, since free ignores null. Both pointers are cleared
// because filename points into the block just released.
void free_entry(mission_list_entry &e)
{
	std::free(e.path);
	e.path = nullptr;
	e.filename = nullptr;
}

// The entry's path is its file name; the file name points into it.
bool set_builtin_path(mission_list_entry &e, const char *name)
{
	// The copy must come from malloc's family, because free_entry releases it with free.
	e.path = strdup(name);
	if (!e.path)
		return false;
	e.filename = e.path;
	return true;
}

void add_builtin_mission_to_list(mission_list_entry *list, int *count)
{
	mission_list_entry &e = list[*count];
	std::memset(&e, 0, sizeof e);
	// The full game's archive is asked for first and the demo's only when that gives -1. If both
	// give -1, the switch goes to its default case and tries the mission file.
	int size = PHYSFSX_fsize(Q2_HOG);
	if (size == -1)
		size = PHYSFSX_fsize(Q2_DEMO_HOG);
	switch (size) {
	case Q2_EDITION_HOGSIZE:
		if (!set_builtin_path(e, Q2_MISSION_FILENAME))
			Error("Out of memory for the mission list");
		copy_name(e.mission_name, sizeof e.mission_name, Q2_EDITION_TITLE);
		break;
	case Q2_SHAREWARE_HOGSIZE:
	case Q2_DEMO_HOGSIZE:
		if (!set_builtin_path(e, Q2_DEMO_MISSION_FILENAME))
			Error("Out of memory for the mission list");
		copy_name(e.mission_name, sizeof e.mission_name, Q2_DEMO_TITLE);
		break;
	default:
		Warning("Unknown hogsize %d, trying %s\n", size, Q2_MISSION_FILE);
		[[fallthrough]];
	case Q2_FULL_HOGSIZE:
	case Q2_FULL_HOGSIZE_2:
	case Q2_FULL_HOGSIZE_3:
		// This fills path, file name and title from the file; the assignments after the switch
		// then set version, flag and location the same way for each case.
		if (!read_mission_file(&e, Q2_MISSION_FILE, ML_CURDIR))
			Error("Could not find required mission file <%s>", Q2_MISSION_FILE);
		break;
	}
	e.game_version = 2;
	e.anarchy_only_flag = 0;
	e.location = ML_CURDIR;
	// A nonzero size is what marks this entry as the second game's built-in mission for
	// load_mission and free_mission.
	e.builtin_hogsize = size;
	++*count;
}

void add_q1_builtin_mission_to_list(mission_list_entry *list, int *count)
{
	if (!PHYSFSX_exists(Q1_HOG, 1))
		return;
	mission_list_entry &e = list[*count];
	std::memset(&e, 0, sizeof e);
	if (!set_builtin_path(e, Q1_MISSION_FILENAME))
		Error("Out of memory for the mission list");
	const int size = PHYSFSX_fsize(Q1_HOG);
	// load_mission_q1 switches on these sizes again to choose the levels, so a size with a level
	// set of its own needs a case in both functions.
	switch (size) {
	case 2339773:
	case 2365676:
	case 3370339:
		copy_name(e.mission_name, sizeof e.mission_name, Q1_DEMO_TITLE);
		break;
	case 4492107:
	case 4494862:
		copy_name(e.mission_name, sizeof e.mission_name, Q1_EDITION_TITLE);
		break;
	default:
		Warning("Unknown Q1 hogsize %d\n", size);
		[[fallthrough]];
	case 6856183:
	case 6856701:
	case 7261423:
	case 7456179:
		copy_name(e.mission_name, sizeof e.mission_name, Q1_TITLE);
		break;
	}
	e.game_version = 1;
	e.anarchy_only_flag = 0;
	e.location = ML_CURDIR;
	// Stays 0 although the mission is built in: load_mission recognises it by game version 1 and
	// the file name instead.
	e.builtin_hogsize = 0;
	++*count;
}

bool is_mission_file(const char *name)
{
	const char *dot = std::strrchr(name, '.');
	return dot && std::strlen(dot) == 4 && (!strcasecmp(dot, ".msn") || !strcasecmp(dot, ".mn2"));
}

bool is_directory(const char *name)
{
	PHYSFS_Stat st;
	return PHYSFS_stat(name, &st) && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

// A directory's identity on disk, so that a symbolic link back up the tree is walked once; a
// directory inside an archive cannot loop and is known by its name.
std::string directory_identity(const char *dir)
{
	char real[PATH_MAX_Q];
	if (PHYSFSX_getRealPath(dir, real)) {
		char resolved[PATH_MAX];
		if (realpath(real, resolved))
			return resolved;
	}
	// The prefix keeps these names apart from resolved paths, which begin with a slash.
	return std::string("vfs:") + dir;
}

// Shared by the whole recursion, so that the count limit and the set of visited directories hold
// across the tree and not per directory.
struct mission_walk {
	mission_list_entry *list;
	int *count;
	int anarchy_mode;
	std::set<std::string> visited;
};

// Goes depth first. Each candidate is read into the slot just past the count and becomes part of
// the list only when the count is raised, so a rejected one is overwritten by the next.
void add_missions_in(mission_walk &walk, const std::string &dir, int depth)
{
	// insert reports false for a directory already in the set, which ends the walk there.
	// "missions" itself has depth 0.
	if (depth > MAX_MISSION_DEPTH || !walk.visited.insert(directory_identity(dir.c_str())).second)
		return;
	char **names = PHYSFS_enumerateFiles(dir.c_str());
	if (!names)
		return;
	for (char **i = names; *i && *walk.count < MAX_MISSIONS; ++i) {
		if (dir.size() + 1 + std::strlen(*i) > PATH_MAX_Q - 2)
			continue;
		// The walk starts at "missions", so each path begins with "missions/" and the cut below is
		// valid: "missions/sub/x.mn2" is passed on as "sub/x.mn2".
		const std::string path = dir + "/" + *i;
		if (is_directory(path.c_str())) {
			add_missions_in(walk, path, depth + 1);
			continue;
		}
		if (!is_mission_file(*i))
			continue;
		mission_list_entry &e = walk.list[*walk.count];
		// The slot may still hold fields of a candidate that was rejected before.
		std::memset(&e, 0, sizeof e);
		// Relative to "missions/".
		if (!read_mission_file(&e, path.c_str() + std::strlen("missions/"), ML_MISSIONDIR))
			continue;
		if (e.anarchy_only_flag && !walk.anarchy_mode) {
			// The slot is about to be reused and cleared, which would lose the only pointer to the
			// path.
			free_entry(e);
			continue;
		}
		e.builtin_hogsize = 0;
		++*walk.count;
	}
	PHYSFS_freeList(names);
}

void add_missions_to_list(mission_list_entry *list, int *count, int anarchy_mode)
{
	mission_walk walk{list, count, anarchy_mode, {}};
	add_missions_in(walk, "missions", 0);
}

// Swaps the first entry of that name, searched from *top on, into position *top and moves *top
// past it. Entries promoted earlier are not touched, and nothing changes when the name is missing.
// The entry swapped out lands further down, which does no harm because the rest is sorted
// afterwards.
void promote(mission_list_entry *list, int count, const char *name, int *top)
{
	for (int i = *top; i < count; ++i)
		if (list[i].filename && !strcasecmp(list[i].filename, name)) {
			std::swap(list[i], list[*top]);
			++*top;
			return;
		}
}

bool ml_sort_func(const mission_list_entry &a, const mission_list_entry &b)
{
	return strcasecmp(a.mission_name, b.mission_name) < 0;
}

// The title value: cut at ";", trailing white space removed, at most 25 characters.
void set_title(mission_list_entry *mission, char *value)
{
	// The cut comes before the trimming so that blanks in front of the ";" go too: "Foo  ; note"
	// becomes "Foo".
	if (char *semi = std::strchr(value, ';'))
		*semi = 0;
	std::size_t n = std::strlen(value);
	while (n && std::isspace(static_cast<unsigned char>(value[n - 1])))
		value[--n] = 0;
	std::snprintf(mission->mission_name, sizeof mission->mission_name, "%.*s", MISSION_NAME_LEN, value);
}

// The built-in level tables.
void set_level_names(mission &m, const char *fmt, int first, int last)
{
	// Appends after the levels already there, so calls can be chained: two calls for 1 to 4 fill
	// rows 0 to 7 and leave last_level at 8. Level n is in row n - 1. The record must start
	// zeroed, and the total must stay within MAX_LEVELS_PER_MISSION, which is not checked here.
	for (int i = first; i <= last; ++i)
		std::snprintf(m.level_names[m.last_level++], sizeof m.level_names[0], fmt, i);
}

void add_secret(mission &m, const char *name, int base)
{
	const int n = m.n_secret_levels++;
	copy_name(m.secret_level_names[n], sizeof m.secret_level_names[n], name);
	m.secret_level_table[n] = static_cast<uint8_t>(base);
	// Secret levels are numbered downwards: after the third call the count is 3 and this is -3.
	m.last_secret_level = static_cast<int8_t>(-m.n_secret_levels);
}

void load_mission_q1(mission &m)
{
	switch (PHYSFSX_fsize(Q1_HOG)) {
	case 2339773:
	case 2365676:
		set_level_names(m, "level%02d.skl", 1, 7);
		copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "briefing.txb");
		copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "ending.txb");
		break;
	case 3370339:
		set_level_names(m, "level%02d.skl", 1, 3);
		copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "briefing.txb");
		copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "ending.txb");
		break;
	case 4492107:
	case 4494862:
		set_level_names(m, "level%02d.rkl", 1, 14);
		// Row 14, the fifteenth level, whose name does not follow the pattern of the others.
		copy_name(m.level_names[m.last_level++], sizeof m.level_names[0], "vault15.rkl");
		add_secret(m, "levels1.rkl", 10);
		copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "vaultbr.txb");
		copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "vaulten.txb");
		break;
	default:
		set_level_names(m, "level%02d.rkl", 1, 27);
		add_secret(m, "levels1.rkl", 10);
		add_secret(m, "levels2.rkl", 21);
		add_secret(m, "levels3.rkl", 24);
		copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "briefing.txb");
		copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "endreg.txb");
		break;
	}
}

// The second game's demo and edition rows; false for a size that reads its mission file.
bool load_mission_q2_table(mission &m)
{
	// A row that returns true spares load_mission the mission and companion files; false sends it
	// on to read them.
	switch (m.builtin_hogsize) {
	case Q2_DEMO_HOGSIZE:
		set_level_names(m, "q2leva-%d.rl2", 1, 4);
		add_secret(m, "q2leva-s.rl2", 1);
		break;
	case Q2_SHAREWARE_HOGSIZE:
		set_level_names(m, "q2leva-%d.sl2", 1, 3);
		break;
	case Q2_EDITION_HOGSIZE:
		set_level_names(m, "q2leva-%d.rl2", 1, 4);
		set_level_names(m, "q2levb-%d.rl2", 1, 4);
		add_secret(m, "q2leva-s.rl2", 1);
		add_secret(m, "q2levb-s.rl2", 5);
		copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "vault2.txb");
		copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "vault2e.txb");
		copy_name(m.mission_name, sizeof m.mission_name, Q2_EDITION_TITLE);
		m.game_version = 2;
		m.anarchy_only_flag = 0;
		return true;
	default:
		return false;
	}
	// The two demo sizes get here by break and share these texts; the edition has set its own and
	// returned.
	copy_name(m.briefing_text_filename, sizeof m.briefing_text_filename, "brief2.txb");
	copy_name(m.ending_text_filename, sizeof m.ending_text_filename, "ending2.txb");
	copy_name(m.mission_name, sizeof m.mission_name, Q2_DEMO_TITLE);
	m.game_version = 2;
	m.anarchy_only_flag = 0;
	return true;
}

// The name with ".tex" when that file exists, else with ".txb", cut to 12 characters.
void set_text_name(char *out, const char *base)
{
	char name[PATH_MAX_Q];
	std::snprintf(name, sizeof name, "%s.tex", base);
	// The ".txb" name is taken without a further test. out needs room for MISSION_FILENAME_LEN + 1
	// bytes.
	if (!PHYSFSX_exists(name, 1))
		std::snprintf(name, sizeof name, "%s.txb", base);
	const std::size_t n = std::min<std::size_t>(std::strlen(name), MISSION_FILENAME_LEN);
	std::memcpy(out, name, n);
	out[n] = 0;
}

// A "briefing" or "ending" value: the file with ".tex", else ".txb", when it exists.
void set_text_value(char *out, char *value)
{
	// When no file is found, out is not written, so a name set earlier by load_mission stays. The
	// extension given does not matter: "brief.txb" tries "brief.tex" first, then "brief.txb".
	add_term(value);
	const std::size_t n = std::strlen(value);
	if (n < 1 || n > MISSION_FILENAME_LEN)
		return;
	char base[MISSION_FILENAME_LEN + 1];
	copy_name(base, sizeof base, value);
	if (char *dot = std::strrchr(base, '.'))
		*dot = 0;
	for (const char *ext : {".tex", ".txb"}) {
		char name[MISSION_FILENAME_LEN + 8];
		std::snprintf(name, sizeof name, "%s%s", base, ext);
		// A name that does not fit the record would name another file once cut.
		if (std::strlen(name) <= MISSION_FILENAME_LEN && PHYSFSX_exists(name, 1)) {
			copy_name(out, MISSION_FILENAME_LEN + 1, name);
			return;
		}
	}
}

// Not for the triggers kind, whose target is an int and would get a single byte written. Byte
// values must already lie in 0 to 255, or the cast would wrap them.
void store_setting(const companion_key &k, int value)
{
	if (k.kind == setting_kind::integer)
		*static_cast<int *>(k.target) = value;
	else
		*static_cast<uint8_t *>(k.target) = static_cast<uint8_t>(value);
}

void read_companion_file(PHYSFS_File *f, const char *file)
{
	char buf[LINE_SIZE];
	while (PHYSFSX_fgets(buf, sizeof buf, f)) {
		for (const companion_key &k : Companion_keys) {
			if (!istok(buf, k.key))
				continue;
			char *v = get_value(buf);
			// A key with nothing after its "=" leaves the setting as it was.
			if (!v)
				break;
			add_term(v);
			int value = parse_int(v);
			switch (k.kind) {
			case setting_kind::integer:
			case setting_kind::byte:
				if (check_setting(file, k.key, k.check, k.low, k.high, value))
					store_setting(k, value);
				break;
			case setting_kind::gravity:
				// The result can be ignored because the clamp rule does not refuse: 300 is stored
				// as 255. The key turns gravity on even when its value is 0.
				check_setting(file, k.key, k.check, k.low, k.high, value);
				store_setting(k, value);
				gravity_on = 1;
				break;
			case setting_kind::triggers: {
				// The rate lines announced are read even past the table, so that none is taken as a key.
				const int announced = value;
				// Cuts value in place, which is why the announced number is saved first. With 60
				// announced, 50 rates are stored and the next 10 lines are read and dropped; a
				// negative number gives 0 and no lines are read.
				check_setting(file, k.key, k.check, k.low, k.high, value);
				const int stored = value;
				num_cam_triggers = stored;
				char line[LINE_SIZE];
				// Up to the stored count, lines are taken even after the end of the file, where an
				// empty line parses as rate 0. Beyond it the end of the file stops the loop, so a
				// huge announced number cannot keep it running.
				for (int i = 0; i < announced && (i < stored || !PHYSFS_eof(f)); ++i) {
					read_list_line(line, f);
					add_term(line);
					if (i >= stored)
						continue;
					int rate = parse_int(line);
					check_setting(file, "camera trigger rate", range_rule::clamp, -MAX_RATE, MAX_RATE, rate);
					cam_speed_trigger[i] = rate;
				}
				break;
			}
			}
			break;
		}
	}
}

void read_level_list(mission &m, char *value, PHYSFS_File *f)
{
	add_term(value);
	const int n = parse_int(value);
	char line[LINE_SIZE];
	bool told = false;
	// The same scheme as for the trigger rates: while the table has room each announced line fills
	// a row, and once it is full lines are consumed until the list or the file ends.
	for (int i = 0; i < n && (m.last_level < MAX_LEVELS_PER_MISSION || !PHYSFS_eof(f)); ++i) {
		read_list_line(line, f);
		add_term(line);
		// Ends the list instead of storing a cut name, which would name another file. The lines
		// after it go back to read_mission_lines and are tried as keys.
		if (std::strlen(line) > MISSION_FILENAME_LEN)
			break;
		if (m.last_level >= MAX_LEVELS_PER_MISSION) {
			if (!told)
				con_printf(CON_URGENT, "Mission %s: more than %d levels; the rest are not kept\n", m.filename,
				           MAX_LEVELS_PER_MISSION);
			told = true;
			continue;
		}
		copy_name(m.level_names[m.last_level], sizeof m.level_names[0], line);
		++m.last_level;
	}
}

void read_secret_list(mission &m, char *value, PHYSFS_File *f)
{
	add_term(value);
	const int n = parse_int(value);
	// This is the announced number, limited to the table; last_secret_level counts the entries
	// that were accepted, so the two differ when the list breaks off early.
	m.n_secret_levels = static_cast<uint8_t>(std::clamp(n, 0, MAX_SECRET_LEVELS_PER_MISSION));
	if (n > MAX_SECRET_LEVELS_PER_MISSION)
		con_printf(CON_URGENT, "Mission %s: %d secret levels are more than %d; the rest are not kept\n", m.filename, n,
		           MAX_SECRET_LEVELS_PER_MISSION);
	char line[LINE_SIZE];
	for (int i = 0; i < n; ++i) {
		// The next free slot follows from the negative count: -2 means slots 0 and 1 are taken and
		// slot 2 is next.
		const int slot = -m.last_secret_level;
		if (slot >= MAX_SECRET_LEVELS_PER_MISSION && PHYSFS_eof(f))
			break;
		read_list_line(line, f);
		// A line reads "file,level". One without a comma ends the list, as does the empty line met
		// past the end of the file.
		char *comma = std::strchr(line, ',');
		if (!comma)
			break;
		*comma = 0;
		// Done after the comma is cut out, so that blanks between the name and the comma are
		// dropped as well.
		add_term(line);
		if (std::strlen(line) > MISSION_FILENAME_LEN)
			break;
		if (slot >= MAX_SECRET_LEVELS_PER_MISSION)
			continue;
		copy_name(m.secret_level_names[slot], sizeof m.secret_level_names[slot], line);
		const int base = parse_int(comma + 1);
		// The table holds bytes, so a number outside 0 to 255 is not stored.
		if (base >= 0 && base <= UINT8_MAX)
			m.secret_level_table[slot] = static_cast<uint8_t>(base);
		// The entrance must be a regular level read so far, so num_levels has to come before
		// num_secrets in the file; with last_level still 0 the first entry ends the list. The slot
		// has been written by then but does not count, since last_secret_level is not moved.
		if (base < 1 || base > m.last_level)
			break;
		--m.last_secret_level;
	}
}

void read_mission_lines(mission &m, PHYSFS_File *f)
{
	char buf[LINE_SIZE];
	while (PHYSFSX_fgets(buf, sizeof buf, f)) {
		// "name" and "type" were dealt with by read_mission_file when the list was built; they are
		// matched here and passed over.
		if (istok(buf, "name")) {
		} else if (istok(buf, "xname")) {
			// The first of "xname" and "zname" decides; a later one does not change it.
			if (!m.enhanced)
				m.enhanced = 1;
		} else if (istok(buf, "zname")) {
			if (!m.enhanced)
				m.enhanced = 2;
		} else if (istok(buf, "type")) {
		} else if (istok(buf, "briefing")) {
			if (char *v = get_value(buf))
				set_text_value(m.briefing_text_filename, v);
		} else if (istok(buf, "ending")) {
			if (char *v = get_value(buf))
				set_text_value(m.ending_text_filename, v);
		} else if (istok(buf, "num_levels")) {
			// The list is consumed from the same file, so the loop goes on with the line after it.
			if (char *v = get_value(buf))
				read_level_list(m, v, f);
		} else if (istok(buf, "num_secrets")) {
			if (char *v = get_value(buf))
				read_secret_list(m, v, f);
		}
	}
}

void free_mission_record(mission *m)
{
	if (!m)
		return;
	std::free(m->path);
	std::free(m);
}

// Returns 0 so that load_mission can leave with it in one statement. The pointer is cleared
// because it may already refer to the record being freed.
int fail_load(mission *m)
{
	free_mission_record(m);
	Current_mission = nullptr;
	return 0;
}

// The mission's own archive, "missions/PATH.hog" (or "PATH.hog" at the root).
void mission_archive_name(char *out, std::size_t size, const mission &m)
{
	// Adding and removing the archive both build its name here, so that they agree. The path keeps
	// its subdirectory: "sub/x" gives "missions/sub/x.hog".
	std::snprintf(out, size, "%s%s.hog", m.location == ML_MISSIONDIR ? "missions/" : "", m.path);
}

// Frees every slot's path (entries past the count have none) and the array.
struct list_free {
	void operator()(mission_list_entry *list) const
	{
		// Goes over the full table instead of num_missions, because that count is set only once a
		// list is complete and a fatal error may unwind before. It relies on calloc having made
		// unused paths null.
		for (int i = 0; i < MAX_MISSIONS; ++i)
			free_entry(list[i]);
		std::free(list);
	}
};

} // namespace

void set_mission_companion_defaults()
{
	// The trigger count is an int, which store_setting would not write whole. gravity_on has no
	// row in the table and is reset by itself.
	for (const companion_key &k : Companion_keys)
		if (k.kind == setting_kind::triggers)
			num_cam_triggers = k.fallback;
		else
			store_setting(k, k.fallback);
	gravity_on = 0;
}

int istok(const char *buf, const char *tok)
{
	return strncasecmp(buf, tok, std::strlen(tok)) == 0;
}

char *get_value(char *buf)
{
	char *t = std::strchr(buf, '=');
	if (!t)
		return nullptr;
	++t;
	while (*t && std::isspace(static_cast<unsigned char>(*t)))
		++t;
	return *t ? t : nullptr;
}

void add_term(char *s)
{
	while (*s && !std::isspace(static_cast<unsigned char>(*s)))
		++s;
	*s = 0;
}

char *get_parm_value(const char *parm, PHYSFS_File *f)
{
	// The returned value points into this buffer and lasts until the next call, so a caller must
	// use or copy it before reading another line. A line is consumed even when its key does not
	// match.
	static char buf[LINE_SIZE];
	if (!PHYSFSX_fgets(buf, sizeof buf, f))
		return nullptr;
	return istok(buf, parm) ? get_value(buf) : nullptr;
}

int read_mission_file(mission_list_entry *mission, const char *filename, int location)
{
	char path[PATH_MAX_Q];
	if (std::snprintf(path, sizeof path, "%s%s", location == ML_MISSIONDIR ? "missions/" : "", filename) >=
	    static_cast<int>(sizeof path))
		return 0;
	PHYSFSX_file f(PHYSFSX_openReadBuffered(path));
	if (!f)
		return 0;

	const char *base = std::strrchr(filename, '/');
	base = base ? base + 1 : filename;
	const char *first_dot = std::strchr(base, '.');
	if (!first_dot)
		return 0;
	const char *p = first_dot + 1;
	// The third character after the dot decides: "mn2" has a 2 there and gives version 2, "msn"
	// gives 1.
	mission->game_version = std::strlen(p) >= 3 && p[2] == '2' ? 2 : 1;

	char *stored = strdup(filename);
	if (!stored)
		return 0;
	if (char *dot = std::strrchr(stored, '.'); dot && dot >= stored + (base - filename))
		*dot = 0;
	mission->path = stored;
	// The offset of the last component is the same in the copy: for "sub/x.mn2" it is 4, the copy
	// is "sub/x" and this points at "x".
	mission->filename = stored + (base - filename);
	mission->location = location;
	mission->anarchy_only_flag = 0;

	char *value = get_parm_value("name", f.get());
	for (const char *alt : {"xname", "zname"}) {
		if (value)
			break;
		// The failed attempt consumed the first line, so each further key starts again at the top;
		// the title must therefore be on the first line.
		PHYSFS_seek(f.get(), 0);
		value = get_parm_value(alt, f.get());
	}
	if (!value) {
		// The path was stored before the title was known, so a refusal has to release it; callers
		// need not free anything after a 0.
		free_entry(*mission);
		return 0;
	}
	// Must come before "type" is read, which overwrites the buffer value points into.
	set_title(mission, value);

	// Looks at just the line after the title; with another key there the mission counts as a
	// normal one.
	if (char *type = get_parm_value("type", f.get()))
		if (!strncasecmp(type, "anarchy", 7))
			mission->anarchy_only_flag = 1;
	return 1;
}

mission_list_entry *build_mission_list(int anarchy_mode)
{
	// Held until it is returned: freed when a fatal error unwinds (tests and fuzzers throw).
	std::unique_ptr<mission_list_entry, list_free> held(
		static_cast<mission_list_entry *>(std::calloc(MAX_MISSIONS, sizeof(mission_list_entry))));
	mission_list_entry *list = held.get();
	if (!list)
		Error("Out of memory for the mission list");
	int count = 0;
	add_builtin_mission_to_list(list, &count);
	// Copied while this mission is still at index 0; promoting the first game's entry moves it.
	// The name depends on the archive found, for instance "q2" or "q2demo".
	const std::string q2_name = list[0].filename;
	add_q1_builtin_mission_to_list(list, &count);
	add_missions_to_list(list, &count, anarchy_mode);

	// The calls set the final order: first game, second game, then "q2k", each if present. Sorting
	// starts behind them, and its stability keeps entries with equal titles in the order they
	// stood.
	int top = 0;
	promote(list, count, Q1_MISSION_FILENAME, &top);
	promote(list, count, q2_name.c_str(), &top);
	promote(list, count, "q2k", &top);
	std::stable_sort(list + top, list + count, ml_sort_func);
	num_missions = count;
	// Ownership passes to the caller, who gives the list back through free_mission_list.
	return held.release();
}

void free_mission_list(mission_list_entry *list)
{
	if (!list)
		return;
	list_free{}(list);
	num_missions = 0;
}

int load_mission(const mission_list_entry *entry)
{
	free_mission();
	// Zeroed memory matters: the level tables append from a last_level of 0, and unset names must
	// be empty strings.
	auto *m = static_cast<mission *>(std::calloc(1, sizeof(mission)));
	if (!m)
		return 0;
	// A copy of its own lets the record outlive the list, which load_mission_by_name frees as it
	// returns.
	m->path = strdup(entry->path);
	if (!m->path)
		return fail_load(m);
	m->filename = m->path + (entry->filename - entry->path);
	m->builtin_hogsize = entry->builtin_hogsize;
	copy_name(m->mission_name, sizeof m->mission_name, entry->mission_name);
	m->game_version = entry->game_version;
	m->anarchy_only_flag = entry->anarchy_only_flag;
	m->location = entry->location;
	// From here on a failure has to leave through fail_load, or this would point at a freed
	// record.
	Current_mission = m;

	if (m->game_version == 1) {
		// Done for add-on missions of the first game too; a missing archive only brings a warning.
		if (!PHYSFSX_addRelToSearchPath(Q1_HOG, 1))
			Warning("%s not available, this mission may be missing some files required for briefings and exit sequence\n",
			        Q1_HOG);
		if (!std::strcmp(m->filename, Q1_MISSION_FILENAME)) {
			load_mission_q1(*m);
			return 1;
		}
	}
	if (m->builtin_hogsize) {
		if (load_mission_q2_table(*m))
			return 1;
		// Reached when the size has no table row and "q2.mn2" is to be read; a "briefing" line
		// there can replace this name.
		copy_name(m->briefing_text_filename, sizeof m->briefing_text_filename, "robot.txb");
	}

	char name[PATH_MAX_Q];
	const char *prefix = m->location == ML_MISSIONDIR ? "missions/" : "";
	if (std::snprintf(name, sizeof name, "%s%s%s", prefix, m->path, m->game_version == 2 ? ".mn2" : ".msn") >=
	    static_cast<int>(sizeof name))
		return fail_load(m);
	PHYSFSX_file mission_file(PHYSFSX_openReadBuffered(name));
	char companion_name[PATH_MAX_Q];
	std::snprintf(companion_name, sizeof companion_name, "%s%s.mnc", prefix, m->path);
	PHYSFSX_file companion_file(PHYSFSX_openReadBuffered(companion_name));
	// Both files are required: a mission without its ".mnc" file does not load.
	if (!mission_file || !companion_file)
		return fail_load(m);

	if (!m->builtin_hogsize) {
		mission_archive_name(name, sizeof name, *m);
		// The archive is added before the text names are set, so that their existence tests can
		// find files inside it.
		if (PHYSFSX_exists(name, 1))
			PHYSFSX_addRelToSearchPath(name, 0);
		set_text_name(m->briefing_text_filename, m->filename);
		set_text_name(m->ending_text_filename, m->filename);
	}

	// Comes before the file is read, so that keys it leaves out do not keep the previous mission's
	// values.
	set_mission_companion_defaults();
	read_companion_file(companion_file.get(), companion_name);
	read_mission_lines(*m, mission_file.get());
	mission_file.reset();
	companion_file.reset();

	if (m->last_level == 0)
		return fail_load(m);

	// Missions filled from a built-in table have returned before this point, so the data is read
	// again just for those loaded from a mission file.
	free_polygon_models();
	read_hamfile((Game_mode & GAME_MODE_NETWORK) && Netgame.first_game_weapons);
	if (m->enhanced) {
		char ham[MISSION_FILENAME_LEN + 8];
		std::snprintf(ham, sizeof ham, "%.12s.ham", m->filename);
		bm_read_extra_robots(ham, m->enhanced);
		init_extra_robot_movie(m->filename);
	}
	return 1;
}

int load_mission_by_name(const char *mission_name)
{
	// Freed as well when a fatal error in the mission's extra data unwinds.
	std::unique_ptr<mission_list_entry, list_free> list(build_mission_list(1));
	int found = 0;
	for (int i = 0; i < num_missions; ++i)
		if (!strcasecmp(mission_name, list.get()[i].filename))
			found = load_mission(&list.get()[i]);
	return found;
}

void free_mission()
{
	if (!Current_mission)
		return;
	// The first game's built-in mission has size 0 as well; its path gives "quelvor.hog", the
	// archive load_mission added. The name has to be built before the record is freed.
	if (!Current_mission->builtin_hogsize) {
		char name[PATH_MAX_Q];
		mission_archive_name(name, sizeof name, *Current_mission);
		PHYSFSX_removeRelFromSearchPath(name);
	}
	free_mission_record(Current_mission);
	Current_mission = nullptr;
}
