#pragma once
// Effect clips: animated wall and object textures, with what they turn into when destroyed.
#include <physfs.h>

#include <cstdint>

#include "data/vclip.h"
#include "math/fix.h"

constexpr int MAX_EFFECTS = 110;

struct eclip {
	vclip vc;
	fix time_left;        // until the next frame
	int32_t frame_count;  // the current frame
	int16_t wall_texture;    // entry of Textures that shows this clip, -1 none
	int16_t object_texture;  // entry of ObjBitmaps that shows it, -1 none
	int32_t flags;           // 1 critical, 2 one-shot, 4 stopped
	int32_t critical_clip;   // shown instead once the reactor is destroyed, -1 none
	int32_t destroyed_bitmap;
	int32_t destroyed_vclip;
	int32_t destroyed_eclip;
	fix destroyed_size;
	int32_t sound_num;
	int32_t segnum;  // of a one-shot run, -1 none
	int32_t sidenum;
};

// The effect clips and how many are in use.
extern eclip Effects[MAX_EFFECTS];
extern int Num_effects;

// Reads n records, each a clip record and the fields after it. Returns n; a short read is fatal.
int eclip_read_n(eclip *ec, int n, PHYSFS_File *fp);
