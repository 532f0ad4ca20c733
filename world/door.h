#pragma once
// What walls do: doors that open, wait and close (two-part doors as one, the side facing each part
// with it), blastable walls worn down by shots and blasted, illusions switched off and on, walls
// fading out and in, the hits of shots and ships on walls (keys, locks), and glass and monitors
// broken near blasts. The records are world/wall.h's.
#include "math/fix.h"
#include "world/wall.h"

struct object;

// A blastable wall's strength when whole, and how long a self-closing door waits open.
constexpr fix WALL_HPS = 100 * F1_0;
constexpr fix DOOR_WAIT_TIME = 5 * F1_0;
// A cloaking wall's whole change; the corner lights fade in its first half, the wall in its
// second.
constexpr fix CLOAKING_WALL_TIME = F1_0;

// Results of wall_hit_process.
enum : int {
	WHP_NOT_SPECIAL = 0,
	WHP_NO_KEY = 1,  // refused: no key, or locked
	WHP_BLASTABLE = 2,
	WHP_DOOR = 3,
};

// Shows frame frame_num of the clip on the side and on the side facing it (cseg -1: none).
void wall_set_tmap_num(int segnum, int sidenum, int cseg, int cside, int anim_num, int frame_num);
// Start a door opening or closing.
void wall_open_door(int segnum, int sidenum);
void wall_close_door(int segnum, int sidenum);
// Once per game frame: the doors in motion, then the cloaking walls.
void wall_frame_process();
// A shot or a ship hit the side: WHP_*.
int wall_hit_process(int segnum, int sidenum, fix damage, int playernum, object *obj);
void wall_damage(int segnum, int sidenum, fix damage);
// Blasts a blastable wall; any other wall is fatal.
void wall_destroy(int segnum, int sidenum);
// Opens a closed door or blasts a blastable wall; numbers out of range do nothing.
void wall_toggle(int segnum, int sidenum);
void wall_illusion_on(int segnum, int sidenum);
void wall_illusion_off(int segnum, int sidenum);
// 1 when nothing but shots, explosions and spectators pokes into the doorway.
int is_door_free(int segnum, int sidenum);

// Walls fading out (cloak) or in (decloak) over one second; a change under way reverses.
void start_wall_cloak(int segnum, int sidenum);
void start_wall_decloak(int segnum, int sidenum);

// A blast (of the object, with that much damage) breaks glass and monitors near it, at most five
// segments away through sides that can be flown through.
void blast_nearby_glass(object *objp, fix damage);
