#pragma once
// Collisions between objects and with walls. For now the table of which pairs of object types
// collide, which the cast through the mine reads.
#include <cstdint>

#include "world/object.h"

// 1 where a pair of object types collides (type 0 standing for walls); symmetric.
extern uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

void collide_init();

struct segment;
// Blows up the side's breakable overlay (glass, a monitor) at the point, as hit by the blower;
// 1 when it broke. The blow-up comes with the collision work; until then the call is logged and
// nothing breaks.
int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote);
