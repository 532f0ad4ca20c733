#pragma once
// The object update: once per game frame every live object gets its control logic (flight
// controls, AI, weapon, explosion, powerup, debris, reactor), the count-down of its life, its
// movement (physics or spinning), and, for the player's ship, the consequences of its move:
// triggers on the sides crossed, the lava and water hiss, energy and repair centres, the
// side-scrolling segment specials, the guided missile at an exit and afterburner trails.
#include "math/fix.h"
#include "world/object.h"

constexpr int MAX_USED_OBJECTS = MAX_OBJECTS - 20;

// Set by the flight controls when the afterburner should leave a blob; the same object's update
// drops it.
extern int Drop_afterburner_blob_flag;
// When each object slot last dropped a trail blob.
extern fix64 Last_afterburner_time[MAX_OBJECTS];
// Whether the hiss of a lava or water wall plays for each player's ship.
extern int lavafall_hiss_playing[8];

void object_move_all();
void object_move_one(object *obj);
// Turns a spinning object by its spin rate over the frame.
void spin_object(object *obj);
