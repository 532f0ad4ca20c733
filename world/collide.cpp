#include "platform/game_clock.h"
#include "util/hudmsg.h"
#include "world/cheat_flags.h"
#include "world/collide.h"

#include <cstring>
#include <initializer_list>

#include "combat/aisupport.h"
#include "combat/boss.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/hostage.h"
#include "combat/powerup.h"
#include "combat/thief.h"
#include "combat/weapon.h"
#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/robot.h"
#include "data/text.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "game/skarnation.h"
#include "graphics/rle.h"
#include "util/console.h"
#include "util/error.h"
#include "view/score.h"
#include "world/demo_hooks.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/game_hooks.h"
#include "world/gameseg.h"
#include "world/hovrel.h"
#include "world/lighting.h"
#include "world/markers.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/physics.h"
#include "world/scroll_camera.h"
#include "world/segment.h"
#include "world/switch.h"
#include "world/wall.h"

uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

fix64 Last_collision_sound_time = 0;
fix64 Last_volatile_scrape_sound_time = 0;
int Final_boss_is_dead = 0;
fix Final_boss_countdown_time = 0;
fix64 Boss_hit_time = 0;
fix64 Last_time_buddy_gave_hint = 0;
int Buddy_gave_hint_count = 5;
fix64 Last_player_bump_time[8];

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

// Constants of the rules.
constexpr fix BUMP_DAMAGE_THRESHOLD = F1_0 / 3;
constexpr fix WALL_DAMAGE_SCALE = 128;
constexpr fix WALL_LOUDNESS_SCALE = 20;
constexpr fix WALL_DAMAGE_SHIELD_FLOOR = F1_0 * 10;
constexpr int FORCE_FIELD_DAMAGE_MULTIPLIER = 9;
constexpr int HOSTAGE_SCORE = 1000;
constexpr int CONTROL_CEN_SCORE = 5000;
constexpr fix WEAPON_DETONATE_DISTANCE = F1_0 * 5;

// Sounds.
constexpr int SOUND_ROBOT_HIT_PLAYER = 17;
constexpr int SOUND_ROBOT_HIT = 20;
constexpr int SOUND_VOLATILE_WALL_HIT = 21;
constexpr int SOUND_WEAPON_HIT_DOOR = 27;
constexpr int SOUND_CONTROL_CENTER_HIT = 30;
constexpr int SOUND_CONTROL_CENTER_DESTROYED = 31;
constexpr int SOUND_WEAPON_HIT_BLASTABLE = 11;
constexpr int SOUND_FORCEFIELD_BOUNCE_PLAYER = 40;
constexpr int SOUND_FORCEFIELD_BOUNCE_WEAPON = 41;
constexpr int SOUND_MARKER_HIT = 50;
constexpr int SOUND_PLAYER_HIT_WALL = 70;
constexpr int SOUND_PLAYER_GOT_HIT = 71;
constexpr int SOUND_LAVAFALL_HISS = 151;
constexpr int SOUND_SHIP_IN_WATER = 152;
constexpr int SOUND_LIGHT_BLOWNUP = 157;
constexpr int SOUND_LASER_HIT_WATER = 232;
constexpr int SOUND_MISSILE_HIT_WATER = 233;

// Clips.
constexpr int VCLIP_PLAYER_HIT = 1;
constexpr int VCLIP_LIGHT_BLOWNUP = 3;
constexpr int VCLIP_VOLATILE_WALL_HIT = 5;
constexpr int VCLIP_WATER_HIT = 84;

// Weapon types.
constexpr int PLASMA_ID = 13;
constexpr int MEGA_ID = 18;
constexpr int GAUSS_ID = 32;
constexpr int PHOENIX_ID = 34;
constexpr int OMEGA_ID = 35;
constexpr int EARTHSHAKER_ID = 40;
constexpr int PMINE_ID = 51;
constexpr int SMART_MINE_ID = SUPERPROX_ID;

// Robot type 65 extends the reactor's countdown when it dies; type 7 opens doors.
constexpr int SPECIAL_REACTOR_ROBOT = 65;
constexpr int DOOR_OPENING_ROBOT = 7;
constexpr uint8_t AI_BEHAVIOR_RUN_FROM = 131;
constexpr uint8_t AI_BEHAVIOR_SNIPE = 132;

constexpr int TXT_REACTOR_INVULNERABLE = 574;

bool local_ship(const object *obj)
{
	return obj->type == OBJ_PLAYER && obj->id == Player_num;
}

bool spectating()
{
	return (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING) != 0;
}

// The type records of an object's id, or null when the id lies past the table.
robot_info *robot_type_of(const object *obj)
{
	return obj->id < MAX_ROBOT_TYPES ? &Robot_info[obj->id] : nullptr;
}

weapon_info *weapon_type_of(const object *obj)
{
	return obj->id < MAX_WEAPON_TYPES ? &Weapon_info[obj->id] : nullptr;
}

bool weapon_is_energy(int id)
{
	return id >= 0 && id < WEAPON_TYPES_KNOWN && Weapon_is_energy[id];
}

bool is_companion(const object *obj)
{
	const robot_info *ri = obj->type == OBJ_ROBOT ? robot_type_of(obj) : nullptr;
	return ri && ri->companion;
}

bool builtin_last_level()
{
	return Current_mission && Current_mission->builtin_hogsize != 0 && Current_level_num == Current_mission->last_level;
}

// A sound heard at a point, sent to the other players too where the game does that.
void sound_at(int soundnum, int segnum, const vms_vector &pos, fix volume, bool send)
{
	digi_link_sound_to_pos(soundnum, segnum, 0, pos, 0, volume);
	if (send && multiplayer())
		multi_send_play_sound(soundnum, volume);
}

// The weapon's parent object, null when it is gone.
object *weapon_parent(const object *weapon)
{
	const int p = weapon->ctype.laser_info.parent_num;
	if (p < 0 || p > Highest_object_index || Objects[p].signature != weapon->ctype.laser_info.parent_signature)
		return nullptr;
	return &Objects[p];
}

bool fired_by_player(const object *weapon)
{
	return weapon->ctype.laser_info.parent_type == OBJ_PLAYER;
}

bool fired_by_local_ship(const object *weapon)
{
	return ConsoleObject && weapon->ctype.laser_info.parent_signature == ConsoleObject->signature;
}

bool fired_by_guidebot(const object *weapon)
{
	const object *parent = weapon_parent(weapon);
	return weapon->ctype.laser_info.parent_type == OBJ_ROBOT && parent && is_companion(parent);
}

// A persistent weapon hits each object once: 1 when it already hit this one, else it is
// marked (unless mark is false) and becomes the last object hit.
bool persistent_already_hit(object *weapon, const object *other, bool mark = true)
{
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi || !wi->persistent)
		return false;
	const int n = objnum_of(other);
	if (weapon->ctype.laser_info.hitobj_list[n])
		return true;
	if (mark)
		weapon->ctype.laser_info.hitobj_list[n] = 1;
	weapon->ctype.laser_info.last_hitobj = static_cast<int16_t>(n);
	return false;
}

// The explosion attached to an object that was hit.
void explosion_on(object *target, const vms_vector &pos, fix size, int vclip)
{
	const int segnum = find_point_seg(pos, target->segnum);
	if (segnum < 0)
		return;
	const int e = object_create_explosion(segnum, pos, size, vclip);
	if (e >= 0)
		obj_attach(target, &Objects[e]);
}

// Where a robot maker throws what it made: towards the centre of the last open side of the
// object's segment.
void matcen_exit_direction(const object *objp, vms_vector &exit_dir)
{
	const int segnum = objp->segnum;
	int side = 0;
	for (int s = 0; s < MAX_SIDES_PER_SEGMENT; ++s)
		if (Segments[segnum].children[s] >= 0) {
			const int w = Segments[segnum].sides[s].wall_num;
			if (w == -1 || (w >= 0 && w < MAX_WALLS && (wall_is_doorway(segnum, s) & WID_FLY_FLAG)))
				side = s;
		}
	vms_vector side_center;
	compute_center_point_on_side(side_center, &Segments[segnum], side);
	vm_vec_sub(exit_dir, side_center, objp->pos);
}

// Handlers by type pair.

void collide_robot_and_robot(object *robot1, object *robot2, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_robot_and_robot %d %d\n", objnum_of(robot1), objnum_of(robot2));
	bump_two_objects(robot1, robot2, 1);
}

void collide_robotlike_and_robotlike(object *a, object *b, const vms_vector &)
{
	bump_two_objects(a, b, 1);
}

void collide_robot_and_controlcen(object *robot, object *controlcen, const vms_vector &)
{
	// The robot passes through the reactor.
	con_printf(CON_DEBUG, "collide_robot_and_controlcen %d %d\n", objnum_of(robot), objnum_of(controlcen));
}

