#pragma once
// The automap. For now the segments it may show: the renderer marks each segment it draws.
#include <cstdint>

#include "world/segment.h"

// Per segment: 1 once the segment has been drawn in a view.
extern uint8_t Automap_visited[MAX_SEGMENTS];
