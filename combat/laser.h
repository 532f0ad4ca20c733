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

// Least forms until the weapons are built: the player's primary fire (the shots fired, none
// yet), the guided missile's release, the omega charge, smart mines and earthquakes.
int do_laser_firing_player();
void release_guided_missile(int player_num);
void omega_charge_frame();
void process_super_mines_frame();
void init_smega_detonates();
void do_seismic_stuff();
void init_seismic_disturbances();

// least form until the weapon drawing is built: draws nothing.
struct object;
void Laser_render(object *obj);

// least form until the weapons are built: each call is logged.
// A new weapon fired by the parent from the position along the direction: its object number, -1
// none.
int Laser_create_new(const vms_vector &direction, const vms_vector &position, int segnum, int parent, int weapon_type,
                     int make_sound);
// Whether the omega may do damage this time.
int ok_to_do_omega_damage(object *weapon);
// An earthshaker went off: its rocks come next.
void smega_rock_stuff();
// Children (blobs) thrown from the object.
void create_smart_children(object *objp, int count);
// The local ship's omega charge, 0 to 1.0.
extern fix Omega_charge;
