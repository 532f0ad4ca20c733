#pragma once
// Lighting: which switchable lights of the mine are off. Switching them and the dynamic light come
// with the lighting work.
#include <cstdint>

#include "world/segment.h"

// Per segment, bit k set while side k's switchable light is off.
extern uint8_t Light_subtracted[MAX_SEGMENTS];

// Every light of segments 0 to Highest_segment_index on (a level load).
void clear_light_subtracted();