void collide_robot_and_player(object *robot, object *playerobj, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_robot_and_player %d %d\n", objnum_of(robot), objnum_of(playerobj));
	if (robot->flags & OF_EXPLODING)
		return;
	if (!local_ship(playerobj)) {
		multi_robot_request_change(robot, playerobj->id);
		return;
	}
	robot_info *ri = robot_type_of(robot);
	if (!ri || ri->companion)
		return;
	if (ri->kamikaze) {
		apply_damage_to_robot(robot, robot->shields + F1_0, objnum_of(playerobj));
		if (playerobj == ConsoleObject)
			add_points_to_score(ri->score_value);
	}
	bool steal_attempt = false;
	if (ri->thief) {
		static fix64 last_thief_contact = 0;
		ai_local &ailp = Ai_local_info[objnum_of(robot)];
		if (ailp.mode == AIM_THIEF_ATTACK) {
			last_thief_contact = GameTime64;
			attempt_to_steal_item(robot, playerobj->id);
			steal_attempt = true;
		} else if (GameTime64 - last_thief_contact < F1_0 * 2 && GameTime64 >= last_thief_contact)
			return;
		else
			last_thief_contact = GameTime64;
	}
	create_awareness_event(playerobj, AWARENESS_PLAYER_COLLISION);
	do_ai_robot_hit_attack(robot, playerobj, collision_point);
	do_ai_robot_hit(robot, AWARENESS_WEAPON_ROBOT);
	if (check_collision_delayfunc_exec()) {
		if (!steal_attempt && !ri->energy_drain)
			digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, playerobj->segnum, 0, collision_point, 0, F1_0);
		const int segnum = find_point_seg(collision_point, playerobj->segnum);
		if (segnum != -1)
			object_create_explosion(segnum, collision_point, Weapon_info[0].impact_size, Weapon_info[0].wall_hit_vclip);
	}
	bump_two_objects(robot, playerobj, 1);
}

void collide_hostage_and_player(object *hostage, object *playerobj, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_hostage_and_player %d %d\n", objnum_of(hostage), objnum_of(playerobj));
	if (playerobj != ConsoleObject)
		return;
	detect_escort_goal_accomplished(objnum_of(hostage));
	add_points_to_score(HOSTAGE_SCORE);
	hostage_rescue(hostage->id);
	hostage->flags |= OF_SHOULD_BE_DEAD;
	if (multiplayer())
		multi_send_remobj(objnum_of(hostage));
}

void collide_player_and_player(object *player1, object *player2, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_player_and_player %d %d\n", objnum_of(player1), objnum_of(player2));
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, player1->segnum, 0, collision_point, 0, F1_0);
	if (!multiplayer()) {
		bump_two_objects(player1, player2, 1);
		return;
	}
	if ((player1 != ConsoleObject && player2 != ConsoleObject) || player1->id >= MAX_PLAYERS ||
	    player2->id >= MAX_PLAYERS)
		return;
	const int other = player1 == ConsoleObject ? player2->id : player1->id;
	const int pps = Netgame.PacketsPerSec > 0 ? Netgame.PacketsPerSec : 1;
	int damage_flag = 0;
	fix64 &last = Last_player_bump_time[other];
	if (last + F1_0 / pps < GameTime64 || last > GameTime64) {
		last = GameTime64;
		damage_flag = 1;
	}
	bump_two_objects(player1, player2, damage_flag);
}

void collide_player_and_weapon(object *playerobj, object *weapon, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_player_and_weapon %d %d\n", objnum_of(playerobj), objnum_of(weapon));
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	if (weapon->id == PROXIMITY_ID || weapon->id == SMART_MINE_ID) {
		const fix mass = weapon->mtype.phys_info.mass;
		bump_one_object(weapon, playerobj->mtype.phys_info.velocity,
		                fixdiv(fixmul(vm_vec_mag(playerobj->mtype.phys_info.velocity), FrameTime), mass));
		return;
	}
	if (weapon->id == OMEGA_ID && !ok_to_do_omega_damage(weapon))
		return;
	if (weapon->id == EARTHSHAKER_ID)
		smega_rock_stuff();
	fix damage = fixmul(weapon->shields, weapon->ctype.laser_info.multiplier);
	if (multiplayer())
		damage = fixmul(damage, wi->net_damage_scale);
	if (wi->persistent) {
		if (weapon->ctype.laser_info.hitobj_list[objnum_of(playerobj)])
			return;
		// Plasma keeps hitting the same ship.
		if (weapon->id != PLASMA_ID)
			weapon->ctype.laser_info.hitobj_list[objnum_of(playerobj)] = 1;
		weapon->ctype.laser_info.last_hitobj = static_cast<int16_t>(objnum_of(playerobj));
	}
	if (playerobj == ConsoleObject) {
		const int sound =
		    Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE ? SOUND_WEAPON_HIT_DOOR : SOUND_PLAYER_GOT_HIT;
		sound_at(sound, playerobj->segnum, collision_point, F1_0, true);
	}
	object_create_explosion(playerobj->segnum, collision_point, F1_0 * 5, VCLIP_PLAYER_HIT);
	if (wi->blast_radius)
		explode_badass_weapon(weapon, collision_point);
	maybe_kill_weapon(weapon);
	bump_two_objects(playerobj, weapon, 0);
	if (!wi->blast_radius && !(weapon->flags & OF_HARMLESS))
		apply_damage_to_player(playerobj, weapon_parent(weapon), damage, 1);
	ai_do_cloak_stuff();
}

void collide_player_and_controlcen(object *playerobj, object *controlcen, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_player_and_controlcen %d %d\n", objnum_of(playerobj), objnum_of(controlcen));
	if (local_ship(playerobj)) {
		Control_center_been_hit = 1;
		ai_do_cloak_stuff();
	}
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, controlcen->segnum, 0, collision_point, 0, F1_0);
	bump_two_objects(playerobj, controlcen, 1);
}

void collide_player_and_clutter(object *playerobj, object *clutter, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_player_and_clutter %d %d\n", objnum_of(playerobj), objnum_of(clutter));
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, clutter->segnum, 0, collision_point, 0, F1_0);
	bump_two_objects(clutter, playerobj, 1);
}

void collide_player_and_marker(object *marker, object *playerobj, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_player_and_marker %d %d\n", objnum_of(playerobj), objnum_of(marker));
	if (playerobj != ConsoleObject)
		return;
	const char *message = marker->id < NUM_MARKERS ? MarkerMessage[marker->id] : "";
	int shown;
	if (multiplayer()) {
		const int pnum = marker->id / 2;
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %s: %s", pnum < MAX_PLAYERS ? Players[pnum].callsign : "",
		                         message);
	} else if (message[0])
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %d: %s", marker->id + 1, message);
	else
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %d", marker->id + 1);
	if (shown)
		digi_play_sample(SOUND_MARKER_HIT, F1_0);
	detect_escort_goal_accomplished(objnum_of(marker));
}

void collide_player_and_powerup_pair(object *playerobj, object *powerup, const vms_vector &collision_point)
{
	collide_player_and_powerup(playerobj, powerup, collision_point);
}

void collide_weapon_and_weapon(object *weapon1, object *weapon2, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_weapon_and_weapon %d %d\n", objnum_of(weapon1), objnum_of(weapon2));
	// Placed mines do not set each other off.
	if (weapon1->id == PMINE_ID && weapon2->id == PMINE_ID)
		return;
	if (weapon1->id == OMEGA_ID && !ok_to_do_omega_damage(weapon1))
		return;
	if (weapon2->id == OMEGA_ID && !ok_to_do_omega_damage(weapon2))
		return;
	const weapon_info *w1 = weapon_type_of(weapon1), *w2 = weapon_type_of(weapon2);
	if (!w1 || !w2 || (!w1->shootable && !w2->shootable))
		return;
	const laser_info &l1 = weapon1->ctype.laser_info, &l2 = weapon2->ctype.laser_info;
	// Shots fired together, and shots of one type and parent, pass each other.
	if (l1.parent_signature == l2.parent_signature) {
		if (GameTime64 - l1.creation_time < F1_0 / 5 && GameTime64 - l2.creation_time < F1_0 / 5)
			return;
		if (weapon1->id == weapon2->id)
			return;
	}
	if (w1->shootable) {
		if (maybe_detonate_weapon(weapon1, weapon2, collision_point))
			maybe_detonate_weapon(weapon2, weapon1, collision_point);
	}
	if (w2->shootable) {
		if (maybe_detonate_weapon(weapon2, weapon1, collision_point))
			maybe_detonate_weapon(weapon1, weapon2, collision_point);
	}
}

void collide_weapon_and_debris(object *weapon, object *debris, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_weapon_and_debris %d %d\n", objnum_of(weapon), objnum_of(debris));
	if ((weapon->id == PROXIMITY_ID || weapon->id == SMART_MINE_ID) &&
	    GameTime64 - weapon->ctype.laser_info.creation_time < 0x7fff)
		return;
	if (!fired_by_player(weapon) || (debris->flags & OF_EXPLODING))
		return;
	digi_link_sound_to_pos(SOUND_ROBOT_HIT, weapon->segnum, 0, collision_point, 0, F1_0);
	explode_object(debris, 0);
	const weapon_info *wi = weapon_type_of(weapon);
	if (wi && wi->blast_radius)
		explode_badass_weapon(weapon, collision_point);
	maybe_kill_weapon(weapon);
	if (!wi || !wi->persistent)
		weapon->flags |= OF_SHOULD_BE_DEAD;
}

