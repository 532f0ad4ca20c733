#pragma once
// Test support for the object table: a mine from the grid builder with the complete game data,
// a fresh table, objects of each common kind, and a check of every invariant the table keeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "graphics/g3_recording.h"
#include "mine_fixture.h"
#include "sound_recording.h"
#include "view/render.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace object_test {

constexpr fix F1 = F1_0;

// A point in units.
inline vms_vector units(double x, double y, double z)
{
	return {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
}

// The kinds a level gives each type.
struct kinds {
	uint8_t control, movement, render;
};

inline kinds kinds_of(uint8_t type)
{
	switch (type) {
	case OBJ_ROBOT:
		return {CT_AI, MT_PHYSICS, RT_POLYOBJ};
	case OBJ_WEAPON:
		return {CT_WEAPON, MT_PHYSICS, RT_LASER};
	case OBJ_FIREBALL:
		return {CT_EXPLOSION, MT_NONE, RT_FIREBALL};
	case OBJ_DEBRIS:
		return {CT_DEBRIS, MT_PHYSICS, RT_POLYOBJ};
	case OBJ_POWERUP:
		return {CT_POWERUP, MT_PHYSICS, RT_POWERUP};
	case OBJ_PLAYER:
		return {CT_FLYING, MT_PHYSICS, RT_POLYOBJ};
	case OBJ_HOSTAGE:
		return {CT_NONE, MT_NONE, RT_HOSTAGE};
	case OBJ_LIGHT:
		return {CT_LIGHT, MT_NONE, RT_NONE};
	default:
		return {CT_NONE, MT_NONE, RT_POLYOBJ};
	}
}

// An object of the type at a point (the centre of segment 0 by default); its number or -1.
inline int make(uint8_t type, uint8_t id = 0, const vms_vector *at = nullptr, int segnum = 0)
{
	vms_vector p;
	if (at)
		p = *at;
	else
		compute_segment_center(p, &Segments[segnum]);
	const kinds k = kinds_of(type);
	return obj_create(type, id, segnum, p, nullptr, F1, k.control, k.movement, k.render);
}

// The first broken invariant, empty when the table is sound.
inline std::string table_problems()
{
	std::ostringstream out;
	std::vector<int> listed(MAX_OBJECTS, 0);
	for (int s = 0; s <= Highest_segment_index; ++s) {
		int prev = -1, steps = 0;
		for (int o = Segments[s].objects; o != -1; o = Objects[o].next) {
			if (o < 0 || o >= MAX_OBJECTS || ++steps > MAX_OBJECTS)
				return "segment " + std::to_string(s) + ": list runs off the table";
			if (Objects[o].prev != prev)
				out << "object " << o << ": prev " << Objects[o].prev << " after " << prev << "; ";
			if (Objects[o].segnum != s)
				out << "object " << o << " with segment " << Objects[o].segnum << " in the list of " << s << "; ";
			++listed[o];
			prev = o;
		}
	}
	int used = 0, highest = -1, debris = 0;
	static std::vector<int> signature_seen;
	static int generation = 0;
	signature_seen.resize(1 << 16);
	++generation;
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		const object &obj = Objects[i];
		if (obj.type == OBJ_NONE) {
			if (listed[i] || obj.segnum != -1)
				out << "free slot " << i << " listed " << listed[i] << " segment " << obj.segnum << "; ";
			continue;
		}
		++used;
		highest = i;
		debris += obj.type == OBJ_DEBRIS;
		if (listed[i] != 1)
			out << "object " << i << " in " << listed[i] << " lists; ";
		int &seen = signature_seen[static_cast<uint16_t>(obj.signature)];
		if (obj.signature < 0 || obj.signature > 32767 || seen == generation)
			out << "signature " << obj.signature << " twice or out of range; ";
		seen = generation;
		if (obj.attached_obj != -1) {
			int prev = -1, steps = 0;
			for (int a = obj.attached_obj; a != -1; a = Objects[a].ctype.expl_info.next_attach) {
				if (a < 0 || a >= MAX_OBJECTS || ++steps > MAX_OBJECTS)
					return "object " + std::to_string(i) + ": attached list runs off the table";
				const explosion_info &e = Objects[a].ctype.expl_info;
				if (Objects[a].type == OBJ_NONE || !(Objects[a].flags & OF_ATTACHED) || e.attach_parent != i ||
				    e.prev_attach != prev)
					out << "explosion " << a << " badly attached to " << i << "; ";
				prev = a;
			}
		}
		if (obj.flags & OF_ATTACHED) {
			const int p = obj.ctype.expl_info.attach_parent;
			bool found = false;
			if (p >= 0 && p < MAX_OBJECTS && Objects[p].type != OBJ_NONE)
				for (int a = Objects[p].attached_obj, steps = 0; a != -1 && steps < MAX_OBJECTS;
				     a = Objects[a].ctype.expl_info.next_attach, ++steps)
					found |= a == i;
			if (!found)
				out << "object " << i << " flagged attached is not in the list of " << p << "; ";
		}
	}
	if (used != num_objects)
		out << used << " in use, num_objects " << num_objects << "; ";
	if (highest != Highest_object_index)
		out << "highest " << highest << ", Highest_object_index " << Highest_object_index << "; ";
	if (debris != Debris_object_count)
		out << debris << " debris, count " << Debris_object_count << "; ";
	// Entries num_objects on are the free slots, each once.
	if (num_objects >= 0 && num_objects <= MAX_OBJECTS) {
		std::vector<char> entry(MAX_OBJECTS, 0);
		for (int k = num_objects; k < MAX_OBJECTS; ++k) {
			const int slot = free_obj_list[k];
			if (slot < 0 || slot >= MAX_OBJECTS || entry[slot]++ || Objects[slot].type != OBJ_NONE) {
				out << "free list entry " << k << " holds " << slot << "; ";
				break;
			}
		}
	}
	return out.str();
}

// A mine of eight cells of 20 units in a row along x (segments 0 to 7) and the table after
// init_objects; sounds go to a recording back end.
class table : public mine_test::mine {
protected:
	qtools::grid_level grid = qtools::parse_grid("cells 0..7 0 0\n");
	sound_test::recording_backend sound;

	void SetUp() override
	{
		mine::SetUp();
		digi_select_backend(&sound);
		ASSERT_EQ(load(grid), 0);
		init_objects();
	}

	void TearDown() override
	{
		PlayerCfg = {};
		Max_debris_objects = 15;
		GameTime64 = 0;
		d_tick_count = 0;
		Player_is_dead = 0;
		Player_num = 0;
		Ai_last_missile_camera = -1;
		for (ai_local &a : Ai_local_info)
			a = {};
		for (window_rendered_data &w : Window_rendered_data)
			w = {};
		digi_select_backend(nullptr);
		mine::TearDown();
	}

	vms_vector centre(int segnum) const
	{
		const auto c = grid.centre(segnum);
		return {c[0], c[1], c[2]};
	}
};

} // namespace object_test
