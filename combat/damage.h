#pragma once
// What collisions do to the health of what met: the handlers of the pairs of objects that hurt
// and of ships, weapons, robots and debris hitting walls, which combat puts in the world's
// collision table at start-up; the damage rules of ships, robots (bosses, the final boss, the
// guide-bot), the reactor and clutter; the ends of weapons after a hit; the drops of a dead ship.
// They run inside the physics move of the object that hits, so an object they kill is only
// flagged and keeps its slot until the next sweep.
#include "world/object.h"

// Fills the world's collision hooks (world/collide.h) with the handlers and damage rules here.
// Once at start-up, before anything runs (install_layer_hooks).
void collide_install_hooks();

// Damage. The ship's counts only for the local player; a robot's returns 1 when it died; the
// reactor is hurt only by a player's object number.
void apply_damage_to_player(object *playerobj, object *killer, fix damage, int possibly_friendly);
int apply_damage_to_robot(object *robot, fix damage, int killer_objnum);
void apply_damage_to_controlcen(object *controlcen, fix damage, int who);
// Another player destroyed the reactor (null: none known).
void net_destroy_controlcen(object *controlcen);
// A skarned ship's shot hurt a robot: damage / ((difficulty + 2) / 2) to the local player's
// shields while the local ship is skarned, without a cap; the amount given.
fix give_skarnation_shields(fix damage);

// The final boss died: the player lives on, invulnerable; and the frame that ends the level two
// seconds after both the boss and the reactor are gone.
void do_final_boss_hacks();
void do_final_boss_frame();

// A robot's claws reach the ship: the AI's contact attack.
void collide_player_and_nasty_robot(object *playerobj, object *robot, const vms_vector &collision_point);

// A weapon's end after a hit: mines always die, other weapons unless persistent.
void maybe_kill_weapon(object *weapon);

// What a dead ship leaves behind; in a network game every machine drops the same.
void drop_player_eggs(object *playerobj);

// The time left until the level ends after the final boss died.
extern fix Final_boss_countdown_time;
