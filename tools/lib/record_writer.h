#pragma once
// Writer of the game data file's fixed records of weapons, powerups, sprite clips, effect clips
// and reactors. Each record is described by its layout: the fields in file order, little-endian
// and packed. A record's values are given in layout order, one value per array element.
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

enum class field_kind { s8, u8, s16, u16, s32, fix };

struct record_field {
	std::string name;  // arrays of vectors are listed by component: x, y, z of each vector
	field_kind kind;
	int count = 1;
};

using record_layout = std::vector<record_field>;
using record_values = std::vector<int64_t>;

// 125 bytes from version 3 on; before, the record lacks child_weapon, net_damage_scale and
// hires_picture.
record_layout weapon_layout(int version);
record_layout powerup_layout();  // 16 bytes
record_layout vclip_layout();    // 82 bytes
record_layout eclip_layout();    // 130 bytes: a clip's fields as "vc.NAME", then its own
record_layout reactor_layout();  // 200 bytes
record_layout tmap_info_layout();
// The saved game's records of stations (40 bytes), robot makers (20 bytes) and the sides the
// reactor's death opens (42 bytes).
record_layout station_layout();
record_layout robot_maker_layout();
record_layout reactor_sides_layout();    // 20 bytes
// 480 bytes; anim_states lists n_joints and offset of each row's states: row 0 state 0, row 0
// state 1, ... row 8 state 4.
record_layout robot_info_layout();
record_layout jointpos_layout();     // 8 bytes
// 734 bytes; model_data is the file's placeholder for the byte code's address.
record_layout polymodel_layout();
record_layout player_ship_layout();  // 132 bytes
record_layout wclip_layout();        // 126 bytes; the file name as 13 bytes
// A table of plain numbers: one field "value" of that kind.
record_layout number_layout(field_kind kind);

int field_size(field_kind kind);
std::size_t record_size(const record_layout &layout);
// Values per record: the sum of the fields' counts.
std::size_t value_count(const record_layout &layout);

// Record n's values: each distinct within the record, negative for signed kinds and above the
// signed range for unsigned ones, so that a mixed-up field or a lost sign shows.
record_values sample_values(const record_layout &layout, int n);
// The position in `values` of the named field's first element; throws for an unknown name.
std::size_t value_index(const record_layout &layout, const std::string &name);
// A record of zeros, and setting element k of a field (all of its elements from k on for a list).
record_values zero_values(const record_layout &layout);
void set_value(record_values &values, const record_layout &layout, const std::string &name, int64_t v, int k = 0);
void set_values(record_values &values, const record_layout &layout, const std::string &name,
                const std::vector<int64_t> &v, int k = 0);
int64_t get_value(const record_values &values, const record_layout &layout, const std::string &name, int k = 0);
// One record per number, for the tables of plain numbers.
std::vector<record_values> number_records(const std::vector<int64_t> &numbers);

// The records one after the other. Throws std::invalid_argument for a value that does not fit
// its field or a wrong number of values.
std::string write_records(const record_layout &layout, const std::vector<record_values> &records);
// "records N", then "I NAME[K] VALUE" per value.
std::string records_manifest(const record_layout &layout, const std::vector<record_values> &records);

// The kind of the field that holds byte `offset` of a record.
field_kind kind_at(const record_layout &layout, std::size_t offset);

} // namespace qtools
