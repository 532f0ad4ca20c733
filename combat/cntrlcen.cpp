#include "combat/cntrlcen.h"

#include "util/byteswap.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/object.h"

control_center_triggers ControlCenterTriggers;
int Base_control_center_explosion_time = 30;
int Reactor_countdown_times[5] = {90, 60, 45, 35, 30};
int Reactor_strength = -1;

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
	int ok = PHYSFS_writeSLE16(fp, cct->num_links);
	for (int16_t s : cct->seg)
		ok &= PHYSFS_writeSLE16(fp, s);
	for (int16_t s : cct->side)
		ok &= PHYSFS_writeSLE16(fp, s);
	return ok;
}

void do_controlcen_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_controlcen_frame %d\n", objnum_of(obj));
}

int Control_center_destroyed = 0;

// Stand-ins until the reactor is built.
void do_controlcen_dead_frame() {}
void init_controlcen_for_level() {}

// stand-in until the reactor is built.
void do_controlcen_destroyed_stuff(object *objp)
{
	con_printf(CON_DEBUG, "do_controlcen_destroyed_stuff %d\n", objp ? objnum_of(objp) : -1);
	Control_center_destroyed = 1;
}

void special_reactor_stuff()
{
	con_printf(CON_DEBUG, "special_reactor_stuff\n");
}

// stand-in until the countdown is built.
int Countdown_seconds_left = -1;