void collide_weapon_and_controlcen(object *weapon, object *controlcen, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_weapon_and_controlcen %d %d\n", objnum_of(weapon), objnum_of(controlcen));
	if (weapon->id == OMEGA_ID && !ok_to_do_omega_damage(weapon))
		return;
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	if (fired_by_player(weapon)) {
		fix damage = weapon->shields;
		if (wi->persistent) {
			if (persistent_already_hit(weapon, controlcen))
				return;
			damage *= 2;
		}
		if (fired_by_local_ship(weapon))
			Control_center_been_hit = 1;
		if (wi->blast_radius)
			explode_badass_weapon(weapon, collision_point);
		else
			object_create_explosion(controlcen->segnum, collision_point, controlcen->size * 3 / 20, VCLIP_SMALL_EXPLOSION);
		digi_link_sound_to_pos(SOUND_CONTROL_CENTER_HIT, controlcen->segnum, 0, collision_point, 0, F1_0);
		apply_damage_to_controlcen(controlcen, fixmul(damage, weapon->ctype.laser_info.multiplier),
		                           weapon->ctype.laser_info.parent_num);
	} else
		object_create_explosion(controlcen->segnum, collision_point, controlcen->size * 3 / 20, VCLIP_SMALL_EXPLOSION);
	maybe_kill_weapon(weapon);
}

void collide_weapon_and_clutter(object *weapon, object *clutter, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_weapon_and_clutter %d %d\n", objnum_of(weapon), objnum_of(clutter));
	if (clutter->shields >= 0)
		clutter->shields -= weapon->shields;
	digi_link_sound_to_pos(SOUND_CONTROL_CENTER_HIT, clutter->segnum, 0, collision_point, 0, F1_0);
	object_create_explosion(clutter->segnum, collision_point, (clutter->size / 3) * 3 / 4, VCLIP_SMALL_EXPLOSION);
	if (clutter->shields < 0 && !(clutter->flags & (OF_EXPLODING | OF_DESTROYED)))
		explode_object(clutter, F1_0 / 4);
	maybe_kill_weapon(weapon);
}

// 1 when the boss takes damage from the weapon.
int do_boss_weapon_collision(object *robot, object *weapon, const vms_vector &collision_point)
{
	const robot_info &ri = Robot_info[robot->id];
	const int kind = boss_kind_of(ri.boss_flag);
	con_printf(CON_DEBUG, "do_boss_weapon_collision %d %d kind %d\n", objnum_of(robot), objnum_of(weapon), kind);
	if (kind < 0)
		return 1;
	const bool energy = weapon_is_energy(weapon->id);
	if (fired_by_player(weapon) &&
	    ((energy && Boss_spews_bots_energy[kind]) || (!energy && Boss_spews_bots_matter[kind]))) {
		if (Boss_spew_more[kind] && d_rand() > 16384) {
			boss_spew_robot(robot, collision_point);
			Last_gate_time = GameTime64 - Gate_interval - 1;
		}
		boss_spew_robot(robot, collision_point);
	}
	if (Boss_invulnerable_spot[kind]) {
		vms_vector tvec1;
		vm_vec_normalized_dir_quick(tvec1, collision_point, robot->pos);
		if (vm_vec_dotprod(tvec1, robot->orient.fvec) > Boss_invulnerable_dot) {
			digi_link_sound_to_pos(SOUND_WEAPON_HIT_DOOR, robot->segnum, 0, collision_point, 0, F1_0);
			if (Buddy_objnum != -1) {
				if (Last_time_buddy_gave_hint == 0)
					Last_time_buddy_gave_hint = (d_rand() + 0x8000) * 32;
				if (Buddy_gave_hint_count && Last_time_buddy_gave_hint + F1_0 * 20 < GameTime64) {
					static const char *const hints[4] = {"Hit him in the back!", "He's invulnerable there!",
					                                     "Get behind him and fire!", "Hit the glowing spot!"};
					--Buddy_gave_hint_count;
					Last_time_buddy_gave_hint = GameTime64;
					buddy_message("%s", hints[d_rand() * 4 / 32768]);
				}
			}
			if (!energy)
				return 0;
			// The shot bounces back off the boss's front.
			const weapon_info &wi = Weapon_info[weapon->id];
			const int n = obj_create(weapon->type, weapon->id, weapon->segnum, weapon->pos, &weapon->orient, weapon->size,
			                         weapon->control_type, weapon->movement_type, weapon->render_type);
			if (n < 0)
				return 0;
			object &copy = Objects[n];
			copy.ctype.laser_info = weapon->ctype.laser_info;
			copy.ctype.laser_info.creation_time = GameTime64;
			std::memset(copy.ctype.laser_info.hitobj_list, 0, sizeof copy.ctype.laser_info.hitobj_list);
			copy.ctype.laser_info.last_hitobj = -1;
			copy.lifeleft = weapon->lifeleft;
			copy.shields = weapon->shields;
			if (wi.render_type == 2 && wi.model_num >= 0 && wi.model_num < MAX_POLYGON_MODELS) {
				copy.rtype.pobj_info.model_num = wi.model_num;
				copy.size = fixdiv(Polygon_models[wi.model_num].rad, wi.length_to_width);
			} else
				copy.rtype = weapon->rtype;
			copy.mtype.phys_info.mass = wi.mass;
			copy.mtype.phys_info.drag = wi.drag;
			copy.mtype.phys_info.thrust = vmd_zero_vector;
			copy.mtype.phys_info.flags = weapon->mtype.phys_info.flags;
			vms_vector vec_to_point, weap_vec;
			vm_vec_normalized_dir_quick(vec_to_point, collision_point, robot->pos);
			const fix speed = vm_vec_normalize_quick(weap_vec = weapon->mtype.phys_info.velocity);
			vm_vec_scale_add2(vec_to_point, weap_vec, -F1_0 * 2);
			vm_vec_scale(vec_to_point, speed / 4);
			copy.mtype.phys_info.velocity = vec_to_point;
			return 0;
		}
	} else if ((energy && Boss_invulnerable_energy[kind]) || (!energy && Boss_invulnerable_matter[kind])) {
		digi_link_sound_to_pos(SOUND_WEAPON_HIT_DOOR, robot->segnum, 0, collision_point, 0, F1_0);
		return 0;
	}
	return 1;
}

void collide_robot_and_weapon(object *robot, object *weapon, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_robot_and_weapon %d %d\n", objnum_of(robot), objnum_of(weapon));
	if (weapon->id == OMEGA_ID && !ok_to_do_omega_damage(weapon))
		return;
	robot_info *ri = robot_type_of(robot);
	weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	// Things hit like robots (type 17) have no robot type: they only take the weapon's end.
	if (robot->type != OBJ_ROBOT || !ri) {
		if (!persistent_already_hit(weapon, robot))
			maybe_kill_weapon(weapon);
		return;
	}
	int damage_flag = 1;
	if (ri->boss_flag) {
		Boss_hit_time = GameTime64;
		if (ri->boss_flag >= BOSS_FLAG_FIRST_KIND) {
			damage_flag = do_boss_weapon_collision(robot, weapon, collision_point);
		}
	}
	if (ri->companion && weapon->ctype.laser_info.parent_type != OBJ_ROBOT && !cheats.robots_kill_robots)
		return;
	if (weapon->id == EARTHSHAKER_ID)
		smega_rock_stuff();
	if (persistent_already_hit(weapon, robot))
		return;
	if (weapon->ctype.laser_info.parent_signature == robot->signature)
		return;
	if (ri->energy_blobs && robot->shields > 0 && fired_by_player(weapon) && weapon_is_energy(weapon->id)) {
		const fix shields = robot->shields < weapon->shields ? robot->shields : weapon->shields;
		const int64_t probval = int64_t{Difficulty_level + 2} * shields * ri->energy_blobs / 160;
		int num_blobs = static_cast<int>(probval >> 16);
		if (d_rand() * 2 < (probval & 0xffff))
			++num_blobs;
		if (num_blobs)
			create_smart_children(robot, num_blobs);
	}
	const int kind = boss_kind_of(ri->boss_flag);
	if (wi->blast_radius) {
		if (kind >= 0 && Boss_invulnerable_spot[kind] && !damage_flag)
			object_create_badass_explosion(weapon, weapon->segnum, collision_point, wi->impact_size, wi->robot_hit_vclip,
			                               wi->strength[Difficulty_level], wi->blast_radius, wi->strength[Difficulty_level],
			                               weapon->ctype.laser_info.parent_num);
		else
			explode_badass_weapon(weapon, collision_point);
	}
	if ((fired_by_player(weapon) || cheats.robots_kill_robots) && !(robot->flags & OF_EXPLODING)) {
		if (fired_by_local_ship(weapon)) {
			create_awareness_event(weapon, AWARENESS_WEAPON_ROBOT);
			do_ai_robot_hit(robot, AWARENESS_WEAPON_ROBOT);
		} else {
			const object *parent = weapon_parent(weapon);
			multi_robot_request_change(robot, parent ? parent->id : -1);
		}
		if (ri->exp1_vclip_num > -1)
			explosion_on(robot, collision_point, (robot->size / 2 * 3) / 4, ri->exp1_vclip_num);
		else if (wi->robot_hit_vclip > -1)
			explosion_on(robot, collision_point, wi->impact_size, wi->robot_hit_vclip);
		if (damage_flag && ri->exp1_sound_num > -1)
			digi_link_sound_to_pos(ri->exp1_sound_num, robot->segnum, 0, collision_point, 0, F1_0);
		if (!(weapon->flags & OF_HARMLESS)) {
			fix damage = damage_flag ? fixmul(weapon->shields, weapon->ctype.laser_info.multiplier) : 0;
			if (fired_by_local_ship(weapon) && damage && ConsoleObject->skarned)
				give_skarnation_shields(damage);
			if (weapon->id == GAUSS_ID && ri->boss_flag)
				damage = static_cast<fix>(int64_t{damage} * (10 - Difficulty_level) / 10);
			if (apply_damage_to_robot(robot, damage, weapon->ctype.laser_info.parent_num)) {
				if (fired_by_local_ship(weapon)) {
					add_points_to_score(ri->score_value);
					detect_escort_goal_accomplished(objnum_of(robot));
				}
			} else
				bump_two_objects(robot, weapon, 0);
			if (weapon->id == GAUSS_ID && !ri->companion && !ri->boss_flag) {
				ai_static &ai = robot->ctype.ai_info;
				if (fixmul(ai.skip_ai_count * F1_0, FrameTime) <= F1_0) {
					++ai.skip_ai_count;
					const fix scale = FrameTime * ai.skip_ai_count;
					robot->mtype.phys_info.rotthrust.x = fixmul(d_rand() - 16384, scale);
					robot->mtype.phys_info.rotthrust.y = fixmul(d_rand() - 16384, scale);
					robot->mtype.phys_info.rotthrust.z = fixmul(d_rand() - 16384, scale);
					robot->mtype.phys_info.flags |= PF_USES_THRUST;
				}
			}
		}
	}
	maybe_kill_weapon(weapon);
}

