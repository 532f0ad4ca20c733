/*
 * Turns engine records into text through one table per record type, which maps a field name to a
 * function that reads the field. read_manifest goes through a layout, looks up each name and
 * prints one line per element, such as "0 speed[1] 42". The layout therefore decides which fields
 * appear and in what order, and a table entry that no layout names goes unnoticed. The macros that
 * fill the tables exist just between their definitions and the #undef lines.
 */
#pragma once
// The engine's records field by field, named as the writers' layouts name them, so that a test
// can put what the engine read into the writer's manifest form and compare the two.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "record_writer.h"

namespace record_fields {

// A record's field, element k, as the engine holds it.
template <class R> using accessor = std::function<int64_t(const R &, int)>;
// The key must be spelled exactly as in the layout, since it is the one link between the two.
template <class R> using accessors = std::map<std::string, accessor<R>>;

// The member's name serves as both key and access, so the two cannot drift apart. The element
// number is ignored.
#define FIELD(f) {#f, [](const auto &r, int) -> int64_t { return r.f; }}
// k is not checked here; the layout's count must not exceed the size of the engine's array.
#define ARRAY(f) {#f, [](const auto &r, int k) -> int64_t { return r.f[k]; }}
// For a bitmap reference, whose number is a member of its own.
#define INDEX(f) {#f, [](const auto &r, int) -> int64_t { return r.f.index; }}
// Elements 0, 1 and 2 are x, y and z.
#define VECTOR(f) {#f, [](const auto &r, int k) -> int64_t { const vms_vector &v = r.f; return k == 0 ? v.x : k == 1 ? v.y : v.z; }}
// An array of vectors as one flat row of numbers: element 7 is vector 7 / 3 = 2, component 7 % 3 =
// 1, so its y.
#define VECTORS(f) {#f, [](const auto &r, int k) -> int64_t { const vms_vector &v = r.f[k / 3]; return k % 3 == 0 ? v.x : k % 3 == 1 ? v.y : v.z; }}

inline const accessors<weapon_info> weapon_fields = {
	FIELD(render_type),     FIELD(persistent),       FIELD(model_num),      FIELD(inner_model_num),
	FIELD(muzzle_vclip),    FIELD(robot_hit_vclip),  FIELD(fire_sound),     FIELD(wall_hit_vclip),
	FIELD(shots_per_firing), FIELD(robot_hit_sound), FIELD(ammo_cost),      FIELD(flight_vclip),
	FIELD(wall_hit_sound),  FIELD(shootable),        FIELD(is_material),    FIELD(bounce),
	FIELD(homing),          FIELD(speed_variance),   FIELD(weapon_flags),   FIELD(blast_shock),
	FIELD(trail_size),      FIELD(child_weapon),     FIELD(energy_cost),    FIELD(refire_time),
	FIELD(net_damage_scale), INDEX(blob_bitmap),     FIELD(blob_size),      FIELD(muzzle_size),
	FIELD(impact_size),     ARRAY(strength),         ARRAY(speed),          FIELD(mass),
	FIELD(drag),            FIELD(thrust),           FIELD(length_to_width), FIELD(light),
	FIELD(lifetime),        FIELD(blast_radius),     INDEX(picture),        INDEX(hires_picture),
};

inline const accessors<powerup_type_info> powerup_fields = {FIELD(vclip_num), FIELD(hit_sound), FIELD(size), FIELD(light)};

// The frames are bitmap references in an array, which neither ARRAY nor INDEX covers, so their
// accessor is written out.
inline const accessors<vclip> vclip_fields = {
	FIELD(play_time), FIELD(num_frames), FIELD(frame_time), FIELD(flags), FIELD(sound_num),
	{"frames", [](const vclip &r, int k) -> int64_t { return r.frames[k].index; }}, FIELD(light_value)};

// Builds the table at each call, because the fields of the clip inside are added from vclip_fields
// rather than listed again.
inline accessors<eclip> eclip_fields()
{
	accessors<eclip> a = {FIELD(time_left),       FIELD(frame_count),     FIELD(wall_texture),    FIELD(object_texture),
	                      FIELD(flags),           FIELD(critical_clip),   FIELD(destroyed_bitmap), FIELD(destroyed_vclip),
	                      FIELD(destroyed_eclip), FIELD(destroyed_size),  FIELD(sound_num),       FIELD(segnum),
	                      FIELD(sidenum)};
	// Each clip field appears with a prefix, as in "vc.num_frames", and its accessor is applied to
	// the record's vc member. A field added to vclip_fields is thus covered here too.
	for (const auto &[name, get] : vclip_fields)
		a["vc." + name] = [get](const eclip &r, int k) { return get(r.vc, k); };
	return a;
}

inline const accessors<reactor> reactor_fields = {FIELD(model_num), FIELD(n_guns), VECTORS(gun_points), VECTORS(gun_dirs)};

inline const accessors<tmap_info> tmap_info_fields = {FIELD(flags),     ARRAY(pad),       FIELD(lighting), FIELD(damage),
                                                      FIELD(eclip_num), FIELD(destroyed), FIELD(slide_u),  FIELD(slide_v)};

// The characters are read as unsigned, so a byte of 0xFF gives 255 and not -1, whether or not char
// is signed.
inline const accessors<wclip> wclip_fields = {
	FIELD(play_time), FIELD(num_frames), ARRAY(frames), FIELD(open_sound), FIELD(close_sound), FIELD(flags),
	{"filename", [](const wclip &r, int k) -> int64_t { return static_cast<unsigned char>(r.filename[k]); }},
	{"pad", [](const wclip &r, int) -> int64_t { return static_cast<unsigned char>(r.pad); }}};

// The animation states are pairs in a two-dimensional array and are flattened by hand at the end
// of the table.
inline const accessors<robot_info> robot_fields = {
	FIELD(model_num),       VECTORS(gun_points),    ARRAY(gun_submodels),   FIELD(exp1_vclip_num),
	FIELD(exp1_sound_num),  FIELD(exp2_vclip_num),  FIELD(exp2_sound_num),  FIELD(weapon_type),
	FIELD(weapon_type2),    FIELD(n_guns),          FIELD(contains_id),     FIELD(contains_count),
	FIELD(contains_prob),   FIELD(contains_type),   FIELD(kamikaze),        FIELD(score_value),
	FIELD(badass),          FIELD(energy_drain),    FIELD(lighting),        FIELD(strength),
	FIELD(mass),            FIELD(drag),            ARRAY(field_of_view),   ARRAY(firing_wait),
	ARRAY(firing_wait2),    ARRAY(turn_time),       ARRAY(max_speed),       ARRAY(circle_distance),
	ARRAY(rapidfire_count), ARRAY(evade_speed),     FIELD(cloak_type),      FIELD(attack_type),
	FIELD(see_sound),       FIELD(attack_sound),    FIELD(claw_sound),      FIELD(taunt_sound),
	FIELD(boss_flag),       FIELD(companion),       FIELD(smart_blobs),     FIELD(energy_blobs),
	FIELD(thief),           FIELD(pursuit),         FIELD(lightcast),       FIELD(death_roll),
	FIELD(flags),           ARRAY(pad),             FIELD(deathroll_sound), FIELD(glow),
	FIELD(behavior),        FIELD(aim),
	{"anim_states", [](const robot_info &r, int k) -> int64_t {
		 // Ten numbers per first index: five states with two numbers each, the count before the
		 // offset. Element 23 is 23 / 10 = 2 and 23 / 2 % 5 = 1 and odd, so the offset of
		 // anim_states[2][1].
		 const jointlist &j = r.anim_states[k / 10][k / 2 % 5];
		 return k % 2 ? j.offset : j.n_joints;
	 }},
	FIELD(always_0xabcd),
};

// The three angles count as one field, in the order p, b, h.
inline const accessors<jointpos> joint_fields = {
	FIELD(jointnum),
	{"angles", [](const jointpos &j, int k) -> int64_t { return k == 0 ? j.angles.p : k == 1 ? j.angles.b : j.angles.h; }}};

// The record's binary form: the file's placeholder for the byte code's address is not kept.
inline const accessors<polymodel> polymodel_fields = {
	FIELD(n_models),          FIELD(model_data_size),   {"model_data", [](const polymodel &, int) -> int64_t { return 0; }},
	ARRAY(submodel_ptrs),     VECTORS(submodel_offsets), VECTORS(submodel_norms),  VECTORS(submodel_pnts),
	ARRAY(submodel_rads),     ARRAY(submodel_parents),  VECTORS(submodel_mins),    VECTORS(submodel_maxs),
	VECTOR(mins),             VECTOR(maxs),             FIELD(rad),                FIELD(n_textures),
	FIELD(first_texture),     FIELD(simpler_model),
};

inline const accessors<player_ship> player_ship_fields = {
	FIELD(model_num),  FIELD(expl_vclip_num), FIELD(mass),          FIELD(drag),     FIELD(max_thrust),
	FIELD(reverse_thrust), FIELD(brakes),     FIELD(wiggle),        FIELD(max_rotthrust), VECTORS(gun_points)};

#undef FIELD
#undef ARRAY
#undef INDEX
#undef VECTOR
#undef VECTORS

// The engine's reading of every field of the layout, in the writer's manifest form.
template <class R>
std::string read_manifest(const qtools::record_layout &layout, const accessors<R> &fields, std::size_t n, const R *read)
{
	// The record count comes first, so a wrong number of records shows even if there are none.
	std::string out = "records " + std::to_string(n) + "\n";
	for (std::size_t r = 0; r < n; ++r)
		for (const qtools::record_field &f : layout) {
			// A name missing from the table gives this message in place of the manifest, so the
			// comparison fails and says which field it was.
			auto it = fields.find(f.name);
			if (it == fields.end())
				return "no engine field for " + f.name;
			// A single value counts as an array of one and is printed with [0].
			for (int k = 0; k < f.count; ++k)
				out += std::to_string(r) + " " + f.name + "[" + std::to_string(k) + "] " + std::to_string(it->second(read[r], k)) + "\n";
		}
	return out;
}

// A table of plain numbers in manifest form.
template <class T, class F> std::string numbers_manifest(std::size_t n, const T *values, F value)
{
	// For tables without named fields: each number becomes element 0 of a field called "value".
	// The function passed in takes the number out of the table's type.
	std::string out = "records " + std::to_string(n) + "\n";
	for (std::size_t r = 0; r < n; ++r)
		out += std::to_string(r) + " value[0] " + std::to_string(static_cast<int64_t>(value(values[r]))) + "\n";
	return out;
}

// Record i is made from the number i, so the same layout and count give the same input wherever
// they are used.
inline std::vector<qtools::record_values> samples(const qtools::record_layout &layout, int n)
{
	std::vector<qtools::record_values> v;
	for (int i = 0; i < n; ++i)
		v.push_back(qtools::sample_values(layout, i));
	return v;
}

// What a short read of a field of that kind stops with.
inline const char *reader_message(qtools::field_kind kind)
{
	// Signed and unsigned fields of one size share a message, because the message names the read
	// function and not the field. A fix has its own.
	switch (kind) {
	case qtools::field_kind::s8:
	case qtools::field_kind::u8:
		return "Error: Error reading byte in PHYSFSX_readByte()";
	case qtools::field_kind::s16:
	case qtools::field_kind::u16:
		return "Error: Error reading short in PHYSFSX_readShort()";
	case qtools::field_kind::s32:
		return "Error: Error reading int in PHYSFSX_readInt()";
	case qtools::field_kind::fix:
		return "Error: Error reading fix in PHYSFSX_readFix()";
	}
	// Reached just for a value that is none of the kinds above.
	return "";
}

} // namespace record_fields
