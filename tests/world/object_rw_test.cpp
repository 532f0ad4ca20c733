// The stored form of an object: every field at the offset and width the form gives, the byte
// swap by the record's kinds (undone by a second swap), and the check of what a record from a
// saved game or a peer names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/polyobj.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "object_fixture.h"

namespace {

using namespace object_test;

// Which part of the record a field belongs to; the head is always there.
enum class part { head, physics, spinning, ai, explosion, weapon, powerup, light, model, clip };

// One table serves both the offset test and the swap test, so a new record field needs an entry
// here. Fields of different parts may share an offset because only one of them is present in a
// record: 218 is behavior for ai, spawn_time for explosion, parent_type for weapon, count for
// powerup and intensity for light.
struct stored_field {
	const char *name;
	std::size_t offset;
	int width;
	part in;
	// Widening to int64_t lets fields of every width and sign share one getter type. A negative
	// field comes back sign-extended, which in_width cuts off again before a comparison.
	std::function<int64_t(const object_rw &)> get;
};

// The form as laid out for saved games and the network, written out here on its own.
const std::vector<stored_field> &stored_fields()
{
	static const std::vector<stored_field> fields = [] {
		// The head fills 0 to 153, a movement part starts at 154, a control part at 218 and a
		// render part at 248. One part from each group can therefore be present together without
		// overlap: physics ends at 217, two bytes after its flags begin at 216.
		std::vector<stored_field> f = {
			{"signature", 0, 4, part::head, [](const object_rw &r) { return r.signature; }},
			{"type", 4, 1, part::head, [](const object_rw &r) { return r.type; }},
			{"id", 5, 1, part::head, [](const object_rw &r) { return r.id; }},
			{"next", 6, 2, part::head, [](const object_rw &r) { return r.next; }},
			{"prev", 8, 2, part::head, [](const object_rw &r) { return r.prev; }},
			{"control_type", 10, 1, part::head, [](const object_rw &r) { return r.control_type; }},
			{"movement_type", 11, 1, part::head, [](const object_rw &r) { return r.movement_type; }},
			{"render_type", 12, 1, part::head, [](const object_rw &r) { return r.render_type; }},
			{"flags", 13, 1, part::head, [](const object_rw &r) { return r.flags; }},
			{"segnum", 14, 2, part::head, [](const object_rw &r) { return r.segnum; }},
			{"attached_obj", 16, 2, part::head, [](const object_rw &r) { return r.attached_obj; }},
			{"size", 126, 4, part::head, [](const object_rw &r) { return r.size; }},
			{"shields", 130, 4, part::head, [](const object_rw &r) { return r.shields; }},
			{"contains_type", 146, 1, part::head, [](const object_rw &r) { return r.contains_type; }},
			{"contains_id", 147, 1, part::head, [](const object_rw &r) { return r.contains_id; }},
			{"contains_count", 148, 1, part::head, [](const object_rw &r) { return r.contains_count; }},
			{"matcen_creator", 149, 1, part::head, [](const object_rw &r) { return r.matcen_creator; }},
			{"lifeleft", 150, 4, part::head, [](const object_rw &r) { return r.lifeleft; }},
			{"mass", 178, 4, part::physics, [](const object_rw &r) { return r.mtype.phys_info.mass; }},
			{"drag", 182, 4, part::physics, [](const object_rw &r) { return r.mtype.phys_info.drag; }},
			{"brakes", 186, 4, part::physics, [](const object_rw &r) { return r.mtype.phys_info.brakes; }},
			{"turnroll", 214, 2, part::physics, [](const object_rw &r) { return r.mtype.phys_info.turnroll; }},
			{"physics flags", 216, 2, part::physics, [](const object_rw &r) { return r.mtype.phys_info.flags; }},
			{"behavior", 218, 1, part::ai, [](const object_rw &r) { return r.ctype.ai_info.behavior; }},
			{"hide_segment", 230, 2, part::ai, [](const object_rw &r) { return r.ctype.ai_info.hide_segment; }},
			{"hide_index", 232, 2, part::ai, [](const object_rw &r) { return r.ctype.ai_info.hide_index; }},
			{"path_length", 234, 2, part::ai, [](const object_rw &r) { return r.ctype.ai_info.path_length; }},
			{"cur_path_index", 236, 1, part::ai, [](const object_rw &r) { return r.ctype.ai_info.cur_path_index; }},
			{"dying_sound_playing", 237, 1, part::ai,
			 [](const object_rw &r) { return r.ctype.ai_info.dying_sound_playing; }},
			{"danger_laser_num", 238, 2, part::ai, [](const object_rw &r) { return r.ctype.ai_info.danger_laser_num; }},
			{"danger_laser_signature", 240, 4, part::ai,
			 [](const object_rw &r) { return r.ctype.ai_info.danger_laser_signature; }},
			{"dying_start_time", 244, 4, part::ai, [](const object_rw &r) { return r.ctype.ai_info.dying_start_time; }},
			{"spawn_time", 218, 4, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.spawn_time; }},
			{"delete_time", 222, 4, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.delete_time; }},
			{"delete_objnum", 226, 2, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.delete_objnum; }},
			{"attach_parent", 228, 2, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.attach_parent; }},
			{"prev_attach", 230, 2, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.prev_attach; }},
			{"next_attach", 232, 2, part::explosion, [](const object_rw &r) { return r.ctype.expl_info.next_attach; }},
			{"parent_type", 218, 2, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.parent_type; }},
			{"parent_num", 220, 2, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.parent_num; }},
			{"parent_signature", 222, 4, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.parent_signature; }},
			{"weapon creation_time", 226, 4, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.creation_time; }},
			{"last_hitobj", 230, 2, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.last_hitobj; }},
			{"track_goal", 232, 2, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.track_goal; }},
			{"multiplier", 234, 4, part::weapon, [](const object_rw &r) { return r.ctype.laser_info.multiplier; }},
			{"count", 218, 4, part::powerup, [](const object_rw &r) { return r.ctype.powerup_info.count; }},
			{"powerup creation_time", 222, 4, part::powerup,
			 [](const object_rw &r) { return r.ctype.powerup_info.creation_time; }},
			{"powerup flags", 226, 4, part::powerup, [](const object_rw &r) { return r.ctype.powerup_info.flags; }},
			{"intensity", 218, 4, part::light, [](const object_rw &r) { return r.ctype.light_info.intensity; }},
			{"model_num", 248, 4, part::model, [](const object_rw &r) { return r.rtype.pobj_info.model_num; }},
			{"subobj_flags", 312, 4, part::model, [](const object_rw &r) { return r.rtype.pobj_info.subobj_flags; }},
			{"tmap_override", 316, 4, part::model, [](const object_rw &r) { return r.rtype.pobj_info.tmap_override; }},
			{"alt_textures", 320, 4, part::model, [](const object_rw &r) { return r.rtype.pobj_info.alt_textures; }},
			{"vclip_num", 248, 4, part::clip, [](const object_rw &r) { return r.rtype.vclip_info.vclip_num; }},
			{"frametime", 252, 4, part::clip, [](const object_rw &r) { return r.rtype.vclip_info.frametime; }},
			{"framenum", 256, 1, part::clip, [](const object_rw &r) { return r.rtype.vclip_info.framenum; }},
		};
		// The vectors and matrices, component by component.
		auto vector = [&f](const char *name, std::size_t at, part in, std::function<vms_vector(const object_rw &)> v) {
			// The getter is copied into each lambda because the parameter v is gone by the time
			// the table is read. Components are four bytes each, so y sits at + 4 and z at + 8.
			f.push_back({name, at, 4, in, [v](const object_rw &r) { return static_cast<int64_t>(v(r).x); }});
			f.push_back({name, at + 4, 4, in, [v](const object_rw &r) { return static_cast<int64_t>(v(r).y); }});
			f.push_back({name, at + 8, 4, in, [v](const object_rw &r) { return static_cast<int64_t>(v(r).z); }});
		};
		// pos covers 18 to 29 and the three rows of the matrix 30 to 65. Offset 18 is not a
		// multiple of four, so the record has to be packed. Bytes 66 to 125 have no entry, and the
		// swap test therefore expects them to stay as they were.
		vector("pos", 18, part::head, [](const object_rw &r) { return r.pos; });
		vector("orient.rvec", 30, part::head, [](const object_rw &r) { return r.orient.rvec; });
		vector("orient.uvec", 42, part::head, [](const object_rw &r) { return r.orient.uvec; });
		vector("orient.fvec", 54, part::head, [](const object_rw &r) { return r.orient.fvec; });
		vector("last_pos", 134, part::head, [](const object_rw &r) { return r.last_pos; });
		vector("velocity", 154, part::physics, [](const object_rw &r) { return r.mtype.phys_info.velocity; });
		vector("thrust", 166, part::physics, [](const object_rw &r) { return r.mtype.phys_info.thrust; });
		vector("rotvel", 190, part::physics, [](const object_rw &r) { return r.mtype.phys_info.rotvel; });
		vector("rotthrust", 202, part::physics, [](const object_rw &r) { return r.mtype.phys_info.rotthrust; });
		// spin_rate lies over velocity at 154. It needs a part of its own so that a spinning
		// record has these 12 bytes swapped and the rest of the physics block left alone.
		vector("spin_rate", 154, part::spinning, [](const object_rw &r) { return r.mtype.spin_rate; });
		// Eleven single bytes, 219 to 229, between behavior and hide_segment. A single byte has no
		// order to reverse, so they must come through a swap unchanged.
		for (int k = 0; k < 11; ++k)
			f.push_back({"ai flag byte", static_cast<std::size_t>(219 + k), 1, part::ai,
			             [k](const object_rw &r) { return static_cast<int64_t>(r.ctype.ai_info.flags[k]); }});
		// Three 16-bit angles make six bytes a submodel, starting after model_num. The room up to
		// subobj_flags at 312 is 60 bytes, enough for ten; a larger MAX_SUBMODELS would move every
		// field behind the angles and break the stored form.
		for (int k = 0; k < MAX_SUBMODELS; ++k) {
			const std::size_t at = 252 + 6 * static_cast<std::size_t>(k);
			f.push_back({"anim pitch", at, 2, part::model, [k](const object_rw &r) { return r.rtype.pobj_info.anim_angles[k].p; }});
			f.push_back({"anim bank", at + 2, 2, part::model, [k](const object_rw &r) { return r.rtype.pobj_info.anim_angles[k].b; }});
			f.push_back({"anim heading", at + 4, 2, part::model, [k](const object_rw &r) { return r.rtype.pobj_info.anim_angles[k].h; }});
		}
		return f;
	}();
	return fields;
}

