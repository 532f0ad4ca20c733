#pragma once
// Weapon objects: shots in flight, whose id is a weapon type. For now the test that keeps a
// weapon from hitting its parent and siblings, and the players' guided missiles; the flight comes
// with the weapon work, and until then its call is logged.
#include <cstdint>

#include "game/gameseq.h"
#include "math/vecmat.h"

struct object;

// Mine types beside the proximity bomb and the smart mine, for collisions between weapons.
constexpr int FURTHER_MINE_ID_1 = 51;
constexpr int FURTHER_MINE_ID_2 = 53;

// Each player's guided missile in flight (null none) and its signature.
extern object *Guided_missile[MAX_PLAYERS];
extern int Guided_missile_sig[MAX_PLAYERS];

// 1 when objects a and b must not collide: a weapon and its parent (a mine only for its first
// 4.0 s), two weapons of one parent (two mines only while both are at most 0.5 s old), and two
// weapons of different parents unless either is a mine. Either number negative: 0.
int laser_are_related(int o1, int o2);

// The weapon's flight for one frame.
void Laser_do_weapon_sequence(object *obj);

constexpr int MUZZLE_QUEUE_MAX = 8;

// A muzzle flash: when it flashed on the run-time clock (0 none), where.
struct muzzle_info {
	fix64 create_time;
	int16_t segnum;
	vms_vector pos;
};

// The latest flashes, which the dynamic light reads.
extern muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];

// least form until the weapon drawing is built: draws nothing.
struct object;
void Laser_render(object *obj);

// Least forms until the weapon work is built.
// 1 when a thin ray from a's centre reaches b's centre; trans_type: the cast's pass flags.
int object_to_object_visibility(const object *obj1, const object *obj2, int trans_type);
// Homing children released where the object exploded; until then the call is logged.
void create_smart_children(object *objp, int num_smart_children);
