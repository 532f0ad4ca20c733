#pragma once
// Data that missions and levels bring over the game data: a mission's extra game data (appended
// after the game's own weapons, robots, joints, models and object bitmaps), a level's robot
// replacements (".HXM", single entries overwritten), a level's bitmap replacements (".POG",
// archive bitmaps replaced by pixels kept in one block, never paged), extra object bitmaps read
// from pictures, and the exit tower's models. Reading the game data file again, switching
// bitmap archives or the next load undoes them.

// Where a mission's extras start in each table, and how many it may add.
constexpr int EXTRA_WEAPONS_START = 62, MAX_EXTRA_WEAPONS = 8;
constexpr int EXTRA_ROBOTS_START = 66, MAX_EXTRA_ROBOTS = 19;
constexpr int EXTRA_JOINTS_START = 1145, MAX_EXTRA_JOINTS = 455;
constexpr int EXTRA_MODELS_START = 166, MAX_EXTRA_MODELS = 34;
constexpr int EXTRA_OBJ_BITMAPS_START = 422, MAX_EXTRA_OBJ_BITMAPS = 188;
constexpr int EXTRA_OBJ_BITMAP_PTRS_START = 502, MAX_EXTRA_OBJ_BITMAP_PTRS = 108;

// The first game's bitmap archive of this length holds the exit models too.
constexpr long long Q1_EXIT_ARCHIVE_LENGTH = 4920305;
constexpr long Q1_EXIT_RECORDS_AT = 91848, Q1_EXIT_DATA_AT = 383390;

// Set once a level's robot replacements were read: the next level reads the game data again.
extern int Robot_replacements_loaded;
// The ends of the object-bitmap and texture-slot entries a mission's extra data filled (0 when
// none): a model's texture slot below them is in use even past N_ObjBitmaps.
extern int Extra_obj_bitmaps_end, Extra_obj_bitmap_ptrs_end;

// Reads a mission's extra game data (kind 1, or kind 2 with its "MAHX" signature; another
// signature leaves everything as it is). A missing or short file and too many (or a negative
// number of) extras are fatal.
void bm_read_extra_robots(const char *fname, int type);
// Reads the ".HXM" named after the level file, when there is one. A bad signature or version,
// and an entry number outside its table, are fatal.
void load_robot_replacements(const char *level_name);
// Reads the ".POG" named after the level file, when there is one; a file with a bad signature
// or version, a target outside the archive's bitmaps or data outside its block is ignored.
void load_bitmap_replacements(const char *level_name);
// Frees the replacement block; bitmaps that showed its pixels get the archive's back first.
void release_bitmap_replacements();
// Appends the exit tower's models and their six object bitmaps; 1, or 0 when no source has
// them (logged).
int load_exit_models();
// Appends one 64 by 64 object bitmap, read from a picture or from the first game's archive;
// null when neither has it. Another size is fatal.
struct grs_bitmap;
grs_bitmap *bm_load_extra_objbitmap(const char *name);
// Reads a picture into the next extra bitmap slot, in the current palette; its index, or 0.
int read_extra_bitmap_iff(const char *filename);
void bm_free_extra_objbitmaps();
void bm_free_extra_models();
