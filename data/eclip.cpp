/*
 * Owns the effect clip table and fills it from the game data stream, record by record and field by
 * field in file order.
 */
#include "data/eclip.h"

#include "util/physfsx.h"

eclip Effects[MAX_EFFECTS];
int Num_effects = 0;

int eclip_read_n(eclip *ec, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		eclip &e = ec[i];
		// The embedded clip record leads each entry, so it is read before the other fields.
		vclip_read_n(&e.vc, 1, fp);
		e.time_left = PHYSFSX_readFix(fp);
		e.frame_count = PHYSFSX_readInt(fp);
		e.wall_texture = PHYSFSX_readShort(fp);
		e.object_texture = PHYSFSX_readShort(fp);
		e.flags = PHYSFSX_readInt(fp);
		e.critical_clip = PHYSFSX_readInt(fp);
		e.destroyed_bitmap = PHYSFSX_readInt(fp);
		e.destroyed_vclip = PHYSFSX_readInt(fp);
		e.destroyed_eclip = PHYSFSX_readInt(fp);
		e.destroyed_size = PHYSFSX_readFix(fp);
		e.sound_num = PHYSFSX_readInt(fp);
		e.segnum = PHYSFSX_readInt(fp);
		e.sidenum = PHYSFSX_readInt(fp);
	}
	return n;
}