using pair_handler = void (*)(object *, object *, const vms_vector &);

struct pair_entry {
	uint8_t first, second;  // the order of the handler's parameters
	pair_handler handler;
};

void collide_player_and_weapon_pair(object *p, object *w, const vms_vector &pt)
{
	collide_player_and_weapon(p, w, pt);
}

void collide_marker_pair(object *p, object *m, const vms_vector &pt)
{
	collide_player_and_marker(m, p, pt);
}

void collide_hostage_pair(object *h, object *p, const vms_vector &pt)
{
	collide_hostage_and_player(h, p, pt);
}

// The handlers by unordered type pair; pairs not listed do nothing.
const pair_entry Pair_handlers[] = {
	{OBJ_ROBOT, OBJ_ROBOT, collide_robot_and_robot},
	{OBJ_ROBOTLIKE, OBJ_ROBOTLIKE, collide_robotlike_and_robotlike},
	{OBJ_ROBOT, OBJ_WEAPON, collide_robot_and_weapon},
	{OBJ_ROBOTLIKE, OBJ_WEAPON, collide_robot_and_weapon},
	{OBJ_ROBOT, OBJ_PLAYER, collide_robot_and_player},
	{OBJ_ROBOT, OBJ_CNTRLCEN, collide_robot_and_controlcen},
	{OBJ_HOSTAGE, OBJ_PLAYER, collide_hostage_pair},
	{OBJ_PLAYER, OBJ_PLAYER, collide_player_and_player},
	{OBJ_PLAYER, OBJ_WEAPON, collide_player_and_weapon_pair},
	{OBJ_PLAYER, OBJ_POWERUP, collide_player_and_powerup_pair},
	{OBJ_PLAYER, OBJ_CNTRLCEN, collide_player_and_controlcen},
	{OBJ_PLAYER, OBJ_CLUTTER, collide_player_and_clutter},
	{OBJ_PLAYER, OBJ_MARKER, collide_marker_pair},
	{OBJ_WEAPON, OBJ_WEAPON, collide_weapon_and_weapon},
	{OBJ_WEAPON, OBJ_DEBRIS, collide_weapon_and_debris},
	{OBJ_WEAPON, OBJ_CNTRLCEN, collide_weapon_and_controlcen},
	{OBJ_WEAPON, OBJ_CLUTTER, collide_weapon_and_clutter},
};

// Wall handlers.

void collide_robot_and_wall(object *robot, fix, int hitseg, int hitwall)
{
	con_printf(CON_DEBUG, "collide_robot_and_wall %d side %d %d\n", objnum_of(robot), hitseg, hitwall);
	const robot_info *ri = robot_type_of(robot);
	if (!ri)
		return;
	const uint8_t behavior = robot->ctype.ai_info.behavior;
	if (robot->id != DOOR_OPENING_ROBOT && behavior != AI_BEHAVIOR_RUN_FROM && behavior != AI_BEHAVIOR_SNIPE &&
	    !ri->companion)
		return;
	const int wall_num = Segments[hitseg].sides[hitwall].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return;
	const wall &w = Walls[wall_num];
	if (w.type != WALL_DOOR || w.state != WALL_DOOR_CLOSED)
		return;
	const bool locked = w.flags & WALL_DOOR_LOCKED;
	const bool player_has_key = w.keys != KEY_NONE && (w.keys & Players[Player_num].flags);
	if (w.keys == KEY_NONE && !locked)
		wall_open_door(hitseg, hitwall);
	else if (ri->companion) {
		const ai_local &ailp = Ai_local_info[objnum_of(robot)];
		if (ailp.mode != AIM_GOTO_PLAYER && Escort_special_goal != ESCORT_GOAL_SCRAM)
			return;
		if (player_has_key)
			wall_open_door(hitseg, hitwall);
	} else if (ri->thief && player_has_key)
		wall_open_door(hitseg, hitwall);
}

bool volatile_or_water(int tmap)
{
	return tmap >= 0 && tmap < MAX_TEXTURES && (TmapInfo[tmap].flags & (TMI_VOLATILE | TMI_WATER));
}

int tmap_flags(int tmap)
{
	return tmap >= 0 && tmap < MAX_TEXTURES ? TmapInfo[tmap].flags : 0;
}

void collide_player_and_wall(object *playerobj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	con_printf(CON_DEBUG, "collide_player_and_wall %d speed %d side %d %d\n", objnum_of(playerobj), hitspeed, hitseg, hitwall);
	if (playerobj->id != Player_num || spectating())
		return;
	const side &sd = Segments[hitseg].sides[hitwall];
	const int tmap = sd.tmap_num;
	if (tmap >= 0 && tmap < MAX_TEXTURES && TmapInfo[tmap].damage > 0)
		return;
	int multiplier = 1;
	const bool force_field = tmap_flags(tmap) & TMI_FORCE_FIELD;
	if (force_field) {
		PALETTE_FLASH_ADD(0, 0, 60);
		vms_vector force;
		force.x = 40 * (d_rand() - 16384);
		force.y = 40 * (d_rand() - 16384);
		force.z = 40 * (d_rand() - 16384);
		phys_apply_rot(playerobj, force);
		sound_at(SOUND_FORCEFIELD_BOUNCE_PLAYER, hitseg, hitpt, F1_0, true);
		multiplier = FORCE_FIELD_DAMAGE_MULTIPLIER;
	} else
		wall_hit_process(hitseg, hitwall, 20, playerobj->id, playerobj);
	if (volatile_or_water(tmap) || volatile_or_water(sd.tmap_num2 & 0x3fff))
		return;
	const fix damage = hitspeed / WALL_DAMAGE_SCALE * multiplier;
	if (damage < BUMP_DAMAGE_THRESHOLD)
		return;
	create_awareness_event(playerobj, AWARENESS_WEAPON_WALL);
	fix volume = (hitspeed - WALL_DAMAGE_SCALE * BUMP_DAMAGE_THRESHOLD) / WALL_LOUDNESS_SCALE;
	if (volume > F1_0)
		volume = F1_0;
	if (volume > 0 && !force_field)
		sound_at(SOUND_PLAYER_HIT_WALL, hitseg, hitpt, volume, true);
	if (!(Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE) &&
	    (Players[Player_num].shields > WALL_DAMAGE_SHIELD_FLOOR || force_field))
		apply_damage_to_player(playerobj, playerobj, damage, 0);
}

void collide_debris_and_wall(object *debris)
{
	con_printf(CON_DEBUG, "collide_debris_and_wall %d\n", objnum_of(debris));
	if (!PlayerCfg.PersistentDebris)
		explode_object(debris, 0);
}

