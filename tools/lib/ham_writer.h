#pragma once
// Writer of game data files (".ham"), little-endian: "HAM!", the version (s32), before version 3
// the position of the file's own sound table (s32), then the tables in this order, each after
// an s32 count unless said otherwise:
//   textures: the count, the bitmap indices (u16), then as many 20-byte texture records
//   sounds: the count, the archive sound indices (u8), then as many alternate sounds (u8)
//   sprite clips, effect clips, wall animations, robot types, robot joints, weapon types (the
//   layout of the file's version), powerup types: each its count and its records
//   polygon models: the count, the 734-byte records, each model's byte code in model order,
//   then that many dying models and that many dead models (s32)
//   gauges: the count, the low-resolution bitmap indices, then the high-resolution ones
//   object bitmaps: the count, the bitmap indices, then as many texture slots (s16)
//   the player ship record (no count)
//   cockpits: the count and the bitmap indices
//   the first multiplayer bitmap (s32), reactors: count and records, the marker model (s32)
//   before version 3: the exit model and the destroyed exit model (s32 each)
//   the low-memory bitmap substitutes: s16 values to the end of the file (or the sound table)
//   versions 2 and below: the sound table (as in a sound archive, from its count on).
// Bitmap indices refer to a bitmap archive's bitmaps in its order (1 the first); sound indices
// to a sound archive's sounds (0 the first).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model_assembler.h"
#include "pig_writer.h"
#include "record_writer.h"
#include "sound_writer.h"

namespace qtools {

struct ham_model {
	record_values record;  // polymodel_layout()
	std::string code;      // the byte code, model_data_size bytes
};

// A bitmap the data refers to: bitmap archive index `index` must be this one.
struct ham_bitmap_ref {
	int index;  // 1 for the archive's first bitmap
	std::string name;
	int frame;  // animation frame, or -1
	int width, height;
};

struct ham_sound_ref {
	int index;  // 0 for the archive's first sound
	std::string name;
};

struct ham_data {
	int32_t version = 3;
	std::vector<int64_t> textures;  // bitmap indices
	std::vector<record_values> tmap_info;
	std::vector<int64_t> sounds, alt_sounds;
	std::vector<record_values> vclips, effects, wall_anims, robots, joints, weapons, powerups;
	std::vector<ham_model> models;
	std::vector<int64_t> dying_models, dead_models;
	std::vector<int64_t> gauges, gauges_hires;
	std::vector<int64_t> obj_bitmaps, obj_bitmap_ptrs;
	record_values player_ship = zero_values(player_ship_layout());
	std::vector<int64_t> cockpits;
	int32_t first_multi_bitmap = 0;
	std::vector<record_values> reactors;
	int32_t marker_model = 0;
	int32_t exit_model = 0, destroyed_exit_model = 0;  // written before version 3 only
	std::vector<int64_t> bitmap_xlat;                  // at least one value
	std::vector<sound_sample> own_sounds;              // versions 2 and below
	// What the archives beside the file must hold for the data's references to be right.
	std::vector<ham_bitmap_ref> bitmaps;
	std::vector<ham_sound_ref> archive_sounds;
};

struct ham_result {
	std::string bytes;
	// "ham VERSION", then per table "table NAME" and its records in the form of
	// records_manifest (plain numbers as field "value"), "value NAME N" per single value,
	// "bitmap INDEX NAME FRAME WxH" and "sound INDEX NAME" per reference.
	std::string manifest;
	// Where each item starts in the file: the counts ("textures", "sounds", "vclips",
	// "effects", "wall_anims", "robots", "joints", "weapons", "powerups", "models", "gauges",
	// "obj_bitmaps", "cockpits", "reactors"), "tmap_info", "alt_sounds", "model_data",
	// "dying_models", "dead_models", "gauges_hires", "obj_bitmap_ptrs", "player_ship",
	// "first_multi_bitmap", "marker_model", "exit_models" (before version 3), "bitmap_xlat"
	// and "sound_table" (versions 2 and below).
	std::map<std::string, std::size_t> offsets;
	// Versions 2 and below: the sound table, its offsets counted from the start of the file.
	sound_result own_sound_table;
};

// The layouts of the tables of plain numbers.
record_layout ham_number_layout(const std::string &table);
// Every table: its name in the manifest and the file, its layout and its records.
struct ham_table {
	std::string name;
	record_layout layout;
	std::vector<record_values> records;
};
std::vector<ham_table> ham_tables(const ham_data &data);

// Throws std::invalid_argument for tables whose paired lists differ in length, a value that
// does not fit its field, or no substitute value.
ham_result write_ham(const ham_data &data);

// A model record for assembled byte code: its sub-objects as the assembler laid them out (at
// most 10), bounds from the points that begin their streams, the radius reaching the farthest
// corner of the bounds.
ham_model model_of(const assembled_model &m, int n_textures, int first_texture, int simpler_model = 0);

// A small file with a few entries in every table and values distinct across fields, for reader
// tests. Versions 2 and below carry a sound table of two sounds.
ham_data minimal_ham(int version = 3);
// Every table filled as far as the game's fixed numbers reach (the game's own weapon, robot,
// model and object-bitmap counts, every powerup, clip, effect, wall animation and game sound)
// with values that make sense, referring to the bitmaps and sounds listed in it.
ham_data complete_ham();

// Archive contents that satisfy the data's references: the bitmaps in index order with
// pattern pixels, and the sounds in index order as numbered tones.
std::vector<pig_bitmap> referenced_bitmaps(const ham_data &data);
std::vector<sound_sample> referenced_sounds(const ham_data &data);

} // namespace qtools
