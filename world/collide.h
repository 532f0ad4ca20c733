#pragma once
// Collisions between objects and with walls. For now the table of which pairs of object types
// collide, which the cast through the mine reads.
#include <cstdint>

#include "world/object.h"

// 1 where a pair of object types collides (type 0 standing for walls); symmetric.
extern uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

void collide_init();
