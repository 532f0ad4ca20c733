#pragma once
// Powerup types: the clip, sound, size and light of each kind of powerup.
#include <physfs.h>

#include <cstdint>

#include "math/fix.h"

constexpr int MAX_POWERUP_TYPES = 50;

struct powerup_type_info {
	int32_t vclip_num;
	int32_t hit_sound;  // negative none
	fix size;
	fix light;
};

// The powerup types and how many are in use.
extern powerup_type_info Powerup_info[MAX_POWERUP_TYPES];
extern int N_powerup_types;

// Reads n records. Returns n; a short read is fatal.
int powerup_type_info_read_n(powerup_type_info *pti, int n, PHYSFS_File *fp);
