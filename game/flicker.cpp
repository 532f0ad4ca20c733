#include "game/flicker.h"

#include "util/physfsx.h"

flickering_light Flickering_lights[MAX_FLICKERING_LIGHTS];
int Num_flickering_lights = 0;

void flickering_light_read(flickering_light *fl, PHYSFS_File *fp)
{
	fl->segnum = PHYSFSX_readShort(fp);
	fl->sidenum = PHYSFSX_readShort(fp);
	fl->mask = static_cast<uint32_t>(PHYSFSX_readInt(fp));
	fl->timer = PHYSFSX_readFix(fp);
	fl->delay = PHYSFSX_readFix(fp);
}
