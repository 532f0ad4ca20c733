#pragma once
// Wall animations: the frames a door or a blastable wall shows as it opens or breaks.
#include <physfs.h>

#include <cstdint>

#include "math/fix.h"

constexpr int MAX_WALL_ANIMS = 60;
constexpr int MAX_CLIP_FRAMES = 50;

// Wall animation flags.
enum : int16_t {
	WCF_EXPLODES = 1,  // the wall explodes when blasted
	WCF_TMAP1 = 4,     // the frames replace the base texture, not the overlay
};

struct wclip {
	fix play_time;
	int16_t num_frames;  // 0 to MAX_CLIP_FRAMES
	int16_t frames[MAX_CLIP_FRAMES];  // texture numbers
	int16_t open_sound;   // -1 none
	int16_t close_sound;  // -1 none
	int16_t flags;
	char filename[13];  // always terminated
	char pad;
};

// The wall animations and how many are in use.
extern wclip WallAnims[MAX_WALL_ANIMS];
extern int Num_wall_anims;

// Reads n records (126 bytes each); a frame count outside 0 to 50 is logged and kept within it.
// Returns n; a short read is fatal.
int wclip_read_n(wclip *wc, int n, PHYSFS_File *fp);
