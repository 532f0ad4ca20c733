#pragma once
// Stations: the energy and repair centres and robot makers of the mine's special segments, set
// up as the mine is read. Giving energy and shields and running the makers come with combat.
#include <physfs.h>

#include <cstdint>

#include "math/vecmat.h"

constexpr int MAX_NUM_FUELCENS = 70;
constexpr int MAX_ROBOT_CENTERS = 20;

// A station (40 bytes in saved games).
struct fuelcen {
	int32_t type;    // the segment's special, 1 to 4
	int32_t segnum;
	int8_t flag;     // robot maker: 0 waiting, 1 materialising
	int8_t enabled;  // robot maker switched on
	int8_t lives;    // robot maker: times it can still be switched on
	int8_t pad;
	fix capacity;  // energy left, or robots left to make in whole units
	fix max_capacity;
	fix timer;
	fix disable_time;
	vms_vector center;
};

// A robot maker (20 bytes in level files of game-data version above 26 and in saved games).
struct matcen_info {
	uint32_t robot_flags[2];  // one bit per robot type 0 to 63
	fix hit_points;
	fix interval;
	int16_t segnum;
	int16_t fuelcen_num;  // its station
};

static_assert(sizeof(fuelcen) == 40 && sizeof(matcen_info) == 20);

constexpr fix Fuelcen_max_amount = 100 * F1_0;

// The stations and robot makers of the level and how many there are.
extern fuelcen Station[MAX_NUM_FUELCENS];
extern int Num_fuelcenters;
extern matcen_info RobotCenters[MAX_ROBOT_CENTERS];
extern int Num_robot_centers;

// No stations, no specials on any of the segments, no robot makers.
void fuelcen_reset();
// Gives a segment its special and the station or robot maker that goes with it.
void fuelcen_activate(int segnum, int station_type);
// The next station for the segment's special (none for 0, 5 and 6; 7 and above are fatal).
void fuelcen_create(int segnum);
// The next station and robot maker for the segment.
void matcen_create(int segnum);

// One robot maker field by field: the 20-byte form, or the 16-byte form of game-data version 26
// and below (one robot-type word, the second set to 0); a short read is fatal.
void matcen_info_read(matcen_info *mi, PHYSFS_File *fp);
void old_matcen_info_read(matcen_info *mi, PHYSFS_File *fp);
// n whole records as stored (the caller's table holds n), byte-swapped when swap is nonzero;
// return how many whole records were read.
int matcen_info_read_n_swap(matcen_info *mi, int n, int swap, PHYSFS_File *fp);
int fuelcen_read_n_swap(fuelcen *fc, int n, int swap, PHYSFS_File *fp);
void matcen_info_swap(matcen_info *mi, int swap);
void fuelcen_swap(fuelcen *fc, int swap);
// The record in the form of that game-data version; 1 when every byte was written.
int matcen_info_write(const matcen_info *mi, int version, PHYSFS_File *fp);

struct segment;
// What the ship takes from the segment's energy or repair centre, at most what it lacks; the
// centres come with combat, until then the calls are logged and give nothing.
fix fuelcen_give_fuel(segment *segp, fix maxamount_can_take);
fix repaircen_give_shields(segment *segp, fix maxamount_can_take);
// The flag goals of capture-the-flag and hoard games.
void fuelcen_check_for_goal(segment *segp);
void fuelcen_check_for_hoard_goal(segment *segp);

// A trigger starts the robot maker of the segment. Robot makers run with combat; until then the
// call is logged.
void trigger_matcen(int segnum);

// Stand-ins until the robot makers run: their frame with the energy centres' refill, and their
// per-level set-up.
void fuelcen_update_all();
void init_all_matcens();
void disable_matcens();
