#pragma once
// Robot makers at work: each frame a switched-on maker pushes out what sits in it, shows the
// materialising clip and then a robot of one of its types that morphs in, within the level's
// limits; the energy and repair centres refill their stock in the same pass. The stations' records
// and the makers' switches are the world's (world/fuelcen.h).
#include "math/vecmat.h"
#include "world/fuelcen.h"

struct object;
struct segment;

// Each frame: the centres refill, the robot makers run unless the robots are suspended.
void fuelcen_update_all();
// What sits in a maker when it is about to make a robot is thrown out towards its last open side
// and hurt: a ship by 4.0, a robot by 1.0.
void collide_player_and_materialization_center(object *objp);
void collide_robot_and_materialization_center(object *objp);
// A new robot of the type at the position that will morph in; null when none could be made.
object *create_morph_robot(segment *segp, const vms_vector &object_pos, int object_id);
