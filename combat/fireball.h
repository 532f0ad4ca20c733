#pragma once
// Explosions and debris. For now a plain explosion: the object that shows a clip for the clip's play
// time; the frames of explosions and debris, blasts and trails come with the explosion work, and
// until then their calls are logged.
#include "math/vecmat.h"

// An explosion of the clip at the position; its object number, or -1 when none could be made.
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type);

struct object;

void do_explosion_sequence(object *obj);
void do_debris_frame(object *obj);
// A weapon with a blast radius explodes at the position.
void explode_badass_weapon(object *obj, const vms_vector &pos);
// The object explodes after the delay (0: now).
void explode_object(object *obj, fix delay_time);
// Trail blobs behind the object: how many, their size and how long they live (-1: the clip's).
void drop_afterburner_blobs(object *obj, int count, fix size_scale, fix lifetime);

// The side's wall explodes (a blasted wall whose clip explodes). The explosion itself comes with
// the explosion work; until then the wall ends as the explosion leaves it, blasted at once.
void explode_wall(int segnum, int sidenum);

// stand-in until explosions are built: the clip of an object's explosion at stage 0 (first)
// or 1 (second): a robot's own when it has one, the player ship's for players, else clip 2.
int get_explosion_vclip(const object *obj, int stage);

// Stand-ins until exploding walls are built: the list of walls blowing up and its frame.
void init_exploding_walls();
void do_exploding_wall_frame();

// stand-in until the explosion drawing is built: draws nothing.
void draw_fireball(object *obj);
// stand-in until the sprite clips are built: draws nothing.
void draw_weapon_vclip(object *obj);

// stand-in until the explosions are built: a blast is logged; a drop makes the powerups at
// the position with the velocity.
object *object_create_badass_explosion(object *objp, int segnum, const vms_vector &position, fix size, int vclip_type,
                                       fix maxdamage, fix maxdistance, fix maxforce, int parent);
// num powerups of the id: the last one's object number, -1 none.
int drop_powerup(int type, int id, int num, const vms_vector &init_vel, const vms_vector &pos, int segnum);

// A muzzle flash of the clip at the position. Stand-in until explosions are built: logged.
void object_create_muzzle_flash(int segnum, const vms_vector &position, fix size, int vclip_num);

// stand-in until explosions are built: a dead ship's blast; logged, 0.
int explode_badass_player(object *obj);