// The value as its width holds it, without sign.
uint64_t in_width(int64_t v, int width)
{
	// Cuts a sign-extended value to the bytes the field really has, so that -1 in two bytes
	// compares as 0xFFFF. Width 8 is taken apart because shifting a 64-bit value by 64 is
	// undefined.
	return width == 8 ? static_cast<uint64_t>(v) : static_cast<uint64_t>(v) & ((uint64_t{1} << (8 * width)) - 1);
}

// Each field gets a zeroed record in which only its own bytes are set, so a member that sits
// elsewhere reads back zeros or a part of the pattern. The bytes go in lowest first, which makes
// the test one for a little-endian host.
TEST(StoredObject, EveryFieldSitsWhereTheFormSays)
{
	for (const stored_field &f : stored_fields()) {
		uint8_t bytes[sizeof(object_rw)] = {};
		// signature at 0 gets the bytes 10 20 30 40 and must read 0x40302010; type at 4 gets the
		// single byte 0x14.
		const uint64_t value = 0x8070605040302010ULL + f.offset;  // distinct low bytes, top bit set
		for (int b = 0; b < f.width; ++b)
			bytes[f.offset + static_cast<std::size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
		object_rw rec;
		std::memcpy(&rec, bytes, sizeof rec);
		EXPECT_EQ(in_width(f.get(rec), f.width), in_width(static_cast<int64_t>(value), f.width))
			<< f.name << " at " << f.offset;
	}
}

// The four kinds written into the record and the parts the swap must then reverse. The type is
// listed too because it can decide alone: a ghost keeps its model part although its render type
// draws nothing.
struct swap_case {
	const char *name;
	uint8_t type, control, movement, render;
	std::vector<part> parts;  // besides the head
};

// googletest finds PrintTo through the namespace of its argument and uses it for failure messages;
// without it the parameter would be dumped as raw bytes.
void PrintTo(const swap_case &c, std::ostream *os)
{
	*os << c.name;
}

class StoredSwap : public ::testing::TestWithParam<swap_case> {};

// Fills a record with noise, works out the swapped bytes from the field table and compares all of
// them, so a field swapped by mistake shows as clearly as one forgotten.
TEST_P(StoredSwap, ReversesTheFieldsOfTheKindsAndUndoesItself)
{
	const swap_case &c = GetParam();
	// The seed comes from the case itself, so a failing case fails again with the same bytes.
	std::mt19937 rng(static_cast<unsigned>(c.control * 100 + c.movement * 10 + c.render + c.type));
	uint8_t original[sizeof(object_rw)];
	for (uint8_t &b : original)
		b = static_cast<uint8_t>(rng());
	// The noise must not choose the kinds, since they select the parts to swap. Each is one byte
	// wide and so reads the same before and after, which lets the second swap pick the same parts
	// as the first.
	original[4] = c.type;
	original[10] = c.control;
	original[11] = c.movement;
	original[12] = c.render;
	uint8_t expected[sizeof(object_rw)];
	std::memcpy(expected, original, sizeof expected);
	// Only the parts in use are reversed, as the others lie over the same bytes. Reading from
	// original rather than expected keeps bytes already written out of the sum: segnum at 14 takes
	// byte 15 first and byte 14 second.
	for (const stored_field &f : stored_fields()) {
		bool used = f.in == part::head;
		for (part p : c.parts)
			used |= f.in == p;
		if (used)
			for (int b = 0; b < f.width; ++b)
				expected[f.offset + static_cast<std::size_t>(b)] = original[f.offset + static_cast<std::size_t>(f.width - 1 - b)];
	}
	object_rw rec;
	std::memcpy(&rec, original, sizeof rec);
	object_rw_swap(&rec, 0);
	EXPECT_EQ(std::memcmp(&rec, original, sizeof rec), 0) << "a clear flag swaps nothing";
	object_rw_swap(&rec, 1);
	uint8_t got[sizeof(object_rw)];
	std::memcpy(got, &rec, sizeof got);
	for (std::size_t i = 0; i < sizeof got; ++i)
		EXPECT_EQ(got[i], expected[i]) << "byte " << i;
	object_rw_swap(&rec, 1);
	EXPECT_EQ(std::memcmp(&rec, original, sizeof rec), 0);
}

// The cases that differ in one kind show what each decides. A laser and a weapon drawn as a clip
// share all but the clip part; a morphing robot has a model but no ai part; an undrawn camera has
// the head alone, while an undrawn ghost or spectator still has its model. Kinds with no meaning
// must leave everything behind the head untouched.
INSTANTIATE_TEST_SUITE_P(
	Kinds, StoredSwap,
	::testing::Values(
		swap_case{"robot", OBJ_ROBOT, CT_AI, MT_PHYSICS, RT_POLYOBJ, {part::physics, part::ai, part::model}},
		swap_case{"explosion", OBJ_FIREBALL, CT_EXPLOSION, MT_NONE, RT_FIREBALL, {part::explosion, part::clip}},
		swap_case{"laser", OBJ_WEAPON, CT_WEAPON, MT_PHYSICS, RT_LASER, {part::physics, part::weapon}},
		swap_case{"weapon_clip", OBJ_WEAPON, CT_WEAPON, MT_PHYSICS, RT_WEAPON_VCLIP, {part::physics, part::weapon, part::clip}},
		swap_case{"powerup", OBJ_POWERUP, CT_POWERUP, MT_PHYSICS, RT_POWERUP, {part::physics, part::powerup, part::clip}},
		swap_case{"light", OBJ_LIGHT, CT_LIGHT, MT_NONE, RT_NONE, {part::light}},
		swap_case{"spinning_hostage", OBJ_HOSTAGE, CT_NONE, MT_SPINNING, RT_HOSTAGE, {part::spinning, part::clip}},
		swap_case{"morphing_robot", OBJ_ROBOT, CT_MORPH, MT_PHYSICS, RT_MORPH, {part::physics, part::model}},
		swap_case{"ghost", OBJ_GHOST, CT_NONE, MT_NONE, RT_NONE, {part::model}},
		swap_case{"spectator", OBJ_SPECTATOR, CT_REMOTE, MT_PHYSICS, RT_NONE, {part::physics, part::model}},
		swap_case{"undrawn_camera", OBJ_CAMERA, CT_NONE, MT_NONE, RT_NONE, {}},
		swap_case{"flying_ship", OBJ_PLAYER, CT_FLYING, MT_PHYSICS, RT_POLYOBJ, {part::physics, part::model}},
		swap_case{"unknown_kinds", OBJ_CLUTTER, 3, 2, 9, {}}),
	[](const auto &info) { return std::string(info.param.name); });

struct validity_case {
	const char *name;
	// A plain function pointer, so the lambdas in the list cannot capture anything; a case changes
	// the record it is given or a global.
	void (*change)(object_rw &);
	const char *refusal;  // the logged field and value, null when the record passes
};

void PrintTo(const validity_case &c, std::ostream *os)
{
	*os << c.name;
}

// The check measures a record against the loaded mine and game data, so the table fixture is
// needed: its eight segments make 7 the last valid segment number and 8 the first refused.
class StoredValidity : public table, public ::testing::WithParamInterface<validity_case> {};

// Every case starts from a robot that passes and spoils it, so the refusal names the field that
// was changed and not some other bad value.
TEST_P(StoredValidity, RefusesWhatLiesOutsideItsTable)
{
	const validity_case &c = GetParam();
	object_rw rec{};
	rec.type = OBJ_ROBOT;
	rec.id = 5;
	rec.control_type = CT_AI;
	rec.movement_type = MT_PHYSICS;
	rec.render_type = RT_POLYOBJ;
	rec.segnum = 7;
	// -1 stands for no object. The zeros left by the initialiser would name slot 0 instead, which
	// is a valid slot.
	rec.next = rec.prev = -1;
	rec.attached_obj = -1;
	rec.rtype.pobj_info.model_num = 5;
	c.change(rec);
	const int ok = object_rw_valid(rec, "saved game object 12");
	if (!c.refusal) {
		EXPECT_EQ(ok, 1);
		return;
	}
	EXPECT_EQ(ok, 0);
	// The refusal must be the last entry of the console buffer when the check returns, with the
	// caller's label in front, then the field and its value.
	EXPECT_EQ(std::string(con_buffer[CON_LINES_MAX - 1].line),
	          std::string("saved game object 12: object refused: ") + c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
	Objects, StoredValidity,
	::testing::Values(
		validity_case{"a_plain_robot", [](object_rw &) {}, nullptr},
		validity_case{"a_free_slot_in_no_segment",
		              [](object_rw &r) {
			              // Id 200 and segment -1 would each be refused on a robot, yet a free
			              // slot may hold them.
			              r.type = OBJ_NONE;
			              r.id = 200;
			              r.segnum = -1;
		              },
		              nullptr},
		validity_case{"a_free_slot_still_names_what_it_hit",
		              [](object_rw &r) {
			              // Being free does not excuse the control data: with a weapon's control
			              // type the last hit object is still checked. RT_NONE keeps the render
			              // data out of the case.
			              r.type = OBJ_NONE;
			              r.segnum = -1;
			              r.control_type = CT_WEAPON;
			              r.render_type = RT_NONE;
			              r.ctype.laser_info.last_hitobj = 5000;
		              },
		              "last hit object 5000"},
		validity_case{"type_past_the_kinds", [](object_rw &r) { r.type = 19; }, "type 19"},
		validity_case{"robot_type_past_the_table", [](object_rw &r) { r.id = 66; }, "id 66"},
		validity_case{"a_robot_without_robot_types", [](object_rw &) { N_robot_types = 0; }, "id 5"},
		validity_case{"player_past_the_eighth",
		              [](object_rw &r) {
			              r.type = OBJ_PLAYER;
			              r.id = 8;
			              r.control_type = CT_FLYING;
		              },
		              "id 8"},
		validity_case{"control_type_3", [](object_rw &r) { r.control_type = 3; }, "control type 3"},
		validity_case{"control_type_17", [](object_rw &r) { r.control_type = 17; }, "control type 17"},
		validity_case{"movement_type_2", [](object_rw &r) { r.movement_type = 2; }, "movement type 2"},
		validity_case{"render_type_8", [](object_rw &r) { r.render_type = 8; }, "render type 8"},
		validity_case{"negative_segment", [](object_rw &r) { r.segnum = -1; }, "segment -1"},
		validity_case{"segment_past_the_mine", [](object_rw &r) { r.segnum = 8; }, "segment 8"},
		validity_case{"model_past_the_models", [](object_rw &r) { r.rtype.pobj_info.model_num = 166; }, "model 166"},
		validity_case{"negative_model", [](object_rw &r) { r.rtype.pobj_info.model_num = -1; }, "model -1"},
		validity_case{"a_ghost_draws_nothing_but_keeps_a_model",
		              [](object_rw &r) {
			              // A ghost's model number is checked even though RT_NONE draws nothing,
			              // in step with the swap, which also treats the model part of a ghost as
			              // present.
			              r.type = OBJ_GHOST;
			              r.id = 2;
			              r.control_type = CT_NONE;
			              r.render_type = RT_NONE;
			              r.rtype.pobj_info.model_num = 200;
		              },
		              "model 200"},
		validity_case{"an_undrawn_robot_has_no_model",
		              [](object_rw &r) {
			              // The same model number and render type as the ghost, but on a robot:
			              // nothing will read the model, so the record passes.
			              r.render_type = RT_NONE;
			              r.rtype.pobj_info.model_num = 200;
		              },
		              nullptr},
		validity_case{"clip_past_the_clips",
		              [](object_rw &r) {
			              r.type = OBJ_POWERUP;
			              r.id = 3;
			              r.control_type = CT_POWERUP;
			              r.render_type = RT_POWERUP;
			              // vclip_num lies over model_num at 248, so it replaces the 5 set for the
			              // plain robot; the render type decides which limit applies.
			              r.rtype.vclip_info.vclip_num = 110;
		              },
		              "clip 110"},
		validity_case{"attached_object_past_the_table", [](object_rw &r) { r.attached_obj = 1350; }, "attached object 1350"},
		validity_case{"attached_object_below_none", [](object_rw &r) { r.attached_obj = -2; }, "attached object -2"},
		validity_case{"last_slot_attached", [](object_rw &r) { r.attached_obj = 1349; }, nullptr},
		validity_case{"attach_parent_past_the_table",
		              [](object_rw &r) {
			              r.type = OBJ_FIREBALL;
			              r.control_type = CT_EXPLOSION;
			              r.render_type = RT_FIREBALL;
			              // A valid clip keeps the render check quiet. The attach fields not set
			              // here are 0, a valid slot, so the parent 1350 is the one bad value;
			              // 1349 is the last slot.
			              r.rtype.vclip_info.vclip_num = 2;
			              r.ctype.expl_info.attach_parent = 1350;
		              },
		              "attach parent 1350"},
		validity_case{"next_attached_past_the_table",
		              [](object_rw &r) {
			              r.type = OBJ_FIREBALL;
			              r.control_type = CT_EXPLOSION;
			              r.render_type = RT_FIREBALL;
			              r.rtype.vclip_info.vclip_num = 2;
			              r.ctype.expl_info.attach_parent = 3;
			              r.ctype.expl_info.next_attach = 20000;
		              },
		              "next attached 20000"},
		validity_case{"last_hit_object_past_the_table",
		              [](object_rw &r) {
			              r.type = OBJ_WEAPON;
			              r.control_type = CT_WEAPON;
			              r.render_type = RT_LASER;
			              r.ctype.laser_info.last_hitobj = 1350;
		              },
		              "last hit object 1350"},
		validity_case{"weapon_type_past_the_table",
		              [](object_rw &r) {
			              r.type = OBJ_WEAPON;
			              r.id = 62;
			              r.control_type = CT_WEAPON;
			              r.render_type = RT_LASER;
			              // -1, no object hit yet, is allowed, which leaves the id as the reason
			              // for the refusal.
			              r.ctype.laser_info.last_hitobj = -1;
		              },
		              "id 62"}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
