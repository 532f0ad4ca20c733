#pragma once
// Test support for weapons: a builder level read as a level starts, the local ship parked and
// armed, the weapon state of a fresh game, and the weapon objects a step made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/weapon_info.h"
#include "flight_fixture.h"
#include "front/playsave.h"
#include "game/cheats.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "net/multi.h"
#include "view/hud.h"
#include "view/render.h"
#include "world/object_update.h"
#include "world/palette_flash.h"

namespace combat_test {

using namespace flight_test;

// A hall of 6 x 6 cells of 20 units, one cell high: room to fly and to turn.
constexpr const char *HALL = "size 20\ncells 0..5 0..5 0\n";
// A corridor of ten cells along x.
constexpr const char *CORRIDOR = "size 20\ncells 0..9 0 0\n";

class combat : public flight_test::world {
protected:
	void SetUp() override
	{
		world::SetUp();
		Netgame = {};
		Difficulty_level = 2;
		FrameTime = F1_0 / 30;
		GameTime64 = 100 * F1_0;
		Controls = {};
		InitWeaponOrdering();
		PlayerCfg.NoFireAutoselect = 0;
		Primary_weapon = Secondary_weapon = 0;
		std::fill(std::begin(Primary_last_was_super), std::end(Primary_last_was_super), 0);
		std::fill(std::begin(Secondary_last_was_super), std::end(Secondary_last_was_super), 0);
		Last_laser_fired_time = Next_laser_fire_time = Next_missile_fire_time = Next_flare_fire_time = 0;
		Global_missile_firing_count = 0;
		Fusion_charge = 0;
		Auto_fire_fusion_cannon_time = 0;
		Omega_charge = F1_0;
		Last_omega_fire_time = 0;
		Spreadfire_toggle = Helix_orientation = Missile_gun = 0;
		Proximity_dropped = Smartmines_dropped = 0;
		plasma_skarn_state = phoenix_skarn_state = 0;
		Network_laser_track = -1;
		Player_fired_laser_this_frame = -1;
		Missile_viewer = nullptr;
		Net_create_loc = 0;
		Seismic_sound_playing = 0;
		Seismic_tremor_volume = 0;
		Next_seismic_sound_time = 0;
		Super_mines_yes = 1;
		for (window_rendered_data &w : Window_rendered_data)
			w = {};
	}
	void TearDown() override
	{
		Game_mode = GAME_MODE_OVER;
		Netgame = {};
		cheats = {};
		world::TearDown();
	}

	// The level with the local ship at the centre of its last cell, facing +z, with a full
	// player record: every weapon, energy 100, 200 rounds.
	void arm(const std::string &description = HALL)
	{
		build(description);
		park_console();
		ConsoleObject->control_type = CT_NONE;
		ConsoleObject->skarned = 0;
		ConsoleObject->mtype.phys_info.velocity = {0, 0, 0};
		player &p = Players[0];
		p = {};
		p.ship_object = objnum_of(ConsoleObject);
		p.energy = 100 * F1_0;
		p.shields = 100 * F1_0;
		p.primary_weapons = 0x3ff;
		p.secondary_weapons = 0;
		p.primary_ammo[VULCAN_INDEX] = 200;
		p.homing_distance = -1;
	}

	// The ship turned to face along the direction.
	static void face(const vms_vector &dir)
	{
		vm_vector_2_matrix(ConsoleObject->orient, dir, nullptr, nullptr);
	}

public:
	// The weapon objects in use, by number.
	static std::vector<int> weapons(int id = -1)
	{
		std::vector<int> out;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_WEAPON && (id < 0 || Objects[i].id == id))
				out.push_back(i);
		return out;
	}

	static void delete_weapons()
	{
		for (int n : weapons())
			obj_delete(n);
	}

protected:
	// One frame of the world as the game runs it for these objects.
	static void frame()
	{
		GameTime64 += FrameTime;
		++d_tick_count;
		object_move_all();
	}
};

inline std::string last_hud_message()
{
	return HUD_nmessages ? HUD_messages[HUD_nmessages - 1].message : "";
}

} // namespace combat_test
