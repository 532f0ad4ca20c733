#pragma once
// Walls: the records that turn sides into doors, blastable panels, illusions and force fields
// (what they do is in world/door.h), the active doors and cloaking walls of saved games, the
// weapons stuck in walls, and the doorway rule that every walk through the mine uses to ask what
// a side lets pass.
#include <physfs.h>

#include <cstdint>

#include "math/fix.h"

constexpr int MAX_WALLS = 254;
constexpr int MAX_DOORS = 90;
constexpr int MAX_CLOAKING_WALLS = 10;

// Wall types.
enum : uint8_t {
	WALL_NORMAL = 0,
	WALL_BLASTABLE = 1,
	WALL_DOOR = 2,
	WALL_ILLUSION = 3,
	WALL_OPEN = 4,
	WALL_CLOSED = 5,
	WALL_CLOAKED = 7,
};

// Wall flags.
enum : uint8_t {
	WALL_BLASTED = 1,
	WALL_DOOR_OPENED = 2,
	WALL_DOOR_LOCKED = 8,
	WALL_DOOR_AUTO = 0x10,  // closes by itself
	WALL_ILLUSION_OFF = 0x20,
};

// Wall states.
enum : uint8_t {
	WALL_DOOR_CLOSED = 0,
	WALL_DOOR_OPENING = 1,
	WALL_DOOR_WAITING = 2,
	WALL_DOOR_CLOSING = 3,
	WALL_DOOR_OPEN = 4,
	WALL_DOOR_CLOAKING = 5,
	WALL_DOOR_DECLOAKING = 6,
};

// Keys a wall needs.
enum : uint8_t {
	KEY_NONE = 1,
	KEY_BLUE = 2,
	KEY_RED = 4,
	KEY_GOLD = 8,
};

// What a side lets through: bits, then the values in use.
enum : int {
	WID_FLY_FLAG = 1,       // can be flown through
	WID_RENDER_FLAG = 2,    // the wall is drawn
	WID_RENDPAST_FLAG = 4,  // what lies behind is drawn
	WID_EXTERNAL_FLAG = 8,  // leads outside the mine
	WID_CLOAKED_FLAG = 16,
	WID_WALL = 2,
	WID_ILLUSORY_WALL = 3,
	WID_NO_WALL = 5,
	WID_TRANS_WALL = 6,
	WID_TRANSILLUSORY_WALL = 7,
	WID_EXTERNAL = 8,
	WID_CLOAKED_WALL = 22,
};

// 24 bytes, the same in memory and in files.
struct wall {
	int32_t segnum, sidenum;
	fix hps;              // a blastable wall's strength, 100.0 whole
	int32_t linked_wall;  // second part of a two-part door, -1 none
	uint8_t type;
	uint8_t flags;
	uint8_t state;
	int8_t trigger;   // index into the triggers, -1 none
	int8_t clip_num;  // index into WallAnims, -1 none
	uint8_t keys;
	int8_t controlling_trigger;  // the trigger that acts on this wall, -1 none
	int8_t cloak_value;          // 0 to 31
};

// 16 bytes: a door that is opening, waiting or closing.
struct active_door {
	int32_t n_parts;  // 1 or 2
	int16_t front_wallnum[2];
	int16_t back_wallnum[2];  // -1 none
	fix time;                 // since the current phase began
};

// 40 bytes: a wall fading out or in.
struct cloaking_wall {
	int16_t front_wallnum;
	int16_t back_wallnum;  // -1 none
	fix front_ls[4];       // the sides' corner lights before the change
	fix back_ls[4];
	fix time;
};

static_assert(sizeof(wall) == 24 && sizeof(active_door) == 16 && sizeof(cloaking_wall) == 40);

// The level's walls, the doors in motion and the walls fading, with their counts.
extern wall Walls[MAX_WALLS];
extern int Num_walls;
extern active_door ActiveDoors[MAX_DOORS];
extern int Num_open_doors;
extern cloaking_wall CloakingWalls[MAX_CLOAKING_WALLS];
extern int Num_cloaking_walls;

// 1 when the number indexes the wall table.
inline bool valid_wall(int wall_num)
{
	return wall_num >= 0 && wall_num < MAX_WALLS;
}

// After a level load: every slot from Num_walls on becomes a plain wall (type normal, no flags,
// no hit points, no trigger, no clip).
void reset_walls();

// One wall field by field; a short read is fatal with the reader's message.
void wall_read(wall *w, PHYSFS_File *fp);
// n whole records as stored (the caller's table holds n), byte-swapped when swap is nonzero;
// return how many whole records were read.
int wall_read_n_swap(wall *w, int n, int swap, PHYSFS_File *fp);
int active_door_read_n_swap(active_door *ad, int n, int swap, PHYSFS_File *fp);
int cloaking_wall_read_n_swap(cloaking_wall *cw, int n, int swap, PHYSFS_File *fp);
// The conversion of one record from the other byte order.
void wall_swap(wall *w, int swap);
void active_door_swap(active_door *ad, int swap);
void cloaking_wall_swap(cloaking_wall *cw, int swap);

// What a side lets through: WID_WALL without a neighbour, WID_EXTERNAL for the outside,
// WID_NO_WALL without a wall, else the wall's own value.
int side_doorway_flags(int segnum, int sidenum);
// The value of the wall on a side that has one.
int wall_is_doorway(int segnum, int sidenum);
// 1 when the side's textures can be seen through.
int check_transparency(int segnum, int sidenum);

constexpr int MAX_STUCK_OBJECTS = 32;

// A weapon stuck in a wall, released when the wall opens, blasts or changes (-1 wallnum: free).
struct stuck_object {
	int16_t objnum;
	int16_t wallnum;
	int32_t signature;
};

extern stuck_object Stuck_objects[MAX_STUCK_OBJECTS];
extern int Num_stuck_objects;

struct object;

// The object sticks in the side's wall.
void add_stuck_object(object *objp, int segnum, int sidenum);
// Once per game frame: one entry, by the 20 Hz tick, is let go when its wall no longer stands
// closed or its object is gone.
void remove_obsolete_stuck_objects();
// Lets go the objects stuck in the wall (shots get 1/8 second to live).
void kill_stuck_objects(int wallnum);
// A new level: no stuck objects.
void init_stuck_objects();
// The ship is placed at the level start: every entry goes, and stuck flares die.
void clear_stuck_objects();
