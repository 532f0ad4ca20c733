#pragma once
// Flickering lights: sides whose light switches on and off by a bit pattern. The level file
// holds them and triggers start and stop them; running them comes with the game flow.
#include <physfs.h>

#include <cstdint>

#include "math/fix.h"

constexpr int MAX_FLICKERING_LIGHTS = 100;

// 16 bytes in level files.
struct flickering_light {
	int16_t segnum, sidenum;
	uint32_t mask;  // the on and off pattern
	fix timer;      // 0x80000000 while stopped
	fix delay;      // between steps
};

// The level's flickering lights and how many there are.
extern flickering_light Flickering_lights[MAX_FLICKERING_LIGHTS];
extern int Num_flickering_lights;

// One record field by field; a short read is fatal with the reader's message.
void flickering_light_read(flickering_light *fl, PHYSFS_File *fp);

// The side's first flickering light runs (timer 0) or stops (timer 0x80000000); a side without
// one is left alone.
void enable_flicker(int segnum, int sidenum);
void disable_flicker(int segnum, int sidenum);
