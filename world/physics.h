#pragma once
// Physics: the per-frame move of objects whose movement type is physics. Rotation with its drag
// and the ship's turn roll, the level's gravity, drag and thrust in whole 1/64-second steps, then
// a swept move along the velocity through the mine with the cast, resolving wall hits (the
// handlers, bouncing, sliding, sticking) and object hits in up to eight tries. Afterwards the
// object is kept inside the mine, ships level towards the nearest wall, and the player's
// segments passed are recorded for the trigger checks of the object update. Also the few
// instantaneous pushes and turns that weapons, explosions and robots apply.
#include "math/vecmat.h"
#include "world/fvi.h"

struct object;

// Drag and thrust advance in steps of this much time (1/64 s).
constexpr fix PHYSICS_FT_STEP = 1024;
// Frames shorter than this (1/30 s) are simulated as this long and scaled back.
constexpr fix PHYSICS_FT_MINIMAL = 2184;
constexpr int PHYSICS_MAX_TRIES = 8;
// No force field makes an object faster than this.
constexpr fix MAX_OBJECT_VEL = 100 * F1_0;
constexpr int MAX_IGNORE_OBJS = 100;

// The segments the player's ship passed in this frame's move, in order (at most 99).
extern int phys_seglist[MAX_FVI_SEGS];
extern int n_phys_segs;

void do_physics_sim(object *obj);
// Steps of do_physics_sim.
void do_physics_sim_rot(object *obj);
void do_gravity(object *obj);
void set_object_turnroll(object *obj);
void do_physics_align_object(object *obj);
// Pushes a robot, ship, camera or spectator whose sphere reaches into a wall out along the
// wall's normal.
void fix_illegal_wall_intersection(object *obj, const vms_vector &origin);

// Rebuilds an orthonormal orientation from its forward and up rows.
void check_and_fix_matrix(vms_matrix &m);
// velocity += force / mass, for physics objects with a mass.
void phys_apply_force(object *obj, const vms_vector &force_vec);
// An instantaneous turn away from a hit; a hit robot also pauses its AI for about 1/8 s.
void phys_apply_rot(object *obj, const vms_vector &force_vec);
// The rotational velocity that turns the forward vector towards the goal in `rate` seconds.
void physics_turn_towards_vector(const vms_vector &goal_vector, object *obj, fix rate);
// Stores a rotational velocity component, damped when it reverses the current one slowly.
void physics_set_rotvel_and_saturate(fix *dest, fix delta);
// The thrust that holds the current velocity against drag.
void set_thrust_from_velocity(object *obj);
