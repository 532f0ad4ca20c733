/*
 * Reads wall animation records field by field, in file order, into the caller's array.
 */
#include "data/wclip.h"

#include "util/console.h"
#include "util/physfsx.h"

wclip WallAnims[MAX_WALL_ANIMS];
int Num_wall_anims = 0;

int wclip_read_n(wclip *wc, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		wclip &w = wc[i];
		w.play_time = PHYSFSX_readFix(fp);
		w.num_frames = PHYSFSX_readShort(fp);
		for (int16_t &f : w.frames)
			f = PHYSFSX_readShort(fp);
		w.open_sound = PHYSFSX_readShort(fp);
		w.close_sound = PHYSFSX_readShort(fp);
		w.flags = PHYSFSX_readShort(fp);
		for (char &c : w.filename)
			c = static_cast<char>(PHYSFSX_readByte(fp));
		// The file's 13 name bytes may hold no zero, so the last one is overwritten.
		w.filename[sizeof w.filename - 1] = 0;
		w.pad = static_cast<char>(PHYSFSX_readByte(fp));
		// The frame slots are already read in full, so changing the count does not shift the file
		// position.
		if (w.num_frames < 0 || w.num_frames > MAX_CLIP_FRAMES) {
			con_printf(CON_URGENT, "Wall animation with %d frames: at most %d are kept\n", w.num_frames, MAX_CLIP_FRAMES);
			w.num_frames = w.num_frames < 0 ? 0 : MAX_CLIP_FRAMES;
		}
	}
	return n;
}
