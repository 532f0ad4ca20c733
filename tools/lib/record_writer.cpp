/*
 * Describes packed records as lists of fields and turns 64-bit values into their bytes. The layout
 * functions only supply tables; sizing, sampling, lookup, writing and the manifest walk those
 * tables in the same order, field by field and element by element. A set of values therefore has
 * meaning only with the layout it was made for. Values usually start from sample_values or
 * zero_values, are changed by field name, and then go with the same layout to write_records, which
 * is where their ranges are checked.
 */
#include "record_writer.h"

#include <initializer_list>
#include <stdexcept>

namespace qtools {

using k = field_kind;

record_layout weapon_layout(int version)
{
	// The three late fields sit in the middle and at the end, so an older record is not a prefix
	// of a newer one. It takes 118 bytes: 125 less 1 for child_weapon, 4 for net_damage_scale and
	// 2 for hires_picture.
	const bool late = version > 2;
	record_layout l = {
		{"render_type", k::s8},      {"persistent", k::s8},      {"model_num", k::s16},
		{"inner_model_num", k::s16}, {"muzzle_vclip", k::s8},    {"robot_hit_vclip", k::s8},
		{"fire_sound", k::s16},      {"wall_hit_vclip", k::s8},  {"shots_per_firing", k::s8},
		{"robot_hit_sound", k::s16}, {"ammo_cost", k::s8},       {"flight_vclip", k::s8},
		{"wall_hit_sound", k::s16},  {"shootable", k::s8},       {"is_material", k::s8},
		{"bounce", k::s8},           {"homing", k::s8},          {"speed_variance", k::u8},
		{"weapon_flags", k::u8},     {"blast_shock", k::s8},     {"trail_size", k::s8},
	};
	if (late)
		l.push_back({"child_weapon", k::s8});
	l.push_back({"energy_cost", k::fix});
	l.push_back({"refire_time", k::fix});
	if (late)
		l.push_back({"net_damage_scale", k::fix});
	for (record_field f : std::initializer_list<record_field>{
	         {"blob_bitmap", k::u16},  {"blob_size", k::fix},     {"muzzle_size", k::fix}, {"impact_size", k::fix},
	         {"strength", k::fix, 5},  {"speed", k::fix, 5},      {"mass", k::fix},        {"drag", k::fix},
	         {"thrust", k::fix},       {"length_to_width", k::fix}, {"light", k::fix},     {"lifetime", k::fix},
	         {"blast_radius", k::fix}, {"picture", k::u16}})
		l.push_back(f);
	if (late)
		l.push_back({"hires_picture", k::u16});
	return l;
}

record_layout powerup_layout()
{
	return {{"vclip_num", k::s32}, {"hit_sound", k::s32}, {"size", k::fix}, {"light", k::fix}};
}

record_layout vclip_layout()
{
	// Packed, light_value starts at byte 16 + 2 + 60 = 78, which is not a multiple of four, so a
	// plain struct with natural alignment would not match the file.
	return {{"play_time", k::fix}, {"num_frames", k::s32}, {"frame_time", k::fix}, {"flags", k::s32},
	        {"sound_num", k::s16}, {"frames", k::u16, 30}, {"light_value", k::fix}};
}

record_layout eclip_layout()
{
	record_layout l;
	for (record_field f : vclip_layout()) {
		// The prefix keeps the clip's flags and sound_num apart from the effect's own fields of
		// those names. Lookups stop at the first match, so without it the later two could not be
		// reached by name.
		f.name = "vc." + f.name;
		l.push_back(f);
	}
	for (record_field f : std::initializer_list<record_field>{
	         {"time_left", k::fix},        {"frame_count", k::s32},     {"wall_texture", k::s16},
	         {"object_texture", k::s16},   {"flags", k::s32},           {"critical_clip", k::s32},
	         {"destroyed_bitmap", k::s32}, {"destroyed_vclip", k::s32}, {"destroyed_eclip", k::s32},
	         {"destroyed_size", k::fix},   {"sound_num", k::s32},       {"segnum", k::s32},
	         {"sidenum", k::s32}})
		l.push_back(f);
	return l;
}

record_layout reactor_layout()
{
	// The 24 values are eight x, y, z triples, so gun g starts at element 3 * g.
	return {{"model_num", k::s32}, {"n_guns", k::s32}, {"gun_points", k::fix, 24}, {"gun_dirs", k::fix, 24}};
}

record_layout station_layout()
{
	// The pad byte completes a group of four single bytes and puts capacity at offset 12.
	return {{"type", k::s32},     {"segnum", k::s32},       {"flag", k::s8},  {"enabled", k::s8},      {"lives", k::s8},
	        {"pad", k::s8},       {"capacity", k::fix},     {"max_capacity", k::fix}, {"timer", k::fix},
	        {"disable_time", k::fix}, {"center", k::fix, 3}};
}

record_layout robot_maker_layout()
{
	return {{"robot_flags", k::s32, 2}, {"hit_points", k::fix}, {"interval", k::fix}, {"segnum", k::s16},
	        {"fuelcen_num", k::s16}};
}

record_layout reactor_sides_layout()
{
	return {{"num_links", k::s16}, {"seg", k::s16, 10}, {"side", k::s16, 10}};
}

record_layout tmap_info_layout()
{
	return {{"flags", k::u8},     {"pad", k::u8, 3},     {"lighting", k::fix}, {"damage", k::fix},
	        {"eclip_num", k::s16}, {"destroyed", k::s16}, {"slide_u", k::s16},  {"slide_v", k::s16}};
}

record_layout robot_info_layout()
{
	// State s of row r has its n_joints at element 2 * (5 * r + s) of anim_states and its offset
	// in the next one; row 8 state 4 uses elements 88 and 89. The last field gets no special value
	// here: sample_values and zero_values treat it like any other s32.
	return {
		{"model_num", k::s32},       {"gun_points", k::fix, 24},  {"gun_submodels", k::u8, 8},
		{"exp1_vclip_num", k::s16},  {"exp1_sound_num", k::s16},  {"exp2_vclip_num", k::s16},
		{"exp2_sound_num", k::s16},  {"weapon_type", k::s8},      {"weapon_type2", k::s8},
		{"n_guns", k::s8},           {"contains_id", k::s8},      {"contains_count", k::s8},
		{"contains_prob", k::s8},    {"contains_type", k::s8},    {"kamikaze", k::s8},
		{"score_value", k::s16},     {"badass", k::u8},           {"energy_drain", k::u8},
		{"lighting", k::fix},        {"strength", k::fix},        {"mass", k::fix},
		{"drag", k::fix},            {"field_of_view", k::fix, 5}, {"firing_wait", k::fix, 5},
		{"firing_wait2", k::fix, 5}, {"turn_time", k::fix, 5},    {"max_speed", k::fix, 5},
		{"circle_distance", k::fix, 5}, {"rapidfire_count", k::s8, 5}, {"evade_speed", k::s8, 5},
		{"cloak_type", k::s8},       {"attack_type", k::s8},      {"see_sound", k::u8},
		{"attack_sound", k::u8},     {"claw_sound", k::u8},       {"taunt_sound", k::u8},
		{"boss_flag", k::s8},        {"companion", k::s8},        {"smart_blobs", k::s8},
		{"energy_blobs", k::s8},     {"thief", k::s8},            {"pursuit", k::s8},
		{"lightcast", k::s8},        {"death_roll", k::s8},       {"flags", k::u8},
		{"pad", k::u8, 3},           {"deathroll_sound", k::u8},  {"glow", k::u8},
		{"behavior", k::u8},         {"aim", k::u8},              {"anim_states", k::s16, 90},
		{"always_0xabcd", k::s32},
	};
}

record_layout jointpos_layout()
{
	return {{"jointnum", k::s16}, {"angles", k::s16, 3}};
}

record_layout polymodel_layout()
{
	// Arrays of 10 hold one value per submodel and arrays of 30 one vector, so submodel m's vector
	// starts at element 3 * m.
	return {
		{"n_models", k::s32},           {"model_data_size", k::s32},    {"model_data", k::s32},
		{"submodel_ptrs", k::s32, 10},  {"submodel_offsets", k::fix, 30}, {"submodel_norms", k::fix, 30},
		{"submodel_pnts", k::fix, 30},  {"submodel_rads", k::fix, 10},  {"submodel_parents", k::u8, 10},
		{"submodel_mins", k::fix, 30},  {"submodel_maxs", k::fix, 30},  {"mins", k::fix, 3},
		{"maxs", k::fix, 3},            {"rad", k::fix},                {"n_textures", k::u8},
		{"first_texture", k::u16},      {"simpler_model", k::u8},
	};
}

record_layout player_ship_layout()
{
	return {{"model_num", k::s32},     {"expl_vclip_num", k::s32}, {"mass", k::fix},
	        {"drag", k::fix},          {"max_thrust", k::fix},     {"reverse_thrust", k::fix},
	        {"brakes", k::fix},        {"wiggle", k::fix},         {"max_rotthrust", k::fix},
	        {"gun_points", k::fix, 24}};
}

record_layout wclip_layout()
{
	return {{"play_time", k::fix},  {"num_frames", k::s16},  {"frames", k::s16, 50}, {"open_sound", k::s16},
	        {"close_sound", k::s16}, {"flags", k::s16},      {"filename", k::u8, 13}, {"pad", k::u8}};
}

record_layout number_layout(field_kind kind)
{
	return {{"value", kind}};
}

int field_size(field_kind kind)
{
	// A new kind needs a case here, in sample_values and in fits; without one it has size 0 and
	// fits refuses its values.
	switch (kind) {
	case k::s8:
	case k::u8:
		return 1;
	case k::s16:
	case k::u16:
		return 2;
	case k::s32:
	case k::fix:
		return 4;
	}
	return 0;
}

std::size_t record_size(const record_layout &layout)
{
	std::size_t n = 0;
	for (const record_field &f : layout)
		n += static_cast<std::size_t>(field_size(f.kind) * f.count);
	return n;
}

std::size_t value_count(const record_layout &layout)
{
	std::size_t n = 0;
	for (const record_field &f : layout)
		n += static_cast<std::size_t>(f.count);
	return n;
}

record_values sample_values(const record_layout &layout, int n)
{
	record_values v;
	// Runs on across fields, so neighbouring fields of the same kind get different values. n must
	// not be negative, or the remainders below could turn negative and leave the intended ranges.
	int i = 0;
	for (const record_field &f : layout)
		for (int e = 0; e < f.count; ++e, ++i) {
			switch (f.kind) {
			case k::s8:
				// Gives -1 to -120: element 3 of record 2 becomes -1 - 13 = -14. The u8 case gives
				// 141 for the same place.
				v.push_back(-1 - (i + 5 * n) % 120);
				break;
			case k::u8:
				v.push_back(128 + (i + 5 * n) % 120);
				break;
			case k::s16:
				// 97 shares no factor with 30000, so within a record the pattern repeats only
				// after 30000 elements. The range is -300 to -30299, out of reach of s8.
				v.push_back(-300 - (i * 97 + n * 13) % 30000);
				break;
			case k::u16:
				v.push_back(33000 + (i * 97 + n * 13) % 30000);
				break;
			case k::s32:
			case k::fix:
				// Elements lie 65536 apart and the low half is not zero, so all four bytes carry
				// something. Element 0 of record 0 is -(65536 + 4660) = -70196.
				v.push_back(-(static_cast<int64_t>(i + 1) * 0x10000 + n * 7 + 0x1234));
				break;
			}
		}
	return v;
}

std::size_t value_index(const record_layout &layout, const std::string &name)
{
	std::size_t at = 0;
	for (const record_field &f : layout) {
		if (f.name == name)
			return at;
		at += static_cast<std::size_t>(f.count);
	}
	throw std::invalid_argument("no field " + name);
}

record_values zero_values(const record_layout &layout)
{
	return record_values(value_count(layout), 0);
}

// Where element k of the named field is; throws for an unknown name or an element past the field.
static std::size_t element_index(const record_layout &layout, const std::string &name, int k)
{
	std::size_t at = 0;
	for (const record_field &f : layout) {
		if (f.name == name) {
			// Without this check a k past the field would land in the next field's values
			// unnoticed.
			if (k < 0 || k >= f.count)
				throw std::invalid_argument("no element " + std::to_string(k) + " of field " + name);
			return at + static_cast<std::size_t>(k);
		}
		at += static_cast<std::size_t>(f.count);
	}
	throw std::invalid_argument("no field " + name);
}

void set_value(record_values &values, const record_layout &layout, const std::string &name, int64_t v, int k)
{
	// at() throws std::out_of_range when the values are fewer than the layout calls for; a wrong
	// name or element throws std::invalid_argument.
	values.at(element_index(layout, name, k)) = v;
}

void set_values(record_values &values, const record_layout &layout, const std::string &name,
                const std::vector<int64_t> &v, int k)
{
	// Elements are set one at a time, so a list that is too long throws after changing some: three
	// values from k = 3 in a field of five set elements 3 and 4 first.
	for (std::size_t i = 0; i < v.size(); ++i)
		set_value(values, layout, name, v[i], k + static_cast<int>(i));
}

int64_t get_value(const record_values &values, const record_layout &layout, const std::string &name, int k)
{
	return values.at(element_index(layout, name, k));
}

std::vector<record_values> number_records(const std::vector<int64_t> &numbers)
{
	std::vector<record_values> r;
	// The braces make a record of one element holding n, not a record of n elements.
	for (int64_t n : numbers)
		r.push_back({n});
	return r;
}

static bool fits(field_kind kind, int64_t v)
{
	switch (kind) {
	case k::s8:
		return v >= INT8_MIN && v <= INT8_MAX;
	case k::u8:
		return v >= 0 && v <= UINT8_MAX;
	case k::s16:
		return v >= INT16_MIN && v <= INT16_MAX;
	case k::u16:
		return v >= 0 && v <= UINT16_MAX;
	case k::s32:
	case k::fix:
		// A fix is held to the raw 32-bit range; nothing here scales it.
		return v >= INT32_MIN && v <= INT32_MAX;
	}
	return false;
}

std::string write_records(const record_layout &layout, const std::vector<record_values> &records)
{
	std::string out;
	for (const record_values &values : records) {
		// Checked before the loop, which then indexes the values without bounds checks.
		if (values.size() != value_count(layout))
			throw std::invalid_argument("wrong number of values for the record");
		std::size_t i = 0;
		for (const record_field &f : layout)
			for (int e = 0; e < f.count; ++e, ++i) {
				if (!fits(f.kind, values[i]))
					throw std::invalid_argument("value does not fit field " + f.name);
				// The unsigned cast turns a negative number into two's complement, whose low bytes
				// are the stored form: -300 as s16 is 0xFED4, written D4 FE.
				const auto u = static_cast<uint64_t>(values[i]);
				for (int b = 0; b < field_size(f.kind); ++b)
					out += static_cast<char>((u >> (8 * b)) & 0xff);
			}
	}
	return out;
}

std::string records_manifest(const record_layout &layout, const std::vector<record_values> &records)
{
	std::string out = "records " + std::to_string(records.size()) + "\n";
	for (std::size_t r = 0; r < records.size(); ++r) {
		// Expects the value count that write_records checks, one value per element of the layout.
		std::size_t i = 0;
		for (const record_field &f : layout)
			for (int e = 0; e < f.count; ++e, ++i)
				out += std::to_string(r) + " " + f.name + "[" + std::to_string(e) + "] " + std::to_string(records[r][i]) + "\n";
	}
	return out;
}

field_kind kind_at(const record_layout &layout, std::size_t offset)
{
	std::size_t at = 0;
	for (const record_field &f : layout) {
		// Moves to the field's end before comparing, so the first field ending past the offset
		// holds it. In a weapon record byte 5 is inside inner_model_num, bytes 4 and 5, giving
		// s16. An offset equal to the record size throws.
		at += static_cast<std::size_t>(field_size(f.kind) * f.count);
		if (offset < at)
			return f.kind;
	}
	throw std::invalid_argument("offset past the record");
}

} // namespace qtools
