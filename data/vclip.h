#pragma once
// Sprite clips: timed sequences of bitmaps drawn for explosions, powerups and effects.
#include <physfs.h>

#include <cstdint>

#include "data/piggy.h"
#include "math/fix.h"

constexpr int VCLIP_MAXNUM = 110;
constexpr int VCLIP_MAX_FRAMES = 30;
// Drawn as a rod (a textured strip standing on the object) rather than a blob.
constexpr int VF_ROD = 1;

struct vclip {
	fix play_time;       // the whole clip
	int32_t num_frames;  // 0 to VCLIP_MAX_FRAMES
	fix frame_time;
	int32_t flags;
	int16_t sound_num;  // negative none
	bitmap_index frames[VCLIP_MAX_FRAMES];
	fix light_value;
};

// The clips and how many are in use.
extern vclip Vclip[VCLIP_MAXNUM];
extern int Num_vclips;

// Reads n records; every record holds all 30 frame slots. A frame count outside 0 to 30 is
// kept within it, so that no user indexes past the slots. Returns n; a short read is fatal.
int vclip_read_n(vclip *vc, int n, PHYSFS_File *fp);
