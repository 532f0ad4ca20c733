#pragma once
// A robot object's pose from its type's records (data/robot.h): where its guns are in the
// world, and the joint angles of an animation state.
#include "math/vecmat.h"

struct object;

// The gun's position in the world from the object's position, orientation and current angles;
// a gun number outside the type's guns gives gun 0.
void calc_gun_point(vms_vector *gun_point, const object *obj, int gun_num);
// The object's angles become those of the state's joint lists.
void set_robot_state(object *obj, int state);
