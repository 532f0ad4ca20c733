#include "world/collide.h"

#include <initializer_list>

#include "combat/fireball.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "game/gameseq.h"
#include "util/console.h"
#include "world/segment.h"

uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

namespace {

struct collides_with {
	uint8_t type;
	std::initializer_list<uint8_t> others;
};

// Each pair once; the table is made symmetric from it.
const collides_with Colliding_pairs[] = {
	{OBJ_WALL, {OBJ_ROBOT, OBJ_PLAYER, OBJ_WEAPON, OBJ_CAMERA, OBJ_POWERUP, OBJ_DEBRIS, OBJ_SPECTATOR}},
	{OBJ_ROBOT, {OBJ_ROBOT, OBJ_PLAYER, OBJ_WEAPON, OBJ_CNTRLCEN}},
	{OBJ_HOSTAGE, {OBJ_PLAYER, OBJ_WEAPON}},
	{OBJ_PLAYER,
	 {OBJ_PLAYER, OBJ_WEAPON, OBJ_POWERUP, OBJ_CNTRLCEN, OBJ_CLUTTER, OBJ_MARKER}},
	{OBJ_WEAPON, {OBJ_WEAPON, OBJ_DEBRIS, OBJ_CNTRLCEN, OBJ_CLUTTER, OBJ_ROBOTLIKE}},
	{OBJ_ROBOTLIKE, {OBJ_ROBOTLIKE}},
};

} // namespace

void collide_init()
{
	for (auto &row : CollisionResult)
		for (uint8_t &c : row)
			c = 0;
	for (const collides_with &p : Colliding_pairs)
		for (uint8_t other : p.others)
			CollisionResult[p.type][other] = CollisionResult[other][p.type] = 1;
}

void collide_object_with_wall(object *obj, fix hitspeed, int hitseg, int hitwall, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_object_with_wall %d speed %d side %d %d\n", objnum_of(obj), hitspeed, hitseg, hitwall);
}

void collide_two_objects(object *a, object *b, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_two_objects %d %d\n", objnum_of(a), objnum_of(b));
}

void scrape_player_on_wall(object *obj, int hitseg, int hitside, const vms_vector &)
{
	con_printf(CON_DEBUG, "scrape_player_on_wall %d side %d %d\n", objnum_of(obj), hitseg, hitside);
}

// The burn and the shake come with the collision work; the answer is the texture's.
int check_volatile_wall(object *obj, int segnum, int sidenum, const vms_vector &)
{
	con_printf(CON_DEBUG, "check_volatile_wall %d side %d %d\n", objnum_of(obj), segnum, sidenum);
	const int tmap = Segments[segnum].sides[sidenum].tmap_num;
	if (tmap < 0 || tmap >= MAX_TEXTURES)
		return 0;
	if (TmapInfo[tmap].damage > 0)
		return 1;
	return TmapInfo[tmap].flags & TMI_WATER ? 2 : 0;
}

int check_effect_blowup(segment *seg, int side, const vms_vector &, object *blower, int force_blowup_flag, int remote)
{
	con_printf(CON_DEBUG, "check_effect_blowup %d %d by %d force %d remote %d\n", static_cast<int>(seg - Segments), side,
	           blower ? objnum_of(blower) : -1, force_blowup_flag, remote);
	return 0;
}

// Least forms until the collision damage is built.
int apply_damage_to_robot(object *robot, fix damage, int killer_objnum)
{
	if (robot->flags & OF_EXPLODING || robot->shields < 0)
		return 0;
	con_printf(CON_DEBUG, "apply_damage_to_robot %d %d by %d\n", objnum_of(robot), damage, killer_objnum);
	robot->shields -= damage;
	if (robot->shields >= 0)
		return 0;
	explode_object(robot, robot->id < MAX_ROBOT_TYPES && Robot_info[robot->id].kamikaze ? 1 : F1_0 / 4);
	return 1;
}

void apply_damage_to_player(object *player, object *killer, fix damage, uint8_t possibly_friendly)
{
	con_printf(CON_DEBUG, "apply_damage_to_player %d %d by %d friendly %d\n", objnum_of(player), damage,
	           killer ? objnum_of(killer) : -1, possibly_friendly);
	if (Player_is_dead || player != ConsoleObject)
		return;
	struct player &plr = Players[Player_num];
	plr.shields -= damage;
	player->shields = plr.shields;
	if (plr.shields < 0) {
		plr.killer_object = killer ? static_cast<int16_t>(objnum_of(killer)) : -1;
		player->flags |= OF_SHOULD_BE_DEAD;
	}
}

void apply_damage_to_controlcen(object *controlcen, fix damage, int16_t who)
{
	con_printf(CON_DEBUG, "apply_damage_to_controlcen %d %d by %d\n", objnum_of(controlcen), damage, who);
	if (who < 0 || who > Highest_object_index || Objects[who].type != OBJ_PLAYER)
		return;
	if (controlcen->shields >= 0)
		controlcen->shields -= damage;
	if (controlcen->shields < 0 && !(controlcen->flags & (OF_EXPLODING | OF_DESTROYED)))
		explode_object(controlcen, 0);
}
