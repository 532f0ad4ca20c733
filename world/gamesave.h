#pragma once
// Level files: the header (by level version), the mine section, and the game-data section with
// the objects, walls, triggers, the reactor's sides, robot makers and lighting records, read into
// the world tables; then the repairs and the set-up a new level needs.
// Counts beyond their tables and records that name what the level does not hold refuse the
// level; a short read of a required value is fatal with the reader's message.
#include <physfs.h>

#include "data/polyobj.h"
#include "math/vecmat.h"
#include "util/physfsx.h"

struct object;

constexpr int LEVEL_NAME_LEN = 36;
constexpr int GAMEDATA_SIGNATURE = 0x6705;
constexpr int GAMEDATA_MIN_VERSION = 22;

// The level file's version (1 to 8 for the levels the game reads).
extern int Gamesave_current_version;
// The name of the level file that was opened.
extern char Gamesave_current_filename[PATH_MAX_Q];
// The level's name and palette file.
extern char Current_level_name[LEVEL_NAME_LEN];
extern char Current_level_palette[POF_NAME_LENGTH + 1];
// The model files the level's objects name by number.
extern int N_save_pof_names;
extern char Save_pof_names[MAX_POLYGON_MODELS][POF_NAME_LENGTH + 1];
// Robots and player starts the level began with.
extern int Gamesave_num_org_robots;
extern int Gamesave_num_players;
// Where a return from the secret level puts the ship.
extern int Secret_return_segment;
extern vms_matrix Secret_return_orient;
// Whether the list of sliding textures was gathered for the mine; a level load clears it.
extern int Slide_segs_computed;

// Reads the level file of that name (or "missions/" and the name): 0, 2 when the mine section
// was refused, 3 when the game-data section was. A file that cannot be opened is fatal.
int load_level(const char *filename_passed);
// Reads the game-data section at the file's position: -1 when it is refused, else 0.
int load_game_data(PHYSFS_File *fp);
// One stored object record of that game-data version.
void read_object(object *obj, PHYSFS_File *f, int version);
// The repairs a freshly read object gets.
void verify_object(object *obj);
// The repairs of two levels of the built-in missions, each made only on the exact data it mends
// (a level file of that length, its mine as read); load_level makes them after the mine.
void apply_level_fixups(PHYSFS_sint64 file_length);
