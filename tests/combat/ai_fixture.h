#pragma once
// Test support for robot AI: a builder mine read through the level loader with the player's
// ship in its last cell, robots placed at cell centres with their AI set up, and frames that run
// as the game runs them: the AI's frame set-up, each robot's frame and move, then the spreading.
#include <gtest/gtest.h>

#include <cstring>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/aisupport.h"
#include "data/robot.h"
#include "flight_fixture.h"
#include "game/cheats.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "world/physics.h"

namespace ai_test {

using flight_test::at;
using flight_test::units;

class ai : public flight_test::world {
public:
	void SetUp() override
	{
		world::SetUp();
		reset_ai_globals();
	}
	void TearDown() override
	{
		reset_ai_globals();
		world::TearDown();
	}

	static void reset_ai_globals()
	{
		fresh_game_state();
		Difficulty_level = 2;
		Player_exploded = 0;
		Players[0] = {};
		Players[0].energy = 100 * F1_0;
		Last_tick_garbage_collected = 0;
		Ai_path_counters = {};
		Last_fired_upon_player_pos = {};
		Hit_pos = {};
		Believed_player_pos = {};
		Animation_enabled = 1;
		Dist_to_last_fired_upon_player_pos = 0;
		std::memset(Ai_local_info, 0, sizeof Ai_local_info);
		std::memset(New_awareness, 0, sizeof New_awareness);
		reset_tick_count();
		d_srand(1);
		FrameTime = F1_0 / 30;
	}

	// The level, with the ship parked at the centre of the last cell facing +z.
	void mine(const std::string &description)
	{
		build(description);
		park_console();
		init_ai_for_ship();
		ai_do_cloak_stuff();
	}

	// A robot of the type at the centre of the segment, facing the direction, its AI reset.
	static int robot(int segnum, int id, int behavior = AIB_NORMAL, const vms_vector &facing = {F1_0, 0, 0})
	{
		vms_vector c;
		compute_segment_center(c, &Segments[segnum]);
		vms_matrix m;
		vm_vector_2_matrix(m, facing, nullptr, nullptr);
		const int n = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), segnum, c, &m, units(1.5), CT_AI, MT_PHYSICS,
		                         RT_POLYOBJ);
		EXPECT_GE(n, 0);
		Objects[n].rtype.pobj_info.model_num = Robot_info[id].model_num;
		Objects[n].shields = Robot_info[id].strength;
		Objects[n].mtype.phys_info.mass = Robot_info[id].mass ? Robot_info[id].mass : F1_0;
		Objects[n].mtype.phys_info.drag = Robot_info[id].drag;
		init_ai_object(n, behavior, segnum);
		return n;
	}

	// The ship at the centre of a segment.
	static void ship_at(int segnum, const vms_vector &offset = {})
	{
		vms_vector c;
		compute_segment_center(c, &Segments[segnum]);
		vm_vec_add2(c, offset);
		ConsoleObject->pos = c;
		obj_relink(objnum_of(ConsoleObject), segnum);
	}

	// Weapon objects in use made by the parent.
	static std::vector<int> shots_of(int parent)
	{
		std::vector<int> out;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_WEAPON && Objects[i].ctype.laser_info.parent_num == parent)
				out.push_back(i);
		return out;
	}

	// One game frame of the AI: set-up, each robot's frame and move, the events spread.
	static void frame(bool move = true)
	{
		GameTime64 += FrameTime;
		calc_d_tick();
		init_ai_frame();
		for (int i = 0; i <= Highest_object_index; ++i) {
			object &o = Objects[i];
			if (o.type != OBJ_ROBOT || o.control_type != CT_AI)
				continue;
			do_ai_frame(&o);
			if (move && o.movement_type == MT_PHYSICS)
				do_physics_sim(&o);
		}
		do_ai_frame_all();
	}
};

} // namespace ai_test
