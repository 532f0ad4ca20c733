#include "world/switch.h"

#include <cstring>

#include "util/byteswap.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/segment.h"

trigger Triggers[MAX_TRIGGERS];
int Num_triggers = 0;

namespace {

void read_links(int16_t (&seg)[MAX_WALLS_PER_LINK], int16_t (&side)[MAX_WALLS_PER_LINK], PHYSFS_File *fp)
{
	for (int16_t &s : seg)
		s = PHYSFSX_readShort(fp);
	for (int16_t &s : side)
		s = PHYSFSX_readShort(fp);
}

template <class Old> void from_old(trigger *t, const Old &old, int num_links)
{
	t->type = trigger_type_from_flags(old.flags);
	t->flags = old.flags & TRIGGER_ONE_SHOT ? TF_ONE_SHOT : 0;
	t->num_links = static_cast<int8_t>(num_links);
	t->pad = 0;
	t->value = old.value;
	t->time = old.time;
	std::memcpy(t->seg, old.seg, sizeof t->seg);
	std::memcpy(t->side, old.side, sizeof t->side);
}

} // namespace

void trigger_read(trigger *t, PHYSFS_File *fp)
{
	t->type = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->num_links = PHYSFSX_readByte(fp);
	t->pad = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	read_links(t->seg, t->side, fp);
}

void v30_trigger_read(v30_trigger *t, PHYSFS_File *fp)
{
	t->flags = PHYSFSX_readShort(fp);
	t->num_links = PHYSFSX_readByte(fp);
	t->pad = PHYSFSX_readByte(fp);
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	read_links(t->seg, t->side, fp);
}

void v29_trigger_read(v29_trigger *t, PHYSFS_File *fp)
{
	t->type = PHYSFSX_readByte(fp);
	t->flags = PHYSFSX_readShort(fp);
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	t->link_num = PHYSFSX_readByte(fp);
	t->num_links = PHYSFSX_readShort(fp);
	read_links(t->seg, t->side, fp);
}

uint8_t trigger_type_from_flags(int flags)
{
	static const struct {
		int bits;
		uint8_t type;
	} rule[] = {
		{TRIGGER_CONTROL_DOORS | TRIGGER_SHIELD_DAMAGE | TRIGGER_ENERGY_DRAIN, TT_OPEN_DOOR},
		{TRIGGER_EXIT, TT_EXIT},
		{TRIGGER_MATCEN, TT_MATCEN},
		{TRIGGER_ILLUSION_OFF, TT_ILLUSION_OFF},
		{TRIGGER_SECRET_EXIT, TT_SECRET_EXIT},
		{TRIGGER_ILLUSION_ON, TT_ILLUSION_ON},
		{TRIGGER_UNLOCK_DOORS, TT_UNLOCK_DOORS},
		{TRIGGER_OPEN_WALL, TT_OPEN_WALL},
		{TRIGGER_CLOSE_WALL, TT_CLOSE_WALL},
		{TRIGGER_ILLUSORY_WALL, TT_ILLUSORY_WALL},
	};
	for (const auto &r : rule)
		if (flags & r.bits)
			return r.type;
	return TT_OPEN_DOOR;
}

void trigger_from_v30(trigger *t, const v30_trigger &old)
{
	from_old(t, old, old.num_links);
}

void trigger_from_v29(trigger *t, const v29_trigger &old)
{
	// The count's low byte.
	from_old(t, old, static_cast<int8_t>(old.num_links & 0xff));
}

void trigger_swap(trigger *t, int swap)
{
	if (!swap)
		return;
	t->value = byte_swapped(t->value);
	t->time = byte_swapped(t->time);
	for (int i = 0; i < MAX_WALLS_PER_LINK; ++i) {
		t->seg[i] = byte_swapped(t->seg[i]);
		t->side[i] = byte_swapped(t->side[i]);
	}
}

int trigger_read_n_swap(trigger *t, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(t, n, swap, fp, trigger_swap);
}

void check_trigger(segment *seg, int side, int16_t objnum, int shot)
{
	con_printf(CON_DEBUG, "check_trigger %d %d %d %d\n", static_cast<int>(seg - Segments), side, objnum, shot);
}
