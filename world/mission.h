#pragma once
// Missions: the list of missions there are (the two built-in campaigns and the add-on missions
// below "missions/"), the current mission with its levels, and the mission's companion settings
// file with the side-scrolling camera settings and gravity. Mission and companion files are
// plain text, read line by line: a line ends at LF, CR or CR LF, or after 79 characters, and
// keys match case-insensitively at a line's start.
// Loading a mission reads the game data file again.
#include <physfs.h>

#include <cstdint>

constexpr int MAX_MISSIONS = 5000;
constexpr int MAX_LEVELS_PER_MISSION = 30;
constexpr int MAX_SECRET_LEVELS_PER_MISSION = 6;
constexpr int MISSION_NAME_LEN = 25;
constexpr int MISSION_FILENAME_LEN = 12;  // level, briefing and ending file names
constexpr int MAX_CAM_TRIGGERS = 50;

// Where a mission file lies: the search path's root, or below "missions/".
enum : int { ML_CURDIR = 0, ML_MISSIONDIR = 1 };

// The built-in archive sizes that have a meaning of their own.
constexpr int Q2_SHAREWARE_HOGSIZE = 2292566;
constexpr int Q2_DEMO_HOGSIZE = 4292746;
constexpr int Q2_EDITION_HOGSIZE = 6132957;
constexpr int Q2_FULL_HOGSIZE = 7107354;
constexpr int Q2_FULL_HOGSIZE_2 = 7110007;
constexpr int Q2_FULL_HOGSIZE_3 = 7595079;

struct mission_list_entry {
	char *filename;        // into path: its last component, the mission's short name
	int builtin_hogsize;   // the second game's main archive size for its built-in mission, else 0
	char mission_name[MISSION_NAME_LEN + 1];
	uint8_t game_version;  // 1 first-game missions (".msn"), 2 second-game ones (".mn2")
	uint8_t anarchy_only_flag;
	char *path;            // owned: the mission file without extension, relative to location
	int location;          // ML_CURDIR or ML_MISSIONDIR
};

struct mission {
	char *filename;  // into path
	int builtin_hogsize;
	char mission_name[MISSION_NAME_LEN + 1];
	uint8_t game_version;
	uint8_t anarchy_only_flag;
	char *path;
	int location;
	uint8_t enhanced;  // 1 or 2 when the mission brings extra game data of that kind
	char briefing_text_filename[MISSION_FILENAME_LEN + 1];  // empty when none
	char ending_text_filename[MISSION_FILENAME_LEN + 1];
	uint8_t last_level;         // regular levels 1 to last_level
	int8_t last_secret_level;   // minus the number of secret levels read (-1, -2, ...)
	uint8_t n_secret_levels;    // as the mission file announces, at most 6
	uint8_t secret_level_table[MAX_SECRET_LEVELS_PER_MISSION];  // the level each secret one is entered from
	char level_names[MAX_LEVELS_PER_MISSION][MISSION_FILENAME_LEN + 1];
	char secret_level_names[MAX_SECRET_LEVELS_PER_MISSION][MISSION_FILENAME_LEN + 1];
};

// The loaded mission, null when none.
extern mission *Current_mission;
// The entries of the last list built (-1 before the first).
extern int num_missions;

// The companion settings: the camera state and scroll rate levels start with (0 follow the
// player, 1 scroll, 2 paused, 3 stopped; the camera's speed is the rate times 140000), whether
// the ship faces the scrolling direction, whether the zoom control moves the camera, two values
// kept but not used by play, the rate after the reactor's death, gravity (while gravity_on and
// nonzero, the amount by which vertical velocity drops per second), and the rates the level's
// camera triggers switch to, in the order the camera reaches them.
extern int level_camera_state_default;
extern int lock_player_to_direction;
extern uint8_t manual_camera_zoom;
extern int camera_percent_freedom;
extern int level_camera_speed_default;
extern int reactor_camera_stop_offset;
extern int escape_sequence_speed;
extern uint8_t gravity;
extern uint8_t gravity_on;
extern int num_cam_triggers;
extern int cam_speed_trigger[MAX_CAM_TRIGGERS];

// The companion settings before any file sets them.
void set_mission_companion_defaults();

// A new list (num_missions entries, room for MAX_MISSIONS): the second game's built-in mission,
// the first game's when its archive is there, and the add-on missions; the built-ins first, the
// rest by title. With anarchy_mode 0 anarchy-only missions are left out. Fatal when the second
// game's mission is not recognised and its mission file "q2.mn2" cannot be read.
mission_list_entry *build_mission_list(int anarchy_mode);
void free_mission_list(mission_list_entry *list);

// Fills the entry from the mission file at the path ("missions/" in front for ML_MISSIONDIR):
// its name, title and flags; 0 when it cannot be opened or its first line names no title.
int read_mission_file(mission_list_entry *mission, const char *filename, int location);

// Frees the current mission and loads the entry's: 1, or 0 with Current_mission null.
int load_mission(const mission_list_entry *mission);
// Loads every listed mission of that file name in turn (anarchy-only ones too); the result of the
// last load, 0 when none matched.
int load_mission_by_name(const char *mission_name);
// Removes an add-on mission's archive from the search path and frees the record.
void free_mission();

// The line helpers. istok: the line begins with the key (case-insensitive). get_value: the text
// after the first "=", leading white space skipped; null without "=" or when nothing follows.
// add_term: cuts the text at its first white-space character. get_parm_value: reads one line,
// its value when it begins with the key, else null.
int istok(const char *buf, const char *tok);
char *get_value(char *buf);
void add_term(char *s);
char *get_parm_value(const char *parm, PHYSFS_File *f);
