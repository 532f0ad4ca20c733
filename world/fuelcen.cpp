#include "world/fuelcen.h"

#include <cstring>

#include "game/gameseq.h"
#include "util/byteswap.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "world/gameseg.h"
#include "world/segment.h"

fuelcen Station[MAX_NUM_FUELCENS];
int Num_fuelcenters = 0;
matcen_info RobotCenters[MAX_ROBOT_CENTERS];
int Num_robot_centers = 0;

void fuelcen_reset()
{
	Num_fuelcenters = 0;
	for (segment2 &s2 : Segment2s)
		s2.special = SEGMENT_IS_NOTHING;
	Num_robot_centers = 0;
}

// The next station of that type for the segment, or null when the table is full.
static fuelcen *new_station(int segnum, int type, fix capacity)
{
	if (Num_fuelcenters >= MAX_NUM_FUELCENS) {
		con_printf(CON_URGENT, "Segment %d: no room for a station beyond %d\n", segnum, MAX_NUM_FUELCENS);
		return nullptr;
	}
	fuelcen &st = Station[Num_fuelcenters];
	std::memset(&st, 0, sizeof st);
	st.type = type;
	st.segnum = segnum;
	st.capacity = st.max_capacity = capacity;
	st.timer = -1;
	st.flag = 0;
	compute_segment_center(st.center, &Segments[segnum]);
	Segment2s[segnum].value = static_cast<int8_t>(Num_fuelcenters);
	++Num_fuelcenters;
	return &st;
}

void fuelcen_create(int segnum)
{
	const int type = Segment2s[segnum].special;
	switch (type) {
	case SEGMENT_IS_NOTHING:
	case SEGMENT_IS_GOAL_BLUE:
	case SEGMENT_IS_GOAL_RED:
		return;
	case SEGMENT_IS_FUELCEN:
	case SEGMENT_IS_REPAIRCEN:
	case SEGMENT_IS_CONTROLCEN:
	case SEGMENT_IS_ROBOTMAKER:
		break;
	default:
		Error("Invalid station type %d in fuelcen.c\n", type);
	}
	new_station(segnum, type, Fuelcen_max_amount);
}

void matcen_create(int segnum)
{
	if (Num_robot_centers >= MAX_ROBOT_CENTERS) {
		con_printf(CON_URGENT, "Segment %d: no room for a robot maker beyond %d\n", segnum, MAX_ROBOT_CENTERS);
		return;
	}
	const fuelcen *st = new_station(segnum, Segment2s[segnum].special, i2f(Difficulty_level + 3));
	if (!st)
		return;
	Segment2s[segnum].matcen_num = static_cast<int8_t>(Num_robot_centers);
	matcen_info &m = RobotCenters[Num_robot_centers];
	std::memset(&m, 0, sizeof m);
	m.hit_points = 500 * F1_0;
	m.interval = 5 * F1_0;
	m.segnum = static_cast<int16_t>(segnum);
	m.fuelcen_num = static_cast<int16_t>(Num_fuelcenters - 1);
	++Num_robot_centers;
}

void fuelcen_activate(int segnum, int station_type)
{
	Segment2s[segnum].special = static_cast<uint8_t>(station_type);
	if (station_type == SEGMENT_IS_ROBOTMAKER)
		matcen_create(segnum);
	else
		fuelcen_create(segnum);
}

void matcen_info_read(matcen_info *mi, PHYSFS_File *fp)
{
	mi->robot_flags[0] = static_cast<uint32_t>(PHYSFSX_readInt(fp));
	mi->robot_flags[1] = static_cast<uint32_t>(PHYSFSX_readInt(fp));
	mi->hit_points = PHYSFSX_readFix(fp);
	mi->interval = PHYSFSX_readFix(fp);
	mi->segnum = PHYSFSX_readShort(fp);
	mi->fuelcen_num = PHYSFSX_readShort(fp);
}

void old_matcen_info_read(matcen_info *mi, PHYSFS_File *fp)
{
	mi->robot_flags[0] = static_cast<uint32_t>(PHYSFSX_readInt(fp));
	mi->robot_flags[1] = 0;
	mi->hit_points = PHYSFSX_readFix(fp);
	mi->interval = PHYSFSX_readFix(fp);
	mi->segnum = PHYSFSX_readShort(fp);
	mi->fuelcen_num = PHYSFSX_readShort(fp);
}

void matcen_info_swap(matcen_info *mi, int swap)
{
	swap_in_place(mi->robot_flags[0], swap);
	swap_in_place(mi->robot_flags[1], swap);
	swap_in_place(mi->hit_points, swap);
	swap_in_place(mi->interval, swap);
	swap_in_place(mi->segnum, swap);
	swap_in_place(mi->fuelcen_num, swap);
}

void fuelcen_swap(fuelcen *fc, int swap)
{
	// The four bytes at 8 need no change.
	swap_in_place(fc->type, swap);
	swap_in_place(fc->segnum, swap);
	swap_in_place(fc->capacity, swap);
	swap_in_place(fc->max_capacity, swap);
	swap_in_place(fc->timer, swap);
	swap_in_place(fc->disable_time, swap);
	swap_in_place(fc->center.x, swap);
	swap_in_place(fc->center.y, swap);
	swap_in_place(fc->center.z, swap);
}

int matcen_info_read_n_swap(matcen_info *mi, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(mi, n, swap, fp, matcen_info_swap);
}

int fuelcen_read_n_swap(fuelcen *fc, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(fc, n, swap, fp, fuelcen_swap);
}

int matcen_info_write(const matcen_info *mi, int version, PHYSFS_File *fp)
{
	int ok = PHYSFS_writeULE32(fp, mi->robot_flags[0]);
	if (version > 26)
		ok &= PHYSFS_writeULE32(fp, mi->robot_flags[1]);
	ok &= PHYSFS_writeSLE32(fp, mi->hit_points);
	ok &= PHYSFS_writeSLE32(fp, mi->interval);
	ok &= PHYSFS_writeSLE16(fp, mi->segnum);
	ok &= PHYSFS_writeSLE16(fp, mi->fuelcen_num);
	return ok;
}

static int segnum_of(const segment *segp)
{
	return static_cast<int>(segp - Segments);
}

fix fuelcen_give_fuel(segment *segp, fix maxamount_can_take)
{
	con_printf(CON_DEBUG, "fuelcen_give_fuel %d %d\n", segnum_of(segp), maxamount_can_take);
	return 0;
}

fix repaircen_give_shields(segment *segp, fix maxamount_can_take)
{
	con_printf(CON_DEBUG, "repaircen_give_shields %d %d\n", segnum_of(segp), maxamount_can_take);
	return 0;
}

void fuelcen_check_for_goal(segment *segp)
{
	con_printf(CON_DEBUG, "fuelcen_check_for_goal %d\n", segnum_of(segp));
}

void fuelcen_check_for_hoard_goal(segment *segp)
{
	con_printf(CON_DEBUG, "fuelcen_check_for_hoard_goal %d\n", segnum_of(segp));
}

void trigger_matcen(int segnum)
{
	con_printf(CON_DEBUG, "trigger_matcen %d\n", segnum);
}

// Stand-ins until the robot makers run.
void fuelcen_update_all() {}
void init_all_matcens() {}
void disable_matcens() {}
