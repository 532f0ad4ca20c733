#pragma once
// Collisions between objects and with walls: the table of which pairs of object types collide,
// which the cast through the mine reads, and the handlers the physics move calls. The handlers
// come with the collision work; until then each logs its call.
#include <cstdint>

#include "world/object.h"

// 1 where a pair of object types collides (type 0 standing for walls); symmetric.
extern uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

void collide_init();

// An object hit a wall at a speed into it; the segment and side are the wall's.
void collide_object_with_wall(object *obj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt);
// Two objects met at the point.
void collide_two_objects(object *a, object *b, const vms_vector &collision_point);
// The ship slides along a wall.
void scrape_player_on_wall(object *obj, int hitseg, int hitside, const vms_vector &hitpt);
// 1 when the side's base texture is lava, 2 when it is water, 0 otherwise.
int check_volatile_wall(object *obj, int segnum, int sidenum, const vms_vector &hitpt);

struct segment;
// Blows up the side's breakable overlay (glass, a monitor) at the point, as hit by the blower;
// 1 when it broke. The blow-up comes with the collision work; until then the call is logged and
// nothing breaks.
int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote);

// Least forms until the collision damage is built: the shields go down; a robot below 0 dies
// after a quarter second (1 returned), a ship below 0 is flagged to die, a reactor explodes.
int apply_damage_to_robot(object *robot, fix damage, int killer_objnum);
void apply_damage_to_player(object *player, object *killer, fix damage, uint8_t possibly_friendly);
void apply_damage_to_controlcen(object *controlcen, fix damage, int16_t who);
