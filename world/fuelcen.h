#pragma once
// Stations: the energy and repair centres and robot makers of the mine's special segments, set
// up as the mine is read; the energy and shields the centres give, the hoard goals, and the
// switches of the makers. Running the makers is combat's.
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
struct object;

constexpr fix Fuelcen_refill_speed = F1_0;
constexpr fix Fuelcen_give_amount = 25 * F1_0;
constexpr fix EnergyToCreateOneRobot = F1_0;
// Robots the makers may add to those the level started with.
constexpr int Num_extry_robots = 15;
// The clip of a robot materialising, and the charging sound of the centres.
constexpr int VCLIP_MORPHING_ROBOT = 10;
constexpr int SOUND_REFUEL_STATION_GIVING_FUEL = 62;

// The segment the player's ship was last in when asked for energy or shields (null none); the
// centres do not refill their stock while he is in them.
extern segment *PlayerSegment;

// What the ship takes from the segment's energy or repair centre this frame: 25.0 a second, at
// most what it lacks; the centre's stock is not reduced.
fix fuelcen_give_fuel(segment *segp, fix maxamount_can_take);
fix repaircen_give_shields(segment *segp, fix maxamount_can_take);
// The flag goals of capture-the-flag games (nothing to do) and the orb goals of hoard games.
void fuelcen_check_for_goal(segment *segp);
void fuelcen_check_for_hoard_goal(segment *segp);

// The segment's robot maker and its station, checked against the tables (levels and saved
// games both reach these numbers); null when the segment has none.
fuelcen *robot_maker_station(int segnum, matcen_info **info = nullptr);
// A trigger switches on the robot maker of the segment.
void trigger_matcen(int segnum);
// Level start: every robot maker off with 3 lives. Ship start: every robot maker off.
void init_all_matcens();
void disable_matcens();

// Records from a saved game made safe: false (with a console line) when a station's type or
// segment, or a robot maker's segment or station, lies outside the level.
bool fuelcen_check_n(const fuelcen *fc, int n, const char *where);
bool matcen_info_check_n(const matcen_info *mi, int n, const char *where);

// Saved-game blocks of n stations and of n robot makers (stations first): read whole, byte-swapped
// on request, checked, and only then put in the tables; false, with the tables as they were,
// for a count past the table, a short block or a refused record.
bool fuelcen_read_block(PHYSFS_File *fp, int n, int swap);
bool matcen_info_read_block(PHYSFS_File *fp, int n, int swap);
