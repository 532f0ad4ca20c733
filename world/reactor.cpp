/*
 * Loads, byte-swaps, writes and checks the record of sides linked to the reactor. A saved game's
 * record passes through control_center_triggers_read_block, which fills a local copy, checks it
 * and only then sets ControlCenterTriggers. The swap has to come before the check, because a count
 * of 3 in the other byte order reads as 768.
 */
#include "world/reactor.h"

#include <algorithm>

#include "util/byteswap.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/segment.h"

control_center_triggers ControlCenterTriggers;
int Base_control_center_explosion_time = 30;
int Reactor_strength = -1;
int Control_center_destroyed = 0;

void control_center_triggers_read_n(control_center_triggers *cct, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		cct->num_links = PHYSFSX_readShort(fp);
		for (int16_t &s : cct->seg)
			s = PHYSFSX_readShort(fp);
		for (int16_t &s : cct->side)
			s = PHYSFSX_readShort(fp);
	}
}

void control_center_triggers_swap(control_center_triggers *cct, int swap)
{
	if (!swap)
		return;
	cct->num_links = byte_swapped(cct->num_links);
	// All the slots are swapped whatever num_links says, so a bad count cannot carry the loop past
	// the arrays.
	for (int i = 0; i < MAX_CONTROLCEN_LINKS; ++i) {
		cct->seg[i] = byte_swapped(cct->seg[i]);
		cct->side[i] = byte_swapped(cct->side[i]);
	}
}

int control_center_triggers_read_n_swap(control_center_triggers *cct, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(cct, n, swap, fp, control_center_triggers_swap);
}

int control_center_triggers_write(const control_center_triggers *cct, PHYSFS_File *fp)
{
	// PHYSFS_writeSLE16 gives 0 on failure, so one failed short keeps ok at 0 to the end.
	int ok = PHYSFS_writeSLE16(fp, cct->num_links);
	for (int16_t s : cct->seg)
		ok &= PHYSFS_writeSLE16(fp, s);
	for (int16_t s : cct->side)
		ok &= PHYSFS_writeSLE16(fp, s);
	return ok;
}

bool control_center_triggers_check(control_center_triggers &cct, const char *where)
{
	if (cct.num_links < 0 || cct.num_links > MAX_CONTROLCEN_LINKS) {
		con_printf(CON_URGENT, "%s: reactor triggers: %d sides kept within 0 to %d\n", where, cct.num_links,
		           MAX_CONTROLCEN_LINKS);
		// A count of 12 becomes 10 and -1 becomes 0, so the loop below stays inside the arrays.
		// Slots past the count are not looked at.
		cct.num_links = static_cast<int16_t>(std::clamp<int>(cct.num_links, 0, MAX_CONTROLCEN_LINKS));
	}
	for (int i = 0; i < cct.num_links; ++i)
		if (cct.seg[i] < 0 || cct.seg[i] > Highest_segment_index || cct.side[i] < 0 ||
		    cct.side[i] >= MAX_SIDES_PER_SEGMENT) {
			con_printf(CON_URGENT, "%s: reactor triggers refused: side %d of segment %d is not in the mine\n", where,
			           cct.side[i], cct.seg[i]);
			return false;
		}
	return true;
}

bool control_center_triggers_read_block(PHYSFS_File *fp, int swap)
{
	control_center_triggers cct;
	if (control_center_triggers_read_n_swap(&cct, 1, swap, fp) != 1) {
		con_printf(CON_URGENT, "saved game: the reactor triggers are cut short\n");
		return false;
	}
	if (!control_center_triggers_check(cct, "saved game"))
		return false;
	ControlCenterTriggers = cct;
	return true;
}
