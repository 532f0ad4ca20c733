#pragma once
// Explosions and debris: plain explosions and muzzle flashes that show a clip for its play time,
// blast explosions that damage and push what is near them, the delayed deaths of robots, ships,
// the reactor and clutter (with what the dead drop), models broken into debris, trail blobs; and
// the walls that explode for a second when blasted, with their saved-game records.
#include <physfs.h>

#include <cstdint>

#include "math/vecmat.h"

struct object;

// Clips the explosions use.
constexpr int VCLIP_AFTERBURNER_BLOB = 95;
constexpr int VCLIP_POWERUP_DISAPPEARANCE = 62;
constexpr int SOUND_BADASS_EXPLOSION = 11;
// Explosions are this many times the size of what explodes.
constexpr fix EXPLOSION_SCALE = F1_0 * 5 / 2;
// A mine caught in a blast explodes in turn above this product of its distance and the force.
constexpr fix MINE_CHAIN_LIMIT = F1_0 * 8000;
// The robot type whose sub-model 5 never becomes debris.
constexpr int NO_DEBRIS_5_ROBOT = 44;

// What last hurt the local player: LAST_HIT_BY_NON_WEAPON for damage no weapon dealt (a blast,
// lava).
extern int last_hit_by;
constexpr int LAST_HIT_BY_NON_WEAPON = 2;

// An explosion of the clip at the position; its object number, or -1 when none could be made
// (the table full, or a clip outside the table).
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type);
int object_create_muzzle_flash(int segnum, const vms_vector &position, fix size, int vclip_type);
// A blast explosion: everything near it that it can see takes damage and force falling off
// linearly to nothing at maxdistance. exploding may be null; parent is an object number or -1.
int object_create_badass_explosion(object *exploding, int segnum, const vms_vector &position, fix size, int vclip_type,
                                   fix maxdamage, fix maxdistance, fix maxforce, int parent);
// The worker of the three; the blast only when maxdamage is above 0.
int object_create_explosion_sub(object *exploding, int segnum, const vms_vector &position, fix size, int vclip_type,
                                fix maxdamage, fix maxdistance, fix maxforce, int parent);

// A weapon with a blast radius explodes at the position. An exploding guided missile leaves its
// type's strength at this difficulty 0 until the game data is read again.
void explode_badass_weapon(object *obj, const vms_vector &pos);
int explode_badass_object(object *obj, fix damage, fix distance, fix force);
// A dying ship's blast.
int explode_badass_player(object *obj);

// The object explodes after the delay (0: now); nothing for one already exploding.
void explode_object(object *obj, fix delay_time);
// An explosion's frame: the delayed death's two moments, the victim blown up and later removed.
void do_explosion_sequence(object *obj);
// Debris whose life ran out explodes.
void do_debris_frame(object *obj);
// The object takes its dying model and every sub-model after the first flies off as debris.
void explode_model(object *obj);
int object_create_debris(object *parent, int subobj_num);
// The end of a death: the dead model where the model has one, a ship no longer drawn,
// anything else removed.
void maybe_delete_object(object *obj);
// Trail blobs behind the object: how many (1 or 2), their size and how long they live (-1: the clip's).
void drop_afterburner_blobs(object *obj, int count, fix size_scale, fix lifetime);
// A small explosion near the object, attached to it, maybe with a sound.
void create_small_fireball_on_object(object *objp, fix size_scale, int sound_flag);
// An explosion of the clip near the object, moving at half its speed.
void create_vclip_on_object(object *objp, fix size_scale, int vclip_num);

constexpr int MAX_EXPLODING_WALLS = 10;
constexpr fix EXPL_WALL_TIME = F1_0;
constexpr int EXPL_WALL_TOTAL_FIREBALLS = 32;
constexpr fix EXPL_WALL_FIREBALL_SIZE = 0x2b333;  // about 2.7, the smallest
constexpr fix EXPL_WALL_TEXTURE_TIME = F1_0 * 3 / 4;

// A wall exploding: 12 bytes in saved games.
struct expl_wall {
	int32_t segnum;  // -1 free
	int32_t sidenum;
	fix time;  // since the explosion began, 0 to EXPL_WALL_TIME
};
static_assert(sizeof(expl_wall) == 12);

// The walls exploding now.
extern expl_wall expl_wall_list[MAX_EXPLODING_WALLS];

void init_exploding_walls();
// The side's wall starts exploding in the first free slot; nothing when all are in use.
void explode_wall(int segnum, int sidenum);
void do_exploding_wall_frame();
void expl_wall_swap(expl_wall *ew, int swap);
// n whole records (the caller's table holds n), byte-swapped when swap is nonzero; a slot whose
// side is outside the mine is freed. Returns how many whole records were read.
int expl_wall_read_n_swap(expl_wall *ew, int n, int swap, PHYSFS_File *fp);
