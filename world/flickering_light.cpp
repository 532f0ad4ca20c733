/*
 * Reads flickering-light records, and starts or stops a side's light by writing its timer; the
 * first matching record is taken, so a second one for the same side stays as it was.
 */
#include "world/flickering_light.h"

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

static flickering_light *find_flicker(int segnum, int sidenum)
{
	// The count is a plain global, so the table's size bounds the search as well.
	for (int i = 0; i < Num_flickering_lights && i < MAX_FLICKERING_LIGHTS; ++i)
		if (Flickering_lights[i].segnum == segnum && Flickering_lights[i].sidenum == sidenum)
			return &Flickering_lights[i];
	return nullptr;
}

void enable_flicker(int segnum, int sidenum)
{
	if (flickering_light *f = find_flicker(segnum, sidenum))
		f->timer = 0;
}

void disable_flicker(int segnum, int sidenum)
{
	if (flickering_light *f = find_flicker(segnum, sidenum))
		f->timer = static_cast<fix>(0x80000000u);
}
