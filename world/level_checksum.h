#pragma once
// The level's checksum over its segments, which network players compare to know they fly the
// same mine.
#include <cstdint>

// The checksum of the level loaded last.
extern uint16_t my_segments_checksum;

// The checksum of the segments as they stand: two running sums over each segment's bytes in the
// order a level file lays them out.
uint16_t netmisc_calc_checksum();
