/*
 * Reads sprite clip records field by field, in file order, into the caller's array.
 */
#include "data/vclip.h"

#include "util/console.h"
#include "util/physfsx.h"

vclip Vclip[VCLIP_MAXNUM];
int Num_vclips = 0;

int vclip_read_n(vclip *vc, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		vclip &v = vc[i];
		v.play_time = PHYSFSX_readFix(fp);
		v.num_frames = PHYSFSX_readInt(fp);
		v.frame_time = PHYSFSX_readFix(fp);
		v.flags = PHYSFSX_readInt(fp);
		v.sound_num = PHYSFSX_readShort(fp);
		bitmap_index_read_n(v.frames, VCLIP_MAX_FRAMES, fp);
		v.light_value = PHYSFSX_readFix(fp);
		// Checked once the whole record is read, so the next one still starts in the right place;
		// 45 becomes 30 and -2 becomes 0.
		if (v.num_frames < 0 || v.num_frames > VCLIP_MAX_FRAMES) {
			con_printf(CON_URGENT, "Clip with %d frames: at most %d are kept\n", v.num_frames, VCLIP_MAX_FRAMES);
			v.num_frames = v.num_frames < 0 ? 0 : VCLIP_MAX_FRAMES;
		}
	}
	return n;
}
