#pragma once
// Collisions between objects and with walls: one table of the pairs of object types that collide
// (type 0 standing for walls), which the cast through the mine reads, with the handler each pair
// gets; the handlers of the objects that hit a wall, by type; bumps with their momentum; lava and
// water walls; lights and monitors that shots break. What a collision does to the health of what
// met (damage, deaths, drops) is combat's: its handlers and damage rules reach the table through
// collide_hooks, which combat fills at start-up (collide_install_hooks). Handlers run inside the
// physics move of the object that hits, so an object they kill is only flagged and keeps its slot
// until the next sweep.
#include <cstdint>

#include "world/object.h"

struct robot_info;
struct segment;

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

// Blows up the side's breakable overlay (a monitor, a light) at the point, as hit by the blower
// (a weapon, or null); unless forced only where the overlay's texel at the point is opaque. 1
// when it broke.
int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote);

// The bump sounds' limiter, about three a second: 1 when one may play now.
int check_collision_delayfunc_exec();

// Bumps: a push along a direction; an exchange of momentum between two objects (damage_flag:
// hard bumps hurt).
void bump_one_object(object *obj0, const vms_vector &hit_dir, fix damage);
void bump_two_objects(object *obj0, object *obj1, int damage_flag);

// What the handlers of both layers ask about the objects that met. The type record of an object's
// robot id, null past the table; a robot type that is the guide-bot; a weapon's parent object,
// null when it is gone; a weapon a player or the guide-bot fired.
robot_info *robot_type_of(const object *obj);
bool is_companion(const object *obj);
object *weapon_parent(const object *weapon);
bool fired_by_player(const object *weapon);
bool fired_by_guidebot(const object *weapon);
// A sound heard at a point, sent to the other players too where send asks for it.
void sound_at(int soundnum, int segnum, const vms_vector &pos, fix volume, bool send);

// The game time of the last bump sound and of the last lava or water hiss.
extern fix64 Last_collision_sound_time;
extern fix64 Last_volatile_scrape_sound_time;

// X(result, name, parameters, arguments, the answer without combat)
#define COLLIDE_HOOKS(X)                                                                        \
	/* the handlers of the pairs that hurt, the objects in the table's order */               \
	X(void, collide_robot_and_player, (object * robot, object *playerobj, const vms_vector &pt), \
	  (robot, playerobj, pt), )                                                                \
	X(void, collide_robot_and_weapon, (object * robot, object *weapon, const vms_vector &pt),  \
	  (robot, weapon, pt), )                                                                   \
	X(void, collide_hostage_and_player, (object * hostage, object *playerobj, const vms_vector &pt), \
	  (hostage, playerobj, pt), )                                                              \
	X(void, collide_player_and_weapon, (object * playerobj, object *weapon, const vms_vector &pt), \
	  (playerobj, weapon, pt), )                                                               \
	X(void, collide_player_and_powerup, (object * playerobj, object *powerup, const vms_vector &pt), \
	  (playerobj, powerup, pt), )                                                              \
	X(void, collide_player_and_controlcen, (object * playerobj, object *controlcen, const vms_vector &pt), \
	  (playerobj, controlcen, pt), )                                                           \
	X(void, collide_weapon_and_weapon, (object * weapon1, object *weapon2, const vms_vector &pt), \
	  (weapon1, weapon2, pt), )                                                                \
	X(void, collide_weapon_and_debris, (object * weapon, object *debris, const vms_vector &pt), \
	  (weapon, debris, pt), )                                                                  \
	X(void, collide_weapon_and_controlcen, (object * weapon, object *controlcen, const vms_vector &pt), \
	  (weapon, controlcen, pt), )                                                              \
	X(void, collide_weapon_and_clutter, (object * weapon, object *clutter, const vms_vector &pt), \
	  (weapon, clutter, pt), )                                                                 \
	/* the wall handlers of ships, weapons, robots and debris */                               \
	X(void, collide_player_and_wall, (object * playerobj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt), \
	  (playerobj, hitspeed, hitseg, hitwall, hitpt), )                                         \
	X(void, collide_weapon_and_wall, (object * weapon, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt), \
	  (weapon, hitspeed, hitseg, hitwall, hitpt), )                                            \
	X(void, collide_robot_and_wall, (object * robot, fix hitspeed, int hitseg, int hitwall),   \
	  (robot, hitspeed, hitseg, hitwall), )                                                    \
	X(void, collide_debris_and_wall, (object * debris), (debris), )                            \
	/* the damage of a bump of that force from the other object, and of a burning wall */      \
	X(void, apply_force_damage, (object * obj, fix force, object *other_obj), (obj, force, other_obj), ) \
	X(void, apply_damage_to_player, (object * playerobj, object *killer, fix damage, int possibly_friendly), \
	  (playerobj, killer, damage, possibly_friendly), )

struct collide_hooks_t {
#define COLLIDE_HOOK_FIELD(result, name, params, args, otherwise) result(*name) params;
	COLLIDE_HOOKS(COLLIDE_HOOK_FIELD)
#undef COLLIDE_HOOK_FIELD
};
extern collide_hooks_t collide_hooks;

namespace to_combat {
#define COLLIDE_HOOK_CALL(result, name, params, args, otherwise)                                \
	inline result name params                                                                  \
	{                                                                                          \
		if (collide_hooks.name)                                                                \
			return collide_hooks.name args;                                                    \
		return result(otherwise);                                                              \
	}
COLLIDE_HOOKS(COLLIDE_HOOK_CALL)
#undef COLLIDE_HOOK_CALL
} // namespace to_combat
