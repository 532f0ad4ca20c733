#pragma once
// Collisions between objects and with walls: the table of which pairs of object types collide,
// which the cast through the mine reads; the handlers the physics move calls, by type pair and by
// the type that hit a wall; bumps with their momentum and damage; the damage rules of ships,
// robots (bosses, the final boss, the guide-bot), the reactor and clutter; the drops of a dead
// ship. Handlers run inside the physics move of the object that hits, so an object they kill is
// only flagged and keeps its slot until the next sweep.
#include <cstdint>

#include "world/object.h"

// 1 where a pair of object types collides (type 0 standing for walls); symmetric.
extern uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

void collide_init();

// An object hit a wall at a speed into it; the segment and side are the wall's. Fatal for an
// object of type none or of a type that has no wall handler.
void collide_object_with_wall(object *obj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt);
// Two objects met at the point: the handler of their type pair, in either order.
void collide_two_objects(object *a, object *b, const vms_vector &collision_point);
// The ship slides along a wall: lava and water burn, hiss and push it off.
void scrape_player_on_wall(object *obj, int hitseg, int hitside, const vms_vector &hitpt);
// 1 when the side's base texture is lava, 2 when it is water, 0 otherwise; the local ship is
// burnt by lava and shaken by both.
int check_volatile_wall(object *obj, int segnum, int sidenum, const vms_vector &hitpt);

struct segment;
// Blows up the side's breakable overlay (a monitor, a light) at the point, as hit by the blower
// (a weapon, or null); unless forced only where the overlay's texel at the point is opaque. 1
// when it broke.
int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote);

// The bump sounds' limiter, about three a second: 1 when one may play now.
int check_collision_delayfunc_exec();

// Bumps: a push along a direction; an exchange of momentum between two objects (damage_flag:
// hard bumps hurt); one party's share of a bump.
void bump_one_object(object *obj0, const vms_vector &hit_dir, fix damage);
void bump_two_objects(object *obj0, object *obj1, int damage_flag);
void bump_this_object(object *objp, object *other_objp, const vms_vector &force, int damage_flag);
// The damage of a bump of that force from the other object.
void apply_force_damage(object *obj, fix force, object *other_obj);

// Damage. The ship's counts only for the local player; a robot's returns 1 when it died; the
// reactor is hurt only by a player's object number; clutter returns 1 when destroyed.
void apply_damage_to_player(object *playerobj, object *killer, fix damage, int possibly_friendly);
int apply_damage_to_robot(object *robot, fix damage, int killer_objnum);
void apply_damage_to_controlcen(object *controlcen, fix damage, int who);
int apply_damage_to_clutter(object *clutter, fix damage);
// Another player destroyed the reactor (null: none known).
void net_destroy_controlcen(object *controlcen);

// The final boss died: the player lives on, invulnerable; and the frame that ends the level two
// seconds after both the boss and the reactor are gone.
void do_final_boss_hacks();
void do_final_boss_frame();

// Called from outside the collisions too: the AI's contact attacks, the robot makers and a cheat.
void collide_player_and_nasty_robot(object *playerobj, object *robot, const vms_vector &collision_point);
void collide_player_and_materialization_center(object *objp);
void collide_robot_and_materialization_center(object *objp);
void collide_player_and_powerup(object *playerobj, object *powerup, const vms_vector &collision_point);

// A weapon's end after a hit: mines always die, other weapons unless persistent.
void maybe_kill_weapon(object *weapon);
// A weapon with a blast radius hit by another: it goes off near it, or its life shortens. 0 for a
// weapon without a blast radius.
int maybe_detonate_weapon(object *weapon1, object *weapon2, const vms_vector &collision_point);

// What a dead ship leaves behind; in a network game every machine drops the same.
void drop_player_eggs(object *playerobj);
void maybe_drop_primary_weapon_egg(object *playerobj, int weapon_index);
void maybe_drop_secondary_weapon_egg(object *playerobj, int weapon_index, int count);
void drop_missile_1_or_4(object *playerobj, int missile_index);

// The game time of the last bump sound and of the last lava or water hiss.
extern fix64 Last_collision_sound_time;
extern fix64 Last_volatile_scrape_sound_time;
// The final boss is dead, and the time left until the level ends after it.
extern int Final_boss_is_dead;
extern fix Final_boss_countdown_time;
// When a boss was last hit.
extern fix64 Boss_hit_time;
// The guide-bot's hints about a boss's spot: when the last was given and how many are left.
extern fix64 Last_time_buddy_gave_hint;
extern int Buddy_gave_hint_count;
// When the local ship last bumped each other player (their bumps hurt at the network's rate).
extern fix64 Last_player_bump_time[8];

