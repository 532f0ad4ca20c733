#pragma once
// Levels with objects of their own beside the ship: the ship, the level's last object, becomes
// the console object, parked in the last cell and given a fresh player record; and one frame of
// the objects at 20 frames a second, each a tick, with the robots' belief of where the player is
// following the ship as the AI frame keeps it.
#include "combat/ai.h"
#include "combat_fixture.h"

namespace combat_test {

class ship_level : public combat {
protected:
	void SetUp() override
	{
		combat::SetUp();
		FrameTime = F1_0 / 20;
	}

	void ship_build(const std::string &description)
	{
		build(description);
		const int ship = obj_find_first_of_type(OBJ_PLAYER);
		ASSERT_GE(ship, 0);
		ConsoleObject = &Objects[ship];
		park_console();
		ConsoleObject->control_type = CT_NONE;
		ConsoleObject->mtype.phys_info.velocity = {0, 0, 0};
		Players[0] = {};
		Players[0].ship_object = ship;
		Players[0].energy = Players[0].shields = 100 * F1_0;
	}

	static void tick()
	{
		Believed_player_pos = ConsoleObject->pos;
		d_tick_step = 1;
		frame();
	}

	static double seconds(fix64 t) { return static_cast<double>(t) / F1_0; }

	// The ship to a point of the mine.
	static bool move_ship(const vms_vector &p)
	{
		const int seg = find_point_seg(p, ConsoleObject->segnum);
		if (seg < 0)
			return false;
		ConsoleObject->pos = p;
		obj_relink(objnum_of(ConsoleObject), seg);
		return true;
	}
};

} // namespace combat_test
