/*
 * Derives starting shields from a robot type's strength, scaling by level for the thief and
 * companion types and by difficulty for companions and bosses.
 */
#include "combat/robot_defaults.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/robot.h"
#include "world/object.h"
#include "world/player.h"

void copy_defaults_to_robot(object *objp)
{
	// An id without a loaded type leaves the shields as they were.
	if (objp->id >= N_robot_types || objp->id >= MAX_ROBOT_TYPES)
		return;
	const robot_info &ri = Robot_info[objp->id];
	int64_t shields = ri.strength;
	if (ri.thief || ri.companion) {
		// Level 1 gives 8/8 of the strength and level 9 gives 16/8; negative levels count by their
		// size.
		shields = shields * (std::abs(Current_level_num) + 7) / 8;
		if (ri.companion) {
			if (Difficulty_level == 0)
				shields = 20000 * int64_t{F1_0};
			else if (Difficulty_level == 1)
				shields *= 3;
			else if (Difficulty_level == 2)
				shields *= 2;
		}
	} else if (ri.boss_flag)
		shields = (shields / 8) * (Difficulty_level + 4);
	// With the factor 4/8 above, an ordinary boss ends at a quarter of its strength.
	if (ri.boss_flag && Difficulty_level == 0)
		shields /= 2;
	// Strengths come from the game data: a product past the fix range is held at its top.
	objp->shields = static_cast<fix>(std::clamp<int64_t>(shields, INT32_MIN, INT32_MAX));
}

void copy_defaults_to_robot_all()
{
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i)
		if (Objects[i].type == OBJ_ROBOT)
			copy_defaults_to_robot(&Objects[i]);
}