void collide_weapon_and_wall(object *weapon, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	con_printf(CON_DEBUG, "collide_weapon_and_wall %d speed %d side %d %d\n", objnum_of(weapon), hitspeed, hitseg, hitwall);
	weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	// A skarned ship's plasma and phoenix shots fly through walls.
	if (weapon->skarned && (weapon->id == PLASMA_ID || weapon->id == PHOENIX_ID))
		return;
	if (weapon->id == OMEGA_ID && !ok_to_do_omega_damage(weapon))
		return;
	const side &sd = Segments[hitseg].sides[hitwall];
	const int tmap = sd.tmap_num;
	if ((tmap_flags(tmap) & TMI_FORCE_FIELD) && (weapon->type != OBJ_WEAPON || wi->energy_cost)) {
		sound_at(SOUND_FORCEFIELD_BOUNCE_WEAPON, hitseg, hitpt, F1_0, true);
		return;
	}
	const vms_vector &vel = weapon->mtype.phys_info.velocity;
	if (vel.x == 0 && vel.y == 0 && vel.z == 0)
		return;
	const int blew_up = check_effect_blowup(&Segments[hitseg], hitwall, hitpt, weapon, 0, 0);
	int playernum;
	const bool guidebot_shot = fired_by_guidebot(weapon);
	if (guidebot_shot) {
		if (multiplayer())
			return;
		playernum = Player_num;
	} else {
		const object *parent = weapon_parent(weapon);
		playernum = parent && parent->type == OBJ_PLAYER ? parent->id : -1;
	}
	if (blew_up)
		check_trigger(&Segments[hitseg], hitwall, weapon->ctype.laser_info.parent_num, 1);
	if (weapon->id == EARTHSHAKER_ID)
		smega_rock_stuff();
	const int wall_type = wall_hit_process(hitseg, hitwall, weapon->shields, playernum, weapon);
	const int flags = tmap_flags(tmap) | tmap_flags(sd.tmap_num2 & 0x3fff);
	const bool player_or_guidebot = fired_by_player(weapon) || guidebot_shot;
	if (flags & TMI_VOLATILE) {
		digi_link_sound_to_pos(SOUND_VOLATILE_WALL_HIT, hitseg, 0, hitpt, 0, F1_0);
		const int vclip = weapon->id == MEGA_ID ? wi->robot_hit_vclip : VCLIP_VOLATILE_WALL_HIT;
		if (wi->blast_radius < F1_0 * 15)
			object_create_badass_explosion(weapon, hitseg, hitpt, wi->impact_size + F1_0 * 3, vclip,
			                               wi->strength[Difficulty_level] / 4 + F1_0 * 10, wi->blast_radius + F1_0 * 30,
			                               wi->strength[Difficulty_level] / 2 + F1_0 * 5, weapon->ctype.laser_info.parent_num);
		else
			explode_badass_weapon(weapon, hitpt);
		weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	if (flags & TMI_WATER) {
		if (!weapon_is_energy(weapon->id)) {
			digi_link_sound_to_pos(SOUND_MISSILE_HIT_WATER, hitseg, 0, hitpt, 0, F1_0);
			if (wi->blast_radius) {
				digi_link_sound_to_object(SOUND_WEAPON_HIT_BLASTABLE, objnum_of(weapon), 0, F1_0);
				object_create_badass_explosion(weapon, hitseg, hitpt, wi->impact_size / 2, wi->robot_hit_vclip,
				                               wi->strength[Difficulty_level] / 4, wi->blast_radius,
				                               wi->strength[Difficulty_level] / 2, weapon->ctype.laser_info.parent_num);
			} else
				object_create_explosion(weapon->segnum, hitpt, wi->impact_size, wi->wall_hit_vclip);
		} else {
			digi_link_sound_to_pos(SOUND_LASER_HIT_WATER, hitseg, 0, hitpt, 0, F1_0);
			object_create_explosion(weapon->segnum, hitpt, wi->impact_size, VCLIP_WATER_HIT);
		}
		weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	const bool bounces = weapon->mtype.phys_info.flags & PF_BOUNCE;
	if (!bounces) {
		// A player's shot that opened, refused or broke something has its own sound.
		if (wi->wall_hit_sound > -1 && !(weapon->flags & OF_SILENT) &&
		    !(player_or_guidebot && (wall_type != WHP_NOT_SPECIAL || blew_up)))
			digi_link_sound_to_pos(wi->wall_hit_sound, weapon->segnum, 0, weapon->pos, 0, F1_0);
		if (wi->wall_hit_vclip > -1) {
			if (wi->blast_radius)
				explode_badass_weapon(weapon, hitpt);
			else
				object_create_explosion(weapon->segnum, hitpt, wi->impact_size, wi->wall_hit_vclip);
		}
	}
	if (!player_or_guidebot) {
		if (!bounces)
			weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	if (!(weapon->flags & OF_SILENT) && fired_by_local_ship(weapon))
		create_awareness_event(weapon, AWARENESS_WEAPON_WALL);
	if (!bounces && !(weapon->id == FLARE_ID && weapon->mtype.phys_info.flags & PF_STICK))
		weapon->flags |= OF_SHOULD_BE_DEAD;
	if (weapon->id == FLARE_ID && (tmap_flags(tmap) & TMI_FORCE_FIELD))
		weapon->flags |= OF_SHOULD_BE_DEAD;
	if (!(weapon->flags & OF_SILENT)) {
		if (wall_type == WHP_NO_KEY)
			sound_at(SOUND_WEAPON_HIT_DOOR, weapon->segnum, weapon->pos, F1_0, true);
		else if (wall_type == WHP_BLASTABLE && wi->wall_hit_sound > -1)
			digi_link_sound_to_pos(SOUND_WEAPON_HIT_BLASTABLE, weapon->segnum, 0, weapon->pos, 0, F1_0);
	}
}

// Drops.

void drop_mines(object *playerobj, int count, int weapon_id)
{
	int rthresh = 30000;
	while (count % 4 == 1 && d_rand() < rthresh) {
		vms_vector tvec;
		make_random_vector(tvec);
		rthresh /= 2;
		vms_vector pos;
		vm_vec_add(pos, playerobj->pos, tvec);
		const int segnum = find_point_seg(pos, playerobj->segnum);
		if (segnum != -1)
			Laser_create_new(tvec, pos, segnum, objnum_of(playerobj), weapon_id, 0);
	}
}

int drop_egg(object *playerobj, int id, int count)
{
	if (count <= 0)
		return -1;
	return drop_powerup(OBJ_POWERUP, id, count, playerobj->mtype.phys_info.velocity, playerobj->pos, playerobj->segnum);
}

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

int check_collision_delayfunc_exec()
{
	if (Last_collision_sound_time + F1_0 / 3 < GameTime64 || Last_collision_sound_time > GameTime64) {
		Last_collision_sound_time = GameTime64 - d_rand() / 2;
		return 1;
	}
	return 0;
}

void bump_one_object(object *obj0, const vms_vector &hit_dir, fix damage)
{
	vms_vector hit_vec = hit_dir;
	vm_vec_scale(hit_vec, damage);
	phys_apply_force(obj0, hit_vec);
}

void bump_this_object(object *objp, object *other_objp, const vms_vector &force, int damage_flag)
{
	if (objp->movement_type == MT_PHYSICS && (objp->mtype.phys_info.flags & PF_PERSISTENT))
		return;
	if (objp->type == OBJ_PLAYER) {
		vms_vector force2;
		force2.x = force.x / 4;
		force2.y = force.y / 4;
		force2.z = force.z / 4;
		phys_apply_force(objp, force2);
		if (damage_flag && !is_companion(other_objp))
			apply_force_damage(objp, vm_vec_mag_quick(force2), other_objp);
	} else if (objp->type == OBJ_ROBOT || objp->type == OBJ_CLUTTER || objp->type == OBJ_CNTRLCEN) {
		const robot_info *ri = robot_type_of(objp);
		if (ri && ri->boss_flag)
			return;
		phys_apply_force(objp, force);
		vms_vector rot = force;
		vm_vec_scale2(rot, 1, 4 + Difficulty_level);
		phys_apply_rot(objp, rot);
		if (damage_flag)
			apply_force_damage(objp, vm_vec_mag_quick(force), other_objp);
	}
}

void bump_two_objects(object *obj0, object *obj1, int damage_flag)
{
	con_printf(CON_DEBUG, "bump_two_objects %d %d damage %d\n", objnum_of(obj0), objnum_of(obj1), damage_flag);
	object *t = nullptr;
	if (obj0->movement_type != MT_PHYSICS)
		t = obj1;
	else if (obj1->movement_type != MT_PHYSICS)
		t = obj0;
	if (t) {
		// The party that physics does not move stops the other.
		if (t->movement_type == MT_PHYSICS) {
			vms_vector force;
			vm_vec_copy_scale(force, t->mtype.phys_info.velocity, -t->mtype.phys_info.mass);
			phys_apply_force(t, force);
		}
		return;
	}
	vms_vector force;
	vm_vec_sub(force, obj0->mtype.phys_info.velocity, obj1->mtype.phys_info.velocity);
	const fix m0 = obj0->mtype.phys_info.mass, m1 = obj1->mtype.phys_info.mass;
	vm_vec_scale2(force, 2 * fixmul(m0, m1), m0 + m1);
	bump_this_object(obj1, obj0, force, damage_flag);
	force.x = -force.x;
	force.y = -force.y;
	force.z = -force.z;
	bump_this_object(obj0, obj1, force, damage_flag);
}

void apply_force_damage(object *obj, fix force, object *other_obj)
{
	if (obj->flags & (OF_EXPLODING | OF_SHOULD_BE_DEAD))
		return;
	fix damage = fixdiv(force, obj->mtype.phys_info.mass) / 8;
	if (other_obj->type == OBJ_PLAYER && cheats.ramming)
		damage = 0x7fffffff;
	else if (damage < BUMP_DAMAGE_THRESHOLD)
		return;
	con_printf(CON_DEBUG, "apply_force_damage %d %d by %d\n", objnum_of(obj), damage, objnum_of(other_obj));
	switch (obj->type) {
	case OBJ_ROBOT: {
		const robot_info *ri = robot_type_of(obj);
		if (!ri)
			return;
		const fix d = ri->attack_type == 1 ? damage / 4 : damage / 2;
		const int killer = other_obj->type == OBJ_WEAPON ? other_obj->ctype.laser_info.parent_num : objnum_of(other_obj);
		if (apply_damage_to_robot(obj, d, killer) && ConsoleObject &&
		    other_obj->ctype.laser_info.parent_signature == ConsoleObject->signature)
			add_points_to_score(ri->score_value);
		break;
	}
	case OBJ_PLAYER: {
		const robot_info *ri = other_obj->type == OBJ_ROBOT ? robot_type_of(other_obj) : nullptr;
		if (ri && ri->attack_type)
			damage = fixmul(damage, FrameTime * 2);
		if (Difficulty_level == 0)
			damage /= 2;
		apply_damage_to_player(obj, other_obj, damage, 0);
		break;
	}
	case OBJ_CLUTTER:
		apply_damage_to_clutter(obj, damage);
		break;
	case OBJ_CNTRLCEN:
		apply_damage_to_controlcen(obj, damage, objnum_of(other_obj));
		break;
	default:
		break;
	}
}

void apply_damage_to_player(object *playerobj, object *killer, fix damage, int possibly_friendly)
{
	if (Player_is_dead)
		return;
	if (local_ship(playerobj) && spectating())
		return;
	if ((Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE) && !console_kill)
		return;
	if (possibly_friendly && multi_maybe_disable_friendly_fire(killer))
		return;
	if (Endlevel_sequence)
		return;
	if (!local_ship(playerobj))
		return;
	con_printf(CON_DEBUG, "apply_damage_to_player %d %d by %d\n", objnum_of(playerobj), damage, killer ? objnum_of(killer) : -1);
	if (!playerobj->skarned)
		PALETTE_FLASH_ADD(f2i(damage) * 4, -f2i(damage / 2), -f2i(damage / 2));
	player &plr = Players[Player_num];
	plr.shields -= damage;
	if (plr.shields < 0) {
		plr.killer_object = static_cast<int16_t>(killer ? objnum_of(killer) : -1);
		to_game::change_camera_state(3);
		playerobj->flags |= OF_SHOULD_BE_DEAD;
		if (Buddy_objnum != -1 && killer && is_companion(killer))
			Buddy_sorry_time = GameTime64;
	}
	playerobj->shields = plr.shields;
}

void do_final_boss_hacks()
{
	con_printf(CON_DEBUG, "do_final_boss_hacks\n");
	player &plr = Players[Player_num];
	Player_is_dead = 0;
	if (plr.shields <= 0) {
		plr.shields = 1;
		if (ConsoleObject)
			ConsoleObject->shields = 1;
	}
	if (!(plr.flags & PLAYER_FLAGS_INVULNERABLE)) {
		plr.flags |= PLAYER_FLAGS_INVULNERABLE;
		plr.invulnerable_start_time = GameTime64;
	}
	if (!multiplayer())
		buddy_message("Nice job, %s!", plr.callsign);
	Final_boss_is_dead = 1;
}

void do_final_boss_frame()
{
	if (!Final_boss_is_dead || !Control_center_destroyed)
		return;
	if (Final_boss_countdown_time == 0)
		Final_boss_countdown_time = F1_0 * 2;
	Final_boss_countdown_time -= FrameTime;
	if (Final_boss_countdown_time > 0)
		return;
	to_game::start_endlevel_sequence();
}

int apply_damage_to_robot(object *robot, fix damage, int killer_objnum)
{
	if (robot->flags & OF_EXPLODING)
		return 0;
	if (robot->shields < 0)
		return 0;
	const robot_info *ri = robot_type_of(robot);
	if (!ri)
		return 0;
	con_printf(CON_DEBUG, "apply_damage_to_robot %d %d by %d\n", objnum_of(robot), damage, killer_objnum);
	if (ri->boss_flag)
		Boss_hit_time = GameTime64;
	// The guide-bot cannot be killed on the last level of the built-in mission.
	if (ri->companion && builtin_last_level())
		return 0;
	robot->shields -= damage;
	if (ri->boss_flag && builtin_last_level() && robot->shields < 0) {
		if (multiplayer()) {
			bool all_alive = true;
			for (int i = 0; i < N_players; ++i)
				if (Players[i].connection_state == CONNECT_PLAYING && Players[i].shields < 0)
					all_alive = false;
			if (!all_alive)
				robot->shields = 1;
			else {
				multi_send_finish_game();
				do_final_boss_hacks();
			}
		} else if (Player_is_dead || Players[Player_num].shields < 0)
			robot->shields = 1;
		else
			do_final_boss_hacks();
	}
	if (robot->shields >= 0)
		return 0;
	if (multiplayer()) {
		uint8_t saved[MAX_STOLEN_ITEMS];
		if (ri->thief)
			std::memcpy(saved, Stolen_items, sizeof saved);
		if (!multi_explode_robot_sub(objnum_of(robot)))
			return 0;
		if (ri->thief)
			std::memcpy(Stolen_items, saved, sizeof saved);
		multi_send_robot_explode(objnum_of(robot), killer_objnum, ri->thief);
		if (ri->thief)
			std::memset(Stolen_items, 255, sizeof Stolen_items);
		return 1;
	}
	++Players[Player_num].level_kills;
	++Players[Player_num].total_kills;
	if (ri->boss_flag)
		start_boss_death_sequence(robot);
	else if (ri->death_roll)
		start_robot_death_sequence(robot);
	else {
		if (robot->id == SPECIAL_REACTOR_ROBOT)
			special_reactor_stuff();
		explode_object(robot, ri->kamikaze ? 1 : F1_0 / 4);
	}
	return 1;
}

void apply_damage_to_controlcen(object *controlcen, fix damage, int who)
{
	if (who < 0 || who > Highest_object_index || Objects[who].type != OBJ_PLAYER)
		return;
	const bool by_local = ConsoleObject && who == objnum_of(ConsoleObject);
	if (multiplayer() && !(Game_mode & GAME_MODE_COOP)) {
		const player &plr = Players[Player_num];
		const fix64 on_level = static_cast<fix64>(plr.level_hours) * 3600 * F1_0 + plr.level_time;
		const fix64 invul = static_cast<fix64>(Netgame.control_invul_time) * F1_0;
		if (on_level < invul) {
			if (by_local) {
				const int secs = static_cast<int>((invul - on_level) >> 16);
				const char *text = Text_string[TXT_REACTOR_INVULNERABLE] ? Text_string[TXT_REACTOR_INVULNERABLE] : "";
				HUD_init_message(HUD_MSG_GENERAL, "%s %d:%02d.", text, secs / 60, secs % 60);
			}
			return;
		}
	}
	con_printf(CON_DEBUG, "apply_damage_to_controlcen %d %d by %d\n", objnum_of(controlcen), damage, who);
	if (by_local) {
		Control_center_been_hit = 1;
		ai_do_cloak_stuff();
	}
	if (controlcen->shields >= 0)
		controlcen->shields -= damage;
	if (controlcen->shields < 0 && !(controlcen->flags & (OF_EXPLODING | OF_DESTROYED))) {
		do_controlcen_destroyed_stuff(controlcen);
		to_game::reactor_escape_sequence_speed();
		if (multiplayer()) {
			if (by_local)
				add_points_to_score(CONTROL_CEN_SCORE);
			multi_send_destroy_controlcen(objnum_of(controlcen), Objects[who].id);
		} else
			add_points_to_score(CONTROL_CEN_SCORE);
		digi_link_sound_to_pos(SOUND_CONTROL_CENTER_DESTROYED, controlcen->segnum, 0, controlcen->pos, 0, F1_0);
		explode_object(controlcen, 0);
	}
}

void net_destroy_controlcen(object *controlcen)
{
	if (Control_center_destroyed)
		return;
	do_controlcen_destroyed_stuff(controlcen);
	if (controlcen && !(controlcen->flags & (OF_EXPLODING | OF_DESTROYED))) {
		digi_link_sound_to_pos(SOUND_CONTROL_CENTER_DESTROYED, controlcen->segnum, 0, controlcen->pos, 0, F1_0);
		explode_object(controlcen, 0);
	}
}

int apply_damage_to_clutter(object *clutter, fix damage)
{
	if (clutter->flags & OF_EXPLODING)
		return 0;
	if (clutter->shields < 0)
		return 0;
	clutter->shields -= damage;
	if (clutter->shields < 0) {
		explode_object(clutter, 0);
		return 1;
	}
	return 0;
}

void collide_player_and_nasty_robot(object *playerobj, object *robot, const vms_vector &collision_point)
{
	con_printf(CON_DEBUG, "collide_player_and_nasty_robot %d %d\n", objnum_of(playerobj), objnum_of(robot));
	const robot_info *ri = robot_type_of(robot);
	if (ri)
		digi_link_sound_to_pos(ri->claw_sound, playerobj->segnum, 0, collision_point, 0, F1_0);
	object_create_explosion(playerobj->segnum, collision_point, F1_0 * 5, VCLIP_PLAYER_HIT);
	bump_two_objects(playerobj, robot, 0);
	apply_damage_to_player(playerobj, robot, F1_0 * (Difficulty_level + 1), 0);
}

void collide_player_and_materialization_center(object *objp)
{
	con_printf(CON_DEBUG, "collide_player_and_materialization_center %d\n", objnum_of(objp));
	digi_link_sound_to_pos(SOUND_PLAYER_GOT_HIT, objp->segnum, 0, objp->pos, 0, F1_0);
	object_create_explosion(objp->segnum, objp->pos, F1_0 * 5, VCLIP_PLAYER_HIT);
	if (objp->id != Player_num || spectating())
		return;
	vms_vector exit_dir, rand_vec;
	matcen_exit_direction(objp, exit_dir);
	make_random_vector(rand_vec);
	rand_vec.x /= 4;
	rand_vec.y /= 4;
	rand_vec.z /= 4;
	vm_vec_add2(exit_dir, rand_vec);
	vm_vec_normalize_quick(exit_dir);
	bump_one_object(objp, exit_dir, F1_0 * 64);
	apply_damage_to_player(objp, objp, F1_0 * 4, 0);
}

void collide_robot_and_materialization_center(object *objp)
{
	con_printf(CON_DEBUG, "collide_robot_and_materialization_center %d\n", objnum_of(objp));
	digi_link_sound_to_pos(SOUND_ROBOT_HIT, objp->segnum, 0, objp->pos, 0, F1_0);
	const robot_info *ri = robot_type_of(objp);
	if (ri && ri->exp1_vclip_num > -1)
		object_create_explosion(objp->segnum, objp->pos, (objp->size / 2 * 3) / 4, ri->exp1_vclip_num);
	vms_vector exit_dir;
	matcen_exit_direction(objp, exit_dir);
	vm_vec_normalize_quick(exit_dir);
	bump_one_object(objp, exit_dir, F1_0 * 8);
	apply_damage_to_robot(objp, F1_0, -1);
}

void collide_player_and_powerup(object *playerobj, object *powerup, const vms_vector &)
{
	con_printf(CON_DEBUG, "collide_player_and_powerup %d %d\n", objnum_of(playerobj), objnum_of(powerup));
	if (!Endlevel_sequence && !Player_is_dead && playerobj->id == Player_num && !spectating()) {
		if (do_powerup(powerup)) {
			powerup->flags |= OF_SHOULD_BE_DEAD;
			if (multiplayer())
				multi_send_remobj(objnum_of(powerup));
		}
	} else if ((Game_mode & GAME_MODE_COOP) && playerobj->id != Player_num && playerobj->id < MAX_PLAYERS) {
		switch (powerup->id) {
		case POW_KEY_BLUE:
			Players[playerobj->id].flags |= PLAYER_FLAGS_BLUE_KEY;
			break;
		case POW_KEY_RED:
			Players[playerobj->id].flags |= PLAYER_FLAGS_RED_KEY;
			break;
		case POW_KEY_GOLD:
			Players[playerobj->id].flags |= PLAYER_FLAGS_GOLD_KEY;
			break;
		default:
			break;
		}
	}
}

void maybe_kill_weapon(object *weapon)
{
	if (weapon->id == PROXIMITY_ID || weapon->id == SMART_MINE_ID || weapon->id == PMINE_ID) {
		weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi || !wi->persistent)
		weapon->flags |= OF_SHOULD_BE_DEAD;
}

int maybe_detonate_weapon(object *weapon1, object *weapon2, const vms_vector &collision_point)
{
	const weapon_info *wi = weapon_type_of(weapon1);
	if (!wi || !wi->blast_radius)
		return 0;
	const fix dist = vm_vec_dist_quick(weapon1->pos, weapon2->pos);
	if (dist < WEAPON_DETONATE_DISTANCE) {
		maybe_kill_weapon(weapon1);
		if (weapon1->flags & OF_SHOULD_BE_DEAD) {
			explode_badass_weapon(weapon1, collision_point);
			digi_link_sound_to_pos(wi->robot_hit_sound, weapon1->segnum, 0, collision_point, 0, F1_0);
		}
	} else {
		weapon1->lifeleft = dist / 64 < F1_0 ? dist / 64 : F1_0;
	}
	return 1;
}

void collide_two_objects(object *a, object *b, const vms_vector &collision_point)
{
	for (const pair_entry &p : Pair_handlers) {
		if (a->type == p.first && b->type == p.second) {
			p.handler(a, b, collision_point);
			return;
		}
		if (a->type == p.second && b->type == p.first) {
			p.handler(b, a, collision_point);
			return;
		}
	}
}

void collide_object_with_wall(object *obj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	con_printf(CON_DEBUG, "collide_object_with_wall %d speed %d side %d %d\n", objnum_of(obj), hitspeed, hitseg, hitwall);
	switch (obj->type) {
	case OBJ_NONE:
		Error("An object of type NONE hit a wall!\n");
	case OBJ_PLAYER:
	case OBJ_SPECTATOR:
		collide_player_and_wall(obj, hitspeed, hitseg, hitwall, hitpt);
		break;
	case OBJ_WEAPON:
		collide_weapon_and_wall(obj, hitspeed, hitseg, hitwall, hitpt);
		break;
	case OBJ_DEBRIS:
		collide_debris_and_wall(obj);
		break;
	case OBJ_FIREBALL:
	case OBJ_HOSTAGE:
	case OBJ_POWERUP:
	case OBJ_GHOST:
		break;
	case OBJ_ROBOT:
		collide_robot_and_wall(obj, hitspeed, hitseg, hitwall);
		break;
	case OBJ_CAMERA:
		collide_camera_and_wall(obj);
		break;
	default:
		Error("Unhandled object type hit wall in collide.c\n");
	}
}

void scrape_player_on_wall(object *obj, int hitseg, int hitside, const vms_vector &hitpt)
{
	if (obj->type != OBJ_PLAYER || obj->id != Player_num)
		return;
	const int type = check_volatile_wall(obj, hitseg, hitside, hitpt);
	if (type != 0) {
		if (GameTime64 > Last_volatile_scrape_sound_time + F1_0 / 4 || GameTime64 < Last_volatile_scrape_sound_time) {
			const int sound = type == 1 ? SOUND_LAVAFALL_HISS : SOUND_SHIP_IN_WATER;
			Last_volatile_scrape_sound_time = GameTime64;
			sound_at(sound, hitseg, hitpt, F1_0, true);
		}
		vms_vector hit_dir = Segments[hitseg].sides[hitside].normals[0], rand_vec;
		make_random_vector(rand_vec);
		vm_vec_scale_add2(hit_dir, rand_vec, F1_0 / 8);
		vm_vec_normalize_quick(hit_dir);
		bump_one_object(obj, hit_dir, F1_0 * 8);
	}
	hovrel_check_for_grounded(obj, hitseg, hitside);
	do_wall_damage();
}

int check_volatile_wall(object *obj, int segnum, int sidenum, const vms_vector &)
{
	const int tmap = Segments[segnum].sides[sidenum].tmap_num;
	if (tmap < 0 || tmap >= MAX_TEXTURES)
		return 0;
	const fix d = TmapInfo[tmap].damage;
	const int water = TmapInfo[tmap].flags & TMI_WATER;
	if (d <= 0 && !water)
		return 0;
	if (obj->id == Player_num) {
		if (d > 0) {
			fix damage = fixmul(d, FrameTime);
			if (Difficulty_level == 0)
				damage /= 2;
			if (!(Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE))
				apply_damage_to_player(obj, obj, damage, 0);
			PALETTE_FLASH_ADD(f2i(damage * 4), 0, 0);
		}
		obj->mtype.phys_info.rotvel.x = (d_rand() - 16384) / 2;
		obj->mtype.phys_info.rotvel.z = (d_rand() - 16384) / 2;
	}
	return d > 0 ? 1 : 2;
}

int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote)
{
	const int segnum = static_cast<int>(seg - Segments);
	con_printf(CON_DEBUG, "check_effect_blowup %d %d by %d force %d remote %d\n", segnum, side,
	           blower ? objnum_of(blower) : -1, force_blowup_flag, remote);
	// Only a player's or the guide-bot's shot breaks a monitor on a wall with a trigger.
	const bool by_player = blower && blower->type == OBJ_WEAPON && (fired_by_player(blower) || fired_by_guidebot(blower));
	const int wall_num = seg->sides[side].wall_num;
	if (!by_player && wall_num >= 0 && wall_num < MAX_WALLS && Walls[wall_num].trigger != -1)
		return 0;
	// The rotation lies in the top bits: read them unsigned.
	const int tm = static_cast<uint16_t>(seg->sides[side].tmap_num2);
	const int overlay = tm & 0x3fff;
	if (overlay == 0 || overlay >= MAX_TEXTURES)
		return 0;
	const int ec = TmapInfo[overlay].eclip_num;
	const bool has_clip = ec >= 0 && ec < MAX_EFFECTS;
	if (has_clip) {
		if (Effects[ec].destroyed_bitmap == -1 || (Effects[ec].flags & 2))
			return 0;
	} else if (TmapInfo[overlay].destroyed == -1)
		return 0;
	if (!force_blowup_flag) {
		fix u, v;
		find_hitpoint_uv(&u, &v, nullptr, pnt, segnum, side, 0);
		const int index = Textures[overlay].index < MAX_BITMAP_FILES ? Textures[overlay].index : 0;
		piggy_bitmap_page_in({static_cast<uint16_t>(index)});
		grs_bitmap *bm = &GameBitmaps[index];
		if (bm->bm_flags & BM_FLAG_RLE)
			bm = rle_expand_texture(bm);
		if (!bm || bm->bm_w <= 0 || bm->bm_h <= 0 || !bm->bm_data)
			return 0;
		const uint32_t w = static_cast<uint32_t>(bm->bm_w), h = static_cast<uint32_t>(bm->bm_h);
		const uint32_t x = static_cast<uint32_t>((static_cast<int64_t>(u) * bm->bm_w) >> 16) % w;
		const uint32_t y = static_cast<uint32_t>((static_cast<int64_t>(v) * bm->bm_h) >> 16) % h;
		uint32_t tx, ty;
		switch (tm >> 14) {
		case 1:
			tx = w - y - 1;
			ty = x;
			break;
		case 2:
			tx = w - x - 1;
			ty = h - y - 1;
			break;
		case 3:
			tx = y;
			ty = h - x - 1;
			break;
		default:
			tx = x;
			ty = y;
			break;
		}
		// The turned texel may fall outside a texture that is not square.
		if (tx >= w || ty >= h || bm->bm_data[ty * static_cast<uint32_t>(bm->bm_rowsize) + tx] == 255)
			return 0;
	}
	if (multiplayer() && Netgame.AlwaysLighting && !has_clip)
		return 0;
	subtract_light(segnum, side);
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_effect_blowup(segnum, side, pnt);
	const int rotation = tm & 0xc000;
	int new_overlay;
	if (has_clip) {
		const eclip &e = Effects[ec];
		if (e.destroyed_vclip >= 0 && e.destroyed_vclip < VCLIP_MAXNUM)
			object_create_explosion(segnum, pnt, e.destroyed_size, e.destroyed_vclip);
		if (e.sound_num > -1 && e.destroyed_vclip >= 0 && e.destroyed_vclip < VCLIP_MAXNUM)
			digi_link_sound_to_pos(Vclip[e.destroyed_vclip].sound_num, segnum, 0, pnt, 0, F1_0);
		if (e.sound_num > -1)
			digi_kill_sound_linked_to_segment(segnum, side, e.sound_num);
		new_overlay = e.destroyed_bitmap;
		const int dec = e.destroyed_eclip;
		if (dec >= 0 && dec < MAX_EFFECTS && Effects[dec].segnum == -1) {
			eclip &d = Effects[dec];
			d.time_left = d.vc.frame_time;
			d.frame_count = 0;
			d.segnum = segnum;
			d.sidenum = side;
			d.flags |= 2;  // one-shot
			d.destroyed_bitmap = e.destroyed_bitmap;
			new_overlay = d.wall_texture;
		}
	} else {
		object_create_explosion(segnum, pnt, F1_0 * 20, VCLIP_LIGHT_BLOWNUP);
		new_overlay = TmapInfo[overlay].destroyed;
		digi_link_sound_to_pos(SOUND_LIGHT_BLOWNUP, segnum, 0, pnt, 0, F1_0);
	}
	seg->sides[side].tmap_num2 = static_cast<int16_t>((new_overlay & 0x3fff) | rotation);
	return 1;
}

void drop_player_eggs(object *playerobj)
{
	if (playerobj->type != OBJ_PLAYER && playerobj->type != OBJ_GHOST && playerobj->type != OBJ_SPECTATOR)
		return;
	con_printf(CON_DEBUG, "drop_player_eggs %d\n", objnum_of(playerobj));
	const int pnum = playerobj->id;
	if (pnum >= MAX_PLAYER_SLOTS)
		return;
	player &plr = Players[pnum];
	if (multiplayer())
		d_srand(5483);
	drop_mines(playerobj, plr.secondary_ammo[SMART_MINE_INDEX], SMART_MINE_ID);
	if (multiplayer() && !(Game_mode & GAME_MODE_HOARD))
		drop_mines(playerobj, plr.secondary_ammo[PROXIMITY_INDEX], PROXIMITY_ID);
	if (plr.laser_level > 3)
		drop_egg(playerobj, POW_SUPER_LASER, plr.laser_level - 3);
	else
		drop_egg(playerobj, POW_LASER, plr.laser_level);
	static const struct {
		uint32_t flag;
		int powerup;
	} flag_drops[] = {{PLAYER_FLAGS_QUAD_LASERS, POW_QUAD_FIRE}, {PLAYER_FLAGS_CLOAKED, POW_CLOAK},
	                  {PLAYER_FLAGS_AFTERBURNER, POW_AFTERBURNER}, {PLAYER_FLAGS_AMMO_RACK, POW_AMMO_RACK},
	                  {PLAYER_FLAGS_CONVERTER, POW_CONVERTER}, {PLAYER_FLAGS_HEADLIGHT, POW_HEADLIGHT}};
	for (const auto &d : flag_drops)
		if (plr.flags & d.flag)
			drop_egg(playerobj, d.powerup, 1);
	if ((Game_mode & GAME_MODE_CAPTURE_FLAG) && (plr.flags & PLAYER_FLAGS_FLAG))
		drop_egg(playerobj, get_team(pnum) == 1 ? POW_FLAG_BLUE : POW_FLAG_RED, 1);
	if ((Game_mode & GAME_MODE_HOARD) && plr.secondary_ammo[PROXIMITY_INDEX]) {
		const int orbs = plr.secondary_ammo[PROXIMITY_INDEX] < 12 ? plr.secondary_ammo[PROXIMITY_INDEX] : 12;
		drop_egg(playerobj, POW_HOARD_ORB, orbs);
	}
	// Vulcan rounds go with the vulcan and gauss cannons, shared when the ship has both.
	int vulcan_ammo = plr.primary_ammo[VULCAN_INDEX];
	if ((plr.primary_weapons & (1 << VULCAN_INDEX)) && (plr.primary_weapons & (1 << GAUSS_INDEX)))
		vulcan_ammo /= 2;
	if (vulcan_ammo < VULCAN_AMMO_AMOUNT)
		vulcan_ammo = VULCAN_AMMO_AMOUNT;
	const int kept_ammo = plr.primary_ammo[VULCAN_INDEX];
	plr.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(vulcan_ammo);
	for (int w : {VULCAN_INDEX, GAUSS_INDEX, SPREADFIRE_INDEX, PLASMA_INDEX, FUSION_INDEX, HELIX_INDEX, PHOENIX_INDEX, OMEGA_INDEX})
		maybe_drop_primary_weapon_egg(playerobj, w);
	plr.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(kept_ammo);
	if (!(Game_mode & GAME_MODE_HOARD))
		maybe_drop_secondary_weapon_egg(playerobj, PROXIMITY_INDEX, plr.secondary_ammo[PROXIMITY_INDEX] / 4);
	maybe_drop_secondary_weapon_egg(playerobj, SMART_INDEX, plr.secondary_ammo[SMART_INDEX]);
	maybe_drop_secondary_weapon_egg(playerobj, MEGA_INDEX, plr.secondary_ammo[MEGA_INDEX]);
	maybe_drop_secondary_weapon_egg(playerobj, SMART_MINE_INDEX, plr.secondary_ammo[SMART_MINE_INDEX] / 4);
	maybe_drop_secondary_weapon_egg(playerobj, SMISSILE5_INDEX, plr.secondary_ammo[SMISSILE5_INDEX]);
	drop_missile_1_or_4(playerobj, HOMING_INDEX);
	drop_missile_1_or_4(playerobj, GUIDED_INDEX);
	if (!(pnum == Player_num && spectating()))
		drop_missile_1_or_4(playerobj, CONCUSSION_INDEX);
	drop_missile_1_or_4(playerobj, SMISSILE1_INDEX);
	drop_missile_1_or_4(playerobj, SMISSILE4_INDEX);
	if (!(plr.primary_weapons & (1 << VULCAN_INDEX))) {
		int amount = plr.primary_ammo[VULCAN_INDEX];
		if (amount > 200)
			amount = 200;
		drop_egg(playerobj, POW_VULCAN_AMMO, (amount + VULCAN_AMMO_AMOUNT - 1) / VULCAN_AMMO_AMOUNT);
	}
	if (multiplayer() && !(pnum == Player_num && spectating())) {
		drop_egg(playerobj, POW_SHIELD_BOOST, 1);
		drop_egg(playerobj, POW_ENERGY, 1);
	}
}

void maybe_drop_primary_weapon_egg(object *playerobj, int weapon_index)
{
	if (weapon_index < 0 || weapon_index >= MAX_PRIMARY_WEAPONS || playerobj->id >= MAX_PLAYER_SLOTS)
		return;
	player &plr = Players[playerobj->id];
	if (!(plr.primary_weapons & (1 << weapon_index)))
		return;
	const int objnum = drop_egg(playerobj, Primary_weapon_to_powerup[weapon_index], 1);
	if (objnum < 0)
		return;
	object &egg = Objects[objnum];
	if (weapon_index == VULCAN_INDEX || weapon_index == GAUSS_INDEX)
		egg.ctype.powerup_info.count = plr.primary_ammo[VULCAN_INDEX];
	if (weapon_index == OMEGA_INDEX)
		egg.ctype.powerup_info.count = playerobj->id == Player_num ? Omega_charge : F1_0;
}

void maybe_drop_secondary_weapon_egg(object *playerobj, int weapon_index, int count)
{
	if (weapon_index < 0 || weapon_index >= MAX_SECONDARY_WEAPONS || playerobj->id >= MAX_PLAYER_SLOTS)
		return;
	if (!(Players[playerobj->id].secondary_weapons & (1 << weapon_index)))
		return;
	drop_egg(playerobj, Secondary_weapon_to_powerup[weapon_index], count < 3 ? count : 3);
}

void drop_missile_1_or_4(object *playerobj, int missile_index)
{
	if (missile_index < 0 || missile_index >= MAX_SECONDARY_WEAPONS || playerobj->id >= MAX_PLAYER_SLOTS)
		return;
	int num_missiles = Players[playerobj->id].secondary_ammo[missile_index];
	const int powerup_id = Secondary_weapon_to_powerup[missile_index];
	if (num_missiles > 10)
		num_missiles = 10;
	drop_egg(playerobj, powerup_id + 1, num_missiles / 4);
	drop_egg(playerobj, powerup_id, num_missiles % 4);
}

