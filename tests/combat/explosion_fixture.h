#pragma once
// Test support for explosions, drops and powerups: a grid level with its walls and the complete
// game data, a fresh object table with the local ship in segment 0, robots and powerups made as
// a level makes them, sounds to a recording back end, and the globals these cases touch put back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "call_log.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/powerup.h"
#include "combat/weapon.h"
#include "data/eclip.h"
#include "data/polyobj.h"
#include "fresh_state.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "front/playsave.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "mine_fixture.h"
#include "sound_recording.h"
#include "util/args.h"
#include "util/console.h"
#include "view/hud.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace combat_test {

constexpr fix F1 = F1_0;

inline vms_vector units(double x, double y, double z)
{
	return {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
}

class world : public mine_test::mine {
protected:
	sound_test::recording_backend sound;
	qtools::grid_level grid{20};

	// The level: cells in a row along x unless a test builds its own.
	void build(const std::string &description = "cells 0..7 0 0\n")
	{
		grid = qtools::parse_grid(description);
		load_all(grid);
		init_objects();
		Players[0] = {};
		Players[0].connection_state = CONNECT_PLAYING;
		Players[0].energy = Players[0].shields = 100 * F1;
		ConsoleObject->shields = 100 * F1;
		ConsoleObject->control_type = CT_NONE;
	}

	void SetUp() override
	{
		mine::SetUp();
		digi_select_backend(&sound);
		reset_globals();
	}

	void TearDown() override
	{
		reset_globals();
		digi_select_backend(nullptr);
		mine::TearDown();
	}

	static void reset_globals()
	{
		PlayerCfg = {};
		// Pick-ups autoselect through the pilot's orders.
		InitWeaponOrdering();
		fresh_game_state();
		Difficulty_level = 1;
		FrameTime = F1 / 30;
		Flash_effect = 0;
		Max_debris_objects = 15;
		init_exploding_walls();
		d_srand(1);
		GameArg.DbgVerbosity = 0;
	}

	// Debug lines and traced calls kept from now on, the console buffer and the trace emptied.
	static void start_log()
	{
		GameArg.DbgVerbosity = CON_DEBUG;
		std::memset(con_buffer, 0, sizeof con_buffer);
		call_log::start();
	}

	// The lines logged, then the calls traced, since start_log that begin with the prefix.
	static std::vector<std::string> logged(const std::string &prefix)
	{
		std::vector<std::string> out;
		for (const console_buffer &b : con_buffer)
			if (b.line[0] && std::string(b.line).rfind(prefix, 0) == 0)
				out.push_back(b.line);
		for (const std::string &line : call_log::lines())
			if (line.rfind(prefix, 0) == 0)
				out.push_back(line);
		return out;
	}

	vms_vector centre(int segnum) const
	{
		const auto c = grid.centre(segnum);
		return {c[0], c[1], c[2]};
	}

	// A robot of the type at the point, as a level places it.
	static int robot(int id, const vms_vector &pos, int segnum = 0)
	{
		const robot_info &ri = Robot_info[id];
		const int n = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), segnum, pos, nullptr, Polygon_models[ri.model_num].rad,
		                         CT_AI, MT_PHYSICS, RT_POLYOBJ);
		if (n < 0)
			return n;
		object &o = Objects[n];
		o.rtype.pobj_info.model_num = ri.model_num;
		o.rtype.pobj_info.tmap_override = -1;
		o.shields = 100 * F1;
		o.mtype.phys_info.mass = ri.mass;
		o.mtype.phys_info.drag = ri.drag;
		o.contains_type = -1;
		o.contains_count = 0;
		o.matcen_creator = 0;
		return n;
	}

	static int powerup(int id, const vms_vector &pos, int segnum = 0, int count = 0)
	{
		const int n = obj_create(OBJ_POWERUP, static_cast<uint8_t>(id), segnum, pos, nullptr, Powerup_info[id].size,
		                         CT_POWERUP, MT_PHYSICS, RT_POWERUP);
		if (n >= 0) {
			Objects[n].rtype.vclip_info.vclip_num = Powerup_info[id].vclip_num;
			Objects[n].ctype.powerup_info = {count, 0, 0};
		}
		return n;
	}

	static int count_of(uint8_t type, int id = -1)
	{
		int n = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			n += Objects[i].type == type && (id < 0 || Objects[i].id == id) && !(Objects[i].flags & OF_SHOULD_BE_DEAD);
		return n;
	}

	// One frame of the parts these cases exercise: the clock, the object update, exploding walls.
	static void frame();

	static std::string last_hud()
	{
		return HUD_nmessages ? HUD_messages[HUD_nmessages - 1].message : "";
	}
};

} // namespace combat_test

#include "world/object_update.h"

inline void combat_test::world::frame()
{
	GameTime64 += FrameTime;
	object_move_all();
	do_exploding_wall_frame();
}
