/*
 * Builds the tables of stations and robot makers from the segments' specials and links them by
 * index: a segment's value names its station, its matcen_num its robot maker, and the maker's
 * fuelcen_num the station again. A robot maker thus takes an entry in both tables, and
 * robot_maker_station follows the links with a test at each step. Creation appends, so
 * fuelcen_reset has to come before a level's stations are set up. Saved-game blocks pass through a
 * scratch copy, and the robot makers are checked against the station count loaded before them.
 */
#include "world/fuelcen.h"

#include <algorithm>
#include <cstring>

#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "world/collide.h"
#include "world/combat_hooks.h"
#include "world/game_mode.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/segment.h"

fuelcen Station[MAX_NUM_FUELCENS];
int Num_fuelcenters = 0;
matcen_info RobotCenters[MAX_ROBOT_CENTERS];
int Num_robot_centers = 0;
segment *PlayerSegment = nullptr;

// When the charging sound last played.
static fix64 Last_play_time = 0;

void fuelcen_reset()
{
	// Zeroing the counts is enough for the tables: old entries lie past the count, and new_station
	// and matcen_create clear each one before filling it.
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
	// The segment's link is the index before the count moves on; with 70 stations it is at most
	// 69, which fits a signed byte.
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
	// Tested before new_station runs, so that a full robot-maker table does not use up a station.
	if (Num_robot_centers >= MAX_ROBOT_CENTERS) {
		con_printf(CON_URGENT, "Segment %d: no room for a robot maker beyond %d\n", segnum, MAX_ROBOT_CENTERS);
		return;
	}
	// The capacity is in robots: at Difficulty_level 2 the station starts with 5.0. new_station
	// raises Num_fuelcenters, which is why the link stored below is Num_fuelcenters - 1.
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
	// The special must be stored first: both create functions read the station's type back from
	// the segment.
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
	// A failed write gives 0 and & keeps that 0, while the later fields are still attempted.
	// Version 26 writes 16 bytes (4 + 4 + 4 + 2 + 2); version 27 adds the second flag word, 20 in
	// all.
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

static bool in_mine(int segnum)
{
	return segnum >= 0 && segnum <= Highest_segment_index;
}

fuelcen *robot_maker_station(int segnum, matcen_info **info)
{
	if (!in_mine(segnum))
		return nullptr;
	const int m = Segment2s[segnum].matcen_num;
	if (m < 0 || m >= Num_robot_centers)
		return nullptr;
	// The link may lead outside the table or to a station of another kind, so range and type are
	// both tested; *info is written only when the whole chain holds.
	const int st = RobotCenters[m].fuelcen_num;
	if (st < 0 || st >= Num_fuelcenters || Station[st].type != SEGMENT_IS_ROBOTMAKER)
		return nullptr;
	if (info)
		*info = &RobotCenters[m];
	return &Station[st];
}

static void charging_sound()
{
	// A last time ahead of the clock means the clock was set back; without the reset the sound
	// would stay silent until the clock caught up. Otherwise more than a quarter second must pass
	// between two sounds.
	if (Last_play_time > GameTime64)
		Last_play_time = 0;
	if (GameTime64 <= Last_play_time + F1_0 / 4)
		return;
	Last_play_time = GameTime64;
	digi_play_sample(SOUND_REFUEL_STATION_GIVING_FUEL, F1_0 / 2);
	if (multiplayer())
		multi_send_play_sound(SOUND_REFUEL_STATION_GIVING_FUEL, F1_0 / 2);
}

fix fuelcen_give_fuel(segment *segp, fix maxamount_can_take)
{
	PlayerSegment = segp;
	if (!segp || Segment2s[segnum_of(segp)].special != SEGMENT_IS_FUELCEN)
		return 0;
	to_combat::detect_escort_goal_accomplished(-4);
	// A frame of 1/8 second offers 3.125; a ship that lacks only 2.0 gets 2.0.
	const fix amount = std::min(fixmul(FrameTime, Fuelcen_give_amount), maxamount_can_take);
	charging_sound();
	return amount;
}

fix repaircen_give_shields(segment *segp, fix maxamount_can_take)
{
	PlayerSegment = segp;
	// A ship that lacks nothing leaves here, before the charging sound.
	if (!segp || Segment2s[segnum_of(segp)].special != SEGMENT_IS_REPAIRCEN || maxamount_can_take <= 0)
		return 0;
	const fix amount = std::min(fixmul(FrameTime, Fuelcen_give_amount), maxamount_can_take);
	charging_sound();
	return amount;
}

void fuelcen_check_for_goal(segment *) {}

void fuelcen_check_for_hoard_goal(segment *segp)
{
	player &plr = Players[Player_num];
	if (!segp || Player_is_dead || (plr.spectator_flags & PLAYER_FLAGS_SPECTATING))
		return;
	const int special = Segment2s[segnum_of(segp)].special;
	if (special != SEGMENT_IS_GOAL_BLUE && special != SEGMENT_IS_GOAL_RED)
		return;
	if (!plr.secondary_ammo[PROXIMITY_INDEX])
		return;
	// The bonus goes out while the count still stands. Afterwards the ship holds none, so the next
	// call returns above instead of scoring again.
	multi_send_orb_bonus(static_cast<char>(Player_num));
	plr.flags &= ~PLAYER_FLAGS_FLAG;
	plr.secondary_ammo[PROXIMITY_INDEX] = 0;
}

void trigger_matcen(int segnum)
{
	// A maker already running is left alone, so repeated triggers neither cost a life nor restart
	// its time.
	fuelcen *robotcen = robot_maker_station(segnum);
	if (!robotcen || robotcen->enabled == 1 || robotcen->lives <= 0)
		return;
	// The hardest level never runs out of switch-ons.
	if (Difficulty_level < NDL - 1)
		--robotcen->lives;
	robotcen->timer = F1_0 * 1000;  // the first robot comes at once
	robotcen->enabled = 1;
	robotcen->capacity = i2f(Difficulty_level + 3);
	// From 30 seconds at level 0 down by 2 a level: 24 at level 3. The light below gets the same
	// lifetime.
	robotcen->disable_time = i2f(30 - 2 * Difficulty_level);

	const segment &seg = Segments[segnum];
	vms_vector pos, delta;
	compute_segment_center(pos, &seg);
	// The light sits halfway between the segment's centre and its corner 0. If no object can be
	// made (-1) the maker still runs, without a light.
	vm_vec_sub(delta, Vertices[seg.verts[0]], pos);
	vm_vec_scale_add2(pos, delta, F1_0 / 2);
	const int objnum = obj_create(OBJ_LIGHT, 0, segnum, pos, nullptr, 0, CT_LIGHT, MT_NONE, RT_NONE);
	if (objnum != -1) {
		Objects[objnum].lifeleft = i2f(30 - 2 * Difficulty_level);
		Objects[objnum].ctype.light_info.intensity = i2f(8);
	}
}

void init_all_matcens()
{
	// Capacity and timer can keep old values here, since trigger_matcen sets both when it switches
	// a maker on.
	for (int i = 0; i < Num_fuelcenters; ++i)
		if (Station[i].type == SEGMENT_IS_ROBOTMAKER) {
			Station[i].lives = 3;
			Station[i].enabled = 0;
			Station[i].disable_time = 0;
		}
}

void disable_matcens()
{
	for (int i = 0; i < Num_fuelcenters; ++i)
		if (Station[i].type == SEGMENT_IS_ROBOTMAKER) {
			Station[i].enabled = 0;
			Station[i].disable_time = 0;
		}
}

bool fuelcen_check_n(const fuelcen *fc, int n, const char *where)
{
	// The range test relies on the station specials being the consecutive numbers 1 to 4; 0 and
	// the goals, 5 and 6, are refused.
	for (int i = 0; i < n; ++i)
		if (fc[i].type < SEGMENT_IS_FUELCEN || fc[i].type > SEGMENT_IS_ROBOTMAKER || !in_mine(fc[i].segnum)) {
			con_printf(CON_URGENT, "%s: station %d refused: type %d in segment %d\n", where, i, fc[i].type,
			           fc[i].segnum);
			return false;
		}
	return true;
}

bool matcen_info_check_n(const matcen_info *mi, int n, const char *where)
{
	// Whether the linked station is a robot maker is not tested here; robot_maker_station tests it
	// when the link is followed.
	for (int i = 0; i < n; ++i)
		if (!in_mine(mi[i].segnum) || mi[i].fuelcen_num < 0 || mi[i].fuelcen_num >= Num_fuelcenters) {
			con_printf(CON_URGENT, "%s: robot maker %d refused: segment %d station %d\n", where, i, mi[i].segnum,
			           mi[i].fuelcen_num);
			return false;
		}
	return true;
}

// n records of a saved game's block into a copy, checked, then into the table.
template <class T, int N>
static bool read_block(PHYSFS_File *fp, int n, int swap, const char *what, T (&table)[N], int &count,
                       int (*read)(T *, int, int, PHYSFS_File *), bool (*check)(const T *, int, const char *))
{
	if (n < 0 || n > N) {
		con_printf(CON_URGENT, "saved game: %d %s refused (at most %d)\n", n, what, N);
		return false;
	}
	// Static, so a whole table does not go on the stack; a short or refused block spoils only this
	// copy.
	static T block[N];
	if (read(block, n, swap, fp) != n) {
		con_printf(CON_URGENT, "saved game: the %s are cut short\n", what);
		return false;
	}
	if (!check(block, n, "saved game"))
		return false;
	std::copy(block, block + n, table);
	count = n;
	return true;
}

bool fuelcen_read_block(PHYSFS_File *fp, int n, int swap)
{
	return read_block(fp, n, swap, "stations", Station, Num_fuelcenters, fuelcen_read_n_swap, fuelcen_check_n);
}

bool matcen_info_read_block(PHYSFS_File *fp, int n, int swap)
{
	return read_block(fp, n, swap, "robot makers", RobotCenters, Num_robot_centers, matcen_info_read_n_swap,
	                  matcen_info_check_n);
}
