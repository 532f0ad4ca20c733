#pragma once
// Writer of level files (".rl2", ".sl2", ".rkl", ".skl"), little-endian, in three parts:
//   header: signature, level version, mine offset, game-data offset (s32 each); from version 8
//     seven reserved bytes (s32, s16, u8); up to version 4 a reserved s32; from version 2 the
//     palette name as a line; from version 3 the reactor time, from 4 its strength (s32 each);
//     from 7 the flickering lights (an s32 count and 16-byte records); from 6 the secret return
//     segment (s32) and orientation (right, forward and up rows, 9 fix).
//   mine: compiled version (u8), vertex and segment counts (s16; s32 in the old form), the
//     vertices (3 fix), then per segment: the children mask (u8; none in the old form, where all
//     six children follow), the children (s16 per masked side), the eight vertex numbers (s16)
//     and the special data (u8 special, u8 robot maker, s16 value) when mask bit 6 is set, in
//     the order special, vertices, children for version 5 and children, vertices, special
//     otherwise (the special only for versions 1 and below); up to version 5 the static light
//     (u16, the light shifted right 4 bits); the wall mask (u8; none in the old form, where all
//     six wall bytes follow) and a wall byte (u8, 255 none) per masked side; then for every side
//     without a child or with a wall its textures and corners: the base texture (u16: low 15
//     bits, bit 15 when an overlay follows; old form s16 and an s16 overlay always), the overlay
//     (s16), four corners of u, v (s16, shifted right 5 bits) and l (u16, shifted right 1 bit).
//     From version 6 one 8-byte record per segment follows: special u8, robot maker s8, value
//     s8, ambient flags u8, static light fix.
//   game data: signature 0x6705 and version (s16 each), then at fixed offsets from the
//     section's start the object offset (35, absolute) and count (39), the wall count (51), the
//     trigger count (75), an unused s32 (103), the robot maker count (111) and, from version
//     29, the light source index count (123) and the delta light count (135); the bytes between
//     are not read. After 119 (143 from version 29) bytes: the level name (from version 31 a
//     line, before a NUL-terminated string), the model-file names (s16 count, 13 bytes each),
//     the objects at the object offset, then without gaps the walls, the triggers, the reactor
//     triggers, the robot makers and, from version 29, the light source indices and the delta
//     lights.
// Values are given as the game holds them (fix for positions, lights and texture coordinates);
// the writer stores them in each field's form. Records of the game-data section are named
// values, written by the layouts below.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

constexpr int32_t LEVEL_GAMEDATA_SIGNATURE = 0x6705;

enum class level_kind { s8, u8, s16, u16, s32, u32, fix };
int level_kind_size(level_kind kind);

// A field of a game-data record; elements not given take `fill`.
struct level_field {
	std::string name;
	level_kind kind;
	int count = 1;
	int64_t fill = 0;
};
using level_layout = std::vector<level_field>;

// A record of named values; a field not named takes its layout's fill. Setting a name that no
// layout of the record's kind holds throws when the record is written.
struct level_record {
	std::map<std::string, std::vector<int64_t>> values;
	level_record &set(const std::string &name, int64_t v, int k = 0);
	level_record &set(const std::string &name, const std::vector<int64_t> &v, int k = 0);
	// The value element k of the field takes, the layout's fill when not set.
	int64_t get(const level_layout &layout, const std::string &name, int k = 0) const;
};

// Layouts by version. Objects depend on their own movement, control and render types.
level_layout wall_record_layout();                      // 24 bytes
level_layout trigger_record_layout(int gamedata_version);  // 52 bytes, 52 at 30, 54 at 22 to 29
level_layout reactor_triggers_layout();                 // 42 bytes
level_layout matcen_record_layout(int gamedata_version);   // 20 bytes, 16 at 26 and below
level_layout dl_index_layout();                         // 6 bytes
level_layout delta_light_layout();                      // 8 bytes
level_layout flickering_light_layout();                 // 16 bytes
level_layout object_record_layout(const level_record &object, int gamedata_version);
std::size_t level_layout_size(const level_layout &layout);
// One record's bytes in its layout, as a level file holds it; throws for a value that does not
// fit its field or a name the layout does not hold.
std::string level_record_bytes(const level_layout &layout, const level_record &record);

struct level_uvl {
	int32_t u = 0, v = 0, l = 0;
};

struct level_side {
	int base = 0;     // base texture
	int overlay = 0;  // bits 0-13 the texture, 14-15 its rotation
	level_uvl uvls[4];
	int wall = -1;  // wall number, -1 none
	// When set, the wall mask bit is set and this byte written whatever `wall` says.
	std::optional<uint8_t> wall_byte;
	// New form: the overlay word is written even for overlay 0 (bit 15 set).
	bool overlay_word = false;
};

