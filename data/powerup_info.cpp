/*
 * Holds the powerup types and fills records in file order; the reader leaves N_powerup_types for
 * its caller to set.
 */
#include "data/powerup_info.h"

#include "util/physfsx.h"

powerup_type_info Powerup_info[MAX_POWERUP_TYPES];
int N_powerup_types = 0;

int powerup_type_info_read_n(powerup_type_info *pti, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		pti[i].vclip_num = PHYSFSX_readInt(fp);
		pti[i].hit_sound = PHYSFSX_readInt(fp);
		pti[i].size = PHYSFSX_readFix(fp);
		pti[i].light = PHYSFSX_readFix(fp);
	}
	return n;
}