struct level_segment {
	int children[6] = {-1, -1, -1, -1, -1, -1};  // -1 none, -2 outside
	int verts[8] = {};
	level_side sides[6];
	int special = 0;
	int matcen = -1;  // robot maker number
	int value = 0;    // station number
	int ambient = 0;  // segment flags of the 8-byte record
	int32_t static_light = 0;
	// Written instead of the mask the children and special data give.
	std::optional<uint8_t> children_mask;
};

struct level_header {
	int32_t signature = 0x4c56'4c51;  // any value is accepted
	int32_t version = 8;              // level version, 1 to 8
	std::string palette = "groupa.256";
	std::string palette_end = "\n";  // what ends the palette line
	int32_t reactor_time = 30;
	int32_t reactor_strength = -1;
	std::vector<level_record> flickering_lights;  // flickering_light_layout()
	int32_t secret_segment = 0;
	// Rows right, up, forward as the game holds them; written right, forward, up.
	int32_t secret_orient[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
};

struct level_gamedata {
	int32_t version = 31;
	int32_t signature = LEVEL_GAMEDATA_SIGNATURE;
	std::string level_name;
	std::string level_name_end = "\n";  // version 31: what ends the name line
	std::vector<std::string> pof_names;  // at most 12 characters each
	std::vector<level_record> objects, walls, triggers, matcens, dl_indices, delta_lights;
	level_record reactor_triggers;
	// Bytes between the model-file names and the objects (reached through the object offset).
	int objects_gap = 0;
	// Write a negative object offset: no objects are read, the walls follow the names.
	bool no_objects = false;
};

enum class mine_form { current, old };  // old: levels named ".skl"

struct level_data {
	level_header header;
	mine_form form = mine_form::current;
	int compiled_version = 0;
	std::vector<int32_t> vertices;  // x, y, z of each vertex
	std::vector<level_segment> segments;
	level_gamedata game;
};

struct level_options {
	// Zero bytes appended until the file is this long (0: none); throws when it is longer.
	std::size_t pad_to = 0;
	// Written over the named fields (names as the field list gives them) once everything is laid
	// out, in the field's width without a range check: for bad-input fixtures.
	std::vector<std::pair<std::string, int64_t>> overrides;
	// The bytes the reader skips.
	uint8_t gap_fill = 0;
	// Keep the list of every field (off for big mines where nobody looks).
	bool list_fields = true;
};

struct level_field_entry {
	std::string name;  // "header.version", "segment[3].side[2].uvl[1].u", "wall[0].type" ...
	std::size_t offset;
	int size;       // bytes
	int64_t value;  // as stored (text fields: 0)
};

struct level_result {
	std::string bytes;
	std::vector<level_field_entry> fields;
	// Where each part starts and how long it is: "header", "mine", "segment2", "gamedata",
	// "objects", "walls", "triggers", "reactor_triggers", "matcens", "dl_indices",
	// "delta_lights"; and "segment[N]" for each segment's bytes in the mine.
	std::map<std::string, std::pair<std::size_t, std::size_t>> blocks;
	// The mine as a reader decodes it from the stored bytes (see mine_listing).
	std::string mine;
	// "level VERSION FORM", "block NAME OFFSET SIZE", "count NAME N", the header's values, the
	// mine, every game-data record ("table NAME N", then "I FIELD[K] VALUE"), and with the field
	// list "field NAME OFFSET SIZE VALUE" per field.
	std::string manifest() const;

	std::string manifest_head, manifest_tables;  // the parts manifest() puts around the blocks
};

// Throws std::invalid_argument for a version, count, value or name that does not fit its field.
level_result write_level(const level_data &level, const level_options &options = {});

// The mine as a reader decodes the stored bytes: "vertices N", "vertex I X Y Z", "segments N",
// then per segment "segment I children C0..C5 verts V0..V7 special S matcen M value V light L"
// and per side "side I K wall W base B overlay O uvl U V L U V L U V L U V L". Shifted fields
// show what the shifts leave, wall bytes 254 and 255 show -1, sides without textures in the file
// show zeros, and versions that carry no special data show special 0, matcen -1, value 0.
// Texture numbers show as stored (versions 1 and below convert them when read).
std::string mine_listing(const level_data &level);

// Whether the file holds a side's textures and corners: it has no child or has a wall, as a
// reader finds them in the file.
bool side_has_textures(const level_data &level, const level_segment &seg, int side);

} // namespace qtools
