/*
 * Decides what follows when objects touch each other or a wall, and takes the damage off ships,
 * robots, clutter and the reactor. The collide functions turn a contact into sounds, explosions,
 * awareness and an amount of damage, then pass that to the apply_damage functions, which own the
 * step from no shields to death. Weapons end through maybe_kill_weapon or a death flag, and
 * persistent ones remember their victims in hitobj_list. drop_player_eggs turns a ship's stores
 * into powerups. collide_install_hooks connects the handlers to collide_hooks, so it has to run
 * before contacts are dispatched.
 */
#include "combat/damage.h"

#include <cstring>

#include "combat/ai.h"
#include "combat/aisupport.h"
#include "combat/boss.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/hostage.h"
#include "combat/laser.h"
#include "combat/powerup.h"
#include "combat/score.h"
#include "combat/thief.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "data/text.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "util/console.h"
#include "util/hudmsg.h"
#include "world/ai_local.h"
#include "world/cheat_flags.h"
#include "world/collide.h"
#include "world/door.h"
#include "world/game_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/physics.h"
#include "world/player_config.h"
#include "world/segment.h"
#include "world/switch.h"
#include "world/wall.h"

int Final_boss_is_dead = 0;
// 0 means the wait has not begun; do_final_boss_frame then loads 2 seconds.
fix Final_boss_countdown_time = 0;
fix64 Boss_hit_time = 0;

namespace {

// The guide-bot's hints about a boss's spot: when the last was given and how many are left.
fix64 Last_time_buddy_gave_hint = 0;
int Buddy_gave_hint_count = 5;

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
constexpr int SOUND_PLAYER_HIT_WALL = 70;
constexpr int SOUND_PLAYER_GOT_HIT = 71;
constexpr int SOUND_LASER_HIT_WATER = 232;
constexpr int SOUND_MISSILE_HIT_WATER = 233;

// Clips.
constexpr int VCLIP_PLAYER_HIT = 1;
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

weapon_info *weapon_type_of(const object *obj)
{
	return obj->id < MAX_WEAPON_TYPES ? &Weapon_info[obj->id] : nullptr;
}

// An id outside the table counts as matter, which decides how bosses and water react to it.
bool weapon_is_energy(int id)
{
	return id >= 0 && id < WEAPON_TYPES_KNOWN && Weapon_is_energy[id];
}

bool builtin_last_level()
{
	return Current_mission && Current_mission->builtin_hogsize != 0 && Current_level_num == Current_mission->last_level;
}

bool fired_by_local_ship(const object *weapon)
{
	// The signature is compared rather than the object number, since a slot can be reused by
	// another object while the shot still flies.
	return ConsoleObject && weapon->ctype.laser_info.parent_signature == ConsoleObject->signature;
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
	// Recorded even when mark is false, so such a call still changes the weapon.
	weapon->ctype.laser_info.last_hitobj = static_cast<int16_t>(n);
	return false;
}

// The explosion attached to an object that was hit.
void explosion_on(object *target, const vms_vector &pos, fix size, int vclip)
{
	// A hit point outside the mine has no segment and shows no explosion. Attaching it to the
	// target makes the explosion move with it.
	const int segnum = find_point_seg(pos, target->segnum);
	if (segnum < 0)
		return;
	const int e = object_create_explosion(segnum, pos, size, vclip);
	if (e >= 0)
		obj_attach(target, &Objects[e]);
}

// Clutter: 1 when destroyed.
int apply_damage_to_clutter(object *clutter, fix damage)
{
	// Clutter that is exploding or already below 0 takes nothing more, so explode_object runs once
	// and the result is 1 only for the destroying hit.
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

// The damage of a bump of that force from the other object.
void apply_force_damage(object *obj, fix force, object *other_obj)
{
	if (obj->flags & (OF_EXPLODING | OF_SHOULD_BE_DEAD))
		return;
	// Damage is the force over the mass, divided by 8: a force of 32 on a mass of 4 gives 1.0.
	// Results under a third are ignored, so gentle touches cost nothing. The ramming cheat
	// replaces the amount with the largest fix, which also skips that threshold.
	fix damage = fixdiv(force, obj->mtype.phys_info.mass) / 8;
	if (other_obj->type == OBJ_PLAYER && cheats.ramming)
		damage = 0x7fffffff;
	else if (damage < BUMP_DAMAGE_THRESHOLD)
		return;
	call_trace("apply_force_damage %d %d by %d\n", objnum_of(obj), damage, objnum_of(other_obj));
	switch (obj->type) {
	case OBJ_ROBOT: {
		const robot_info *ri = robot_type_of(obj);
		if (!ri)
			return;
		// Robots take half of the bump, those with attack type 1 a quarter. When a weapon did the
		// bumping, its parent is named as the killer.
		const fix d = ri->attack_type == 1 ? damage / 4 : damage / 2;
		const int killer = other_obj->type == OBJ_WEAPON ? other_obj->ctype.laser_info.parent_num : objnum_of(other_obj);
		if (apply_damage_to_robot(obj, d, killer) && ConsoleObject &&
		    other_obj->ctype.laser_info.parent_signature == ConsoleObject->signature)
			add_points_to_score(ri->score_value);
		break;
	}
	case OBJ_PLAYER: {
		// A robot with an attack type can stay pressed against the ship and bump it frame after
		// frame, so its damage is scaled by twice the frame time: at 1/64 s a frame, one bump
		// counts for 1/32.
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

// A weapon with a blast radius hit by another: it goes off near it, or its life shortens. 0 for a
// weapon without a blast radius.
int maybe_detonate_weapon(object *weapon1, object *weapon2, const vms_vector &collision_point)
{
	const weapon_info *wi = weapon_type_of(weapon1);
	if (!wi || !wi->blast_radius)
		return 0;
	const fix dist = vm_vec_dist_quick(weapon1->pos, weapon2->pos);
	// Within 5 units the weapon goes off now. Farther away its life is set to the distance over
	// 64, at most 1 second: 32 units leave half a second.
	if (dist < WEAPON_DETONATE_DISTANCE) {
		maybe_kill_weapon(weapon1);
		// maybe_kill_weapon spares persistent weapons, so the flag tells whether this one really
		// ends and may explode.
		if (weapon1->flags & OF_SHOULD_BE_DEAD) {
			explode_badass_weapon(weapon1, collision_point);
			digi_link_sound_to_pos(wi->robot_hit_sound, weapon1->segnum, 0, collision_point, 0, F1_0);
		}
	} else {
		weapon1->lifeleft = dist / 64 < F1_0 ? dist / 64 : F1_0;
	}
	return 1;
}

// Handlers by type pair.

void collide_robot_and_player(object *robot, object *playerobj, const vms_vector &collision_point)
{
	call_trace("collide_robot_and_player %d %d\n", objnum_of(robot), objnum_of(playerobj));
	if (robot->flags & OF_EXPLODING)
		return;
	// Another player's ship is handled on that player's machine; here the robot's control is only
	// requested for that player.
	if (!local_ship(playerobj)) {
		multi_robot_request_change(robot, playerobj->id);
		return;
	}
	robot_info *ri = robot_type_of(robot);
	if (!ri || ri->companion)
		return;
	// One more than its shields brings the robot to -1, below the limit at which
	// apply_damage_to_robot starts its death.
	if (ri->kamikaze) {
		apply_damage_to_robot(robot, robot->shields + F1_0, objnum_of(playerobj));
		if (playerobj == ConsoleObject)
			add_points_to_score(ri->score_value);
	}
	bool steal_attempt = false;
	if (ri->thief) {
		// Shared by all thieves. In attack mode a contact tries a theft; in other modes contacts
		// within 2 s of the last are dropped, so a thief fleeing along the hull does not keep
		// hitting. A stored time ahead of the clock does not count as recent.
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
	// Sound and explosion wait on this check, while the attack above and the bump below happen on
	// each contact that gets here.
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
	call_trace("collide_hostage_and_player %d %d\n", objnum_of(hostage), objnum_of(playerobj));
	if (playerobj != ConsoleObject)
		return;
	// The escort goal is checked while the hostage is still a live object, before it is flagged
	// for removal and the other machines are told.
	detect_escort_goal_accomplished(objnum_of(hostage));
	add_points_to_score(HOSTAGE_SCORE);
	hostage_rescue(hostage->id);
	hostage->flags |= OF_SHOULD_BE_DEAD;
	if (multiplayer())
		multi_send_remobj(objnum_of(hostage));
}

void collide_player_and_weapon(object *playerobj, object *weapon, const vms_vector &collision_point)
{
	call_trace("collide_player_and_weapon %d %d\n", objnum_of(playerobj), objnum_of(weapon));
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	// These mines are only pushed by a touching ship, by its speed times the frame time over the
	// mine's mass. The contact itself neither sets them off nor hurts the ship.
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
	// Done by hand instead of through persistent_already_hit because plasma must stay unmarked; a
	// marked weapon would do nothing on its next frame inside the ship.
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
	// A weapon with a blast radius hurts through its explosion. The direct damage below is for the
	// others, or the ship would pay twice.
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
	call_trace("collide_player_and_controlcen %d %d\n", objnum_of(playerobj), objnum_of(controlcen));
	if (local_ship(playerobj)) {
		// This wakes the reactor as a shot would: do_controlcen_frame stops looking for the player
		// and starts to fire.
		Control_center_been_hit = 1;
		ai_do_cloak_stuff();
	}
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, controlcen->segnum, 0, collision_point, 0, F1_0);
	bump_two_objects(playerobj, controlcen, 1);
}

void collide_weapon_and_weapon(object *weapon1, object *weapon2, const vms_vector &collision_point)
{
	call_trace("collide_weapon_and_weapon %d %d\n", objnum_of(weapon1), objnum_of(weapon2));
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
	// Two shots of one parent ignore each other while both are younger than a fifth of a second,
	// so a volley does not destroy itself at the muzzle. Later they can meet if their types
	// differ.
	const laser_info &l1 = weapon1->ctype.laser_info, &l2 = weapon2->ctype.laser_info;
	// Shots fired together, and shots of one type and parent, pass each other.
	if (l1.parent_signature == l2.parent_signature) {
		if (GameTime64 - l1.creation_time < F1_0 / 5 && GameTime64 - l2.creation_time < F1_0 / 5)
			return;
		if (weapon1->id == weapon2->id)
			return;
	}
	// maybe_detonate_weapon returns 0 without a blast radius, so the second weapon is affected
	// only when the shootable one could react. When both are shootable, the two blocks run in
	// turn.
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
	call_trace("collide_weapon_and_debris %d %d\n", objnum_of(weapon), objnum_of(debris));
	// Freshly dropped mines ignore debris for about half a second (0x7fff of 65536).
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
	call_trace("collide_weapon_and_controlcen %d %d\n", objnum_of(weapon), objnum_of(controlcen));
	if (weapon->id == OMEGA_ID && !ok_to_do_omega_damage(weapon))
		return;
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi)
		return;
	if (fired_by_player(weapon)) {
		fix damage = weapon->shields;
		// A persistent weapon damages the reactor once on its way through, and that one hit counts
		// double.
		if (wi->persistent) {
			if (persistent_already_hit(weapon, controlcen))
				return;
			damage *= 2;
		}
		// Only the local player's shot wakes the reactor here. Shots not fired by a player show an
		// explosion and do no damage.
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
	call_trace("collide_weapon_and_clutter %d %d\n", objnum_of(weapon), objnum_of(clutter));
	if (clutter->shields >= 0)
		clutter->shields -= weapon->shields;
	digi_link_sound_to_pos(SOUND_CONTROL_CENTER_HIT, clutter->segnum, 0, collision_point, 0, F1_0);
	// A quarter of the clutter's size: size 8 gives an explosion of 2.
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
	call_trace("do_boss_weapon_collision %d %d kind %d\n", objnum_of(robot), objnum_of(weapon), kind);
	// Bosses without a kind have no table entry; the weapon hurts them like other robots, and
	// returning here keeps the index valid.
	if (kind < 0)
		return 1;
	const bool energy = weapon_is_energy(weapon->id);
	if (fired_by_player(weapon) &&
	    ((energy && Boss_spews_bots_energy[kind]) || (!energy && Boss_spews_bots_matter[kind]))) {
		// Half of the time there is a second robot. Setting the last gate time just over one
		// interval back keeps the following spew from being refused as too soon.
		if (Boss_spew_more[kind] && d_rand() > 16384) {
			boss_spew_robot(robot, collision_point);
			Last_gate_time = GameTime64 - Gate_interval - 1;
		}
		boss_spew_robot(robot, collision_point);
	}
	if (Boss_invulnerable_spot[kind]) {
		vms_vector tvec1;
		// The direction from the boss's centre to the hit point is compared with its forward
		// vector. Above Boss_invulnerable_dot the hit is on the front, and both ways out of this
		// branch return 0.
		vm_vec_normalized_dir_quick(tvec1, collision_point, robot->pos);
		if (vm_vec_dotprod(tvec1, robot->orient.fvec) > Boss_invulnerable_dot) {
			digi_link_sound_to_pos(SOUND_WEAPON_HIT_DOOR, robot->segnum, 0, collision_point, 0, F1_0);
			if (Buddy_objnum != -1) {
				// The first front hit starts the hint clock at 16 to 32 s of game time. With the
				// 20 s wait below, no hint can come before 36 s.
				if (Last_time_buddy_gave_hint == 0)
					Last_time_buddy_gave_hint = (d_rand() + 0x8000) * 32;
				if (Buddy_gave_hint_count && Last_time_buddy_gave_hint + F1_0 * 20 < GameTime64) {
					static const char *const hints[4] = {"Hit him in the back!", "He's invulnerable there!",
					                                     "Get behind him and fire!", "Hit the glowing spot!"};
					--Buddy_gave_hint_count;
					Last_time_buddy_gave_hint = GameTime64;
					// A roll of 0 to 32767 becomes an index of 0 to 3: 20000 * 4 / 32768 = 2.
					buddy_message("%s", hints[d_rand() * 4 / 32768]);
				}
			}
			if (!energy)
				return 0;
			// The shot bounces back off the boss's front.
			const weapon_info &wi = Weapon_info[weapon->id];
			// The bounce is a new object; the weapon that hit goes on to its normal end in
			// collide_robot_and_weapon. With no free object the hit still does no damage and
			// nothing bounces.
			const int n = obj_create(weapon->type, weapon->id, weapon->segnum, weapon->pos, &weapon->orient, weapon->size,
			                         weapon->control_type, weapon->movement_type, weapon->render_type);
			if (n < 0)
				return 0;
			object &copy = Objects[n];
			copy.ctype.laser_info = weapon->ctype.laser_info;
			copy.ctype.laser_info.creation_time = GameTime64;
			// The laser data is copied whole so that parent and multiplier carry over. The hit
			// list is then cleared, or the copy would pass through what the first shot had already
			// marked.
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
			// weap_vec receives the velocity and is normalised in place, while speed keeps its
			// length.
			const fix speed = vm_vec_normalize_quick(weap_vec = weapon->mtype.phys_info.velocity);
			// Outward direction minus twice the flight direction, times a quarter of the speed.
			// Head-on, outward 1 and flight -1 give 3, so the shot returns at three quarters of
			// its speed.
			vm_vec_scale_add2(vec_to_point, weap_vec, -F1_0 * 2);
			vm_vec_scale(vec_to_point, speed / 4);
			copy.mtype.phys_info.velocity = vec_to_point;
			return 0;
		}
	} else if ((energy && Boss_invulnerable_energy[kind]) || (!energy && Boss_invulnerable_matter[kind])) {
		// Reached only by kinds without an invulnerable spot. For a kind with one, a hit that is
		// not on the front counts whatever the weapon.
		digi_link_sound_to_pos(SOUND_WEAPON_HIT_DOOR, robot->segnum, 0, collision_point, 0, F1_0);
		return 0;
	}
	return 1;
}

void collide_robot_and_weapon(object *robot, object *weapon, const vms_vector &collision_point)
{
	call_trace("collide_robot_and_weapon %d %d\n", objnum_of(robot), objnum_of(weapon));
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
	// A shot not fired by a robot passes through the guide-bot: the weapon is not ended. The
	// robots_kill_robots cheat lifts this.
	if (ri->companion && weapon->ctype.laser_info.parent_type != OBJ_ROBOT && !cheats.robots_kill_robots)
		return;
	if (weapon->id == EARTHSHAKER_ID)
		smega_rock_stuff();
	if (persistent_already_hit(weapon, robot))
		return;
	// A robot's own shot leaves it without harm.
	if (weapon->ctype.laser_info.parent_signature == robot->signature)
		return;
	if (ri->energy_blobs && robot->shields > 0 && fired_by_player(weapon) && weapon_is_energy(weapon->id)) {
		// Whichever is smaller counts, the robot's shields or the weapon's. The whole part of the
		// 16.16 product is the number of blobs and the fraction the chance of one more: difficulty
		// 2, shields 20 and 5 energy_blobs give 4 * 20 * 5 / 160 = 2.5, so two blobs and half the
		// time a third. The 64-bit product keeps large shields from overflowing.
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
	// Robots hurt each other only under the cheat. Otherwise their shots still end at the bottom
	// of this function.
	if ((fired_by_player(weapon) || cheats.robots_kill_robots) && !(robot->flags & OF_EXPLODING)) {
		if (fired_by_local_ship(weapon)) {
			create_awareness_event(weapon, AWARENESS_WEAPON_ROBOT);
			do_ai_robot_hit(robot, AWARENESS_WEAPON_ROBOT);
		} else {
			// The shooter may be gone by the time the shot lands; -1 then stands for no player.
			const object *parent = weapon_parent(weapon);
			multi_robot_request_change(robot, parent ? parent->id : -1);
		}
		// The robot's own clip comes before the weapon's and is three eighths of the robot's size:
		// size 8 gives 3.
		if (ri->exp1_vclip_num > -1)
			explosion_on(robot, collision_point, (robot->size / 2 * 3) / 4, ri->exp1_vclip_num);
		else if (wi->robot_hit_vclip > -1)
			explosion_on(robot, collision_point, wi->impact_size, wi->robot_hit_vclip);
		if (damage_flag && ri->exp1_sound_num > -1)
			digi_link_sound_to_pos(ri->exp1_sound_num, robot->segnum, 0, collision_point, 0, F1_0);
		if (!(weapon->flags & OF_HARMLESS)) {
			// An invulnerable boss gets a damage of 0 but still goes through apply_damage_to_robot
			// and the bump, so it is pushed and its hit time is kept.
			fix damage = damage_flag ? fixmul(weapon->shields, weapon->ctype.laser_info.multiplier) : 0;
			if (fired_by_local_ship(weapon) && damage && ConsoleObject->skarned)
				give_skarnation_shields(damage);
			// Gauss loses a tenth against bosses per difficulty level: at level 4, 60 percent is
			// left. The product is taken in 64 bits.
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
				// Gauss hits make a common robot tumble, harder with each hit as the count grows.
				// Growth stops once the count times the frame time passes 1 second: with frames of
				// 1/64 s the count ends at 65.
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

void collide_player_and_powerup(object *playerobj, object *powerup, const vms_vector &)
{
	call_trace("collide_player_and_powerup %d %d\n", objnum_of(playerobj), objnum_of(powerup));
	if (!Endlevel_sequence && !Player_is_dead && playerobj->id == Player_num && !spectating()) {
		// The powerup disappears only when do_powerup reports it as used; a full ship leaves it in
		// place for later.
		if (do_powerup(powerup)) {
			powerup->flags |= OF_SHOULD_BE_DEAD;
			if (multiplayer())
				multi_send_remobj(objnum_of(powerup));
		}
	} else if ((Game_mode & GAME_MODE_COOP) && playerobj->id != Player_num && playerobj->id < MAX_PLAYERS) {
		// In a cooperative game another ship's touch only records the key for that player here.
		// Removing the powerup is up to the machine that picked it up, through multi_send_remobj.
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

// Wall handlers.

void collide_robot_and_wall(object *robot, fix, int hitseg, int hitwall)
{
	call_trace("collide_robot_and_wall %d side %d %d\n", objnum_of(robot), hitseg, hitwall);
	const robot_info *ri = robot_type_of(robot);
	if (!ri)
		return;
	// Doors react to robot type 7, to the two behaviours named here and to the guide-bot; other
	// robots just bump into them.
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
	// The key bits of a wall match the key bits in the player's flags, so one mask answers the
	// question. The keys looked at are the local player's, not the robot's.
	const bool player_has_key = w.keys != KEY_NONE && (w.keys & Players[Player_num].flags);
	if (w.keys == KEY_NONE && !locked)
		wall_open_door(hitseg, hitwall);
	else if (ri->companion) {
		const ai_local &ailp = Ai_local_info[objnum_of(robot)];
		// A keyed door opens for the guide-bot only while it is returning to the player or sent
		// away, and the player needs the key. A locked door without a key type stays shut for
		// robots.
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
	// Numbers outside the texture table count as having no flags, so callers may pass a side's
	// values unchecked.
	return tmap >= 0 && tmap < MAX_TEXTURES ? TmapInfo[tmap].flags : 0;
}

void collide_player_and_wall(object *playerobj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	call_trace("collide_player_and_wall %d speed %d side %d %d\n", objnum_of(playerobj), hitspeed, hitseg, hitwall);
	if (playerobj->id != Player_num || spectating())
		return;
	const side &sd = Segments[hitseg].sides[hitwall];
	const int tmap = sd.tmap_num;
	// A surface that itself does damage causes no bump damage here.
	if (tmap >= 0 && tmap < MAX_TEXTURES && TmapInfo[tmap].damage > 0)
		return;
	int multiplier = 1;
	const bool force_field = tmap_flags(tmap) & TMI_FORCE_FIELD;
	if (force_field) {
		PALETTE_FLASH_ADD(0, 0, 60);
		vms_vector force;
		// The roll minus 16384 times 40 gives up to about 10 units of turning force each way per
		// axis.
		force.x = 40 * (d_rand() - 16384);
		force.y = 40 * (d_rand() - 16384);
		force.z = 40 * (d_rand() - 16384);
		phys_apply_rot(playerobj, force);
		sound_at(SOUND_FORCEFIELD_BOUNCE_PLAYER, hitseg, hitpt, F1_0, true);
		multiplier = FORCE_FIELD_DAMAGE_MULTIPLIER;
	} else
		wall_hit_process(hitseg, hitwall, 20, playerobj->id, playerobj);
	// The mask 0x3fff removes the two top bits of tmap_num2 and leaves the texture number.
	if (volatile_or_water(tmap) || volatile_or_water(sd.tmap_num2 & 0x3fff))
		return;
	// Speed over 128, nine times as much on a force field: 64 gives 0.5 on a wall and 4.5 on a
	// field. At the threshold of a third, a plain wall starts to hurt at a speed of about 43.
	const fix damage = hitspeed / WALL_DAMAGE_SCALE * multiplier;
	if (damage < BUMP_DAMAGE_THRESHOLD)
		return;
	create_awareness_event(playerobj, AWARENESS_WEAPON_WALL);
	// The sound rises from nothing at that same speed of about 43 to full volume 20 units faster.
	fix volume = (hitspeed - WALL_DAMAGE_SCALE * BUMP_DAMAGE_THRESHOLD) / WALL_LOUDNESS_SCALE;
	if (volume > F1_0)
		volume = F1_0;
	if (volume > 0 && !force_field)
		sound_at(SOUND_PLAYER_HIT_WALL, hitseg, hitpt, volume, true);
	// Plain walls stop hurting once the shields are down to 10, so scraping along them does not
	// kill a weak ship. Force fields have no such floor.
	if (!(Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE) &&
	    (Players[Player_num].shields > WALL_DAMAGE_SHIELD_FLOOR || force_field))
		apply_damage_to_player(playerobj, playerobj, damage, 0);
}

void collide_debris_and_wall(object *debris)
{
	call_trace("collide_debris_and_wall %d\n", objnum_of(debris));
	if (!PlayerCfg.PersistentDebris)
		explode_object(debris, 0);
}

void collide_weapon_and_wall(object *weapon, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	call_trace("collide_weapon_and_wall %d speed %d side %d %d\n", objnum_of(weapon), hitspeed, hitseg, hitwall);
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
	// Weapons that cost energy survive the force field: this handler only plays the sound and does
	// not end them. Others go on as at a normal wall.
	if ((tmap_flags(tmap) & TMI_FORCE_FIELD) && (weapon->type != OBJ_WEAPON || wi->energy_cost)) {
		sound_at(SOUND_FORCEFIELD_BOUNCE_WEAPON, hitseg, hitpt, F1_0, true);
		return;
	}
	const vms_vector &vel = weapon->mtype.phys_info.velocity;
	// A weapon at rest, such as a mine lying against a wall, has not hit anything.
	if (vel.x == 0 && vel.y == 0 && vel.z == 0)
		return;
	const int blew_up = check_effect_blowup(&Segments[hitseg], hitwall, hitpt, weapon, 0, 0);
	int playernum;
	// The guide-bot's shots act on walls with the local player's number, so they open doors as the
	// player's would. In multiplayer they do nothing to walls.
	const bool guidebot_shot = fired_by_guidebot(weapon);
	if (guidebot_shot) {
		if (multiplayer())
			return;
		playernum = Player_num;
	} else {
		const object *parent = weapon_parent(weapon);
		// -1 means that no player fired the shot, or that its parent is gone.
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
		// A small weapon gets a bigger blast from the volatile surface: strength 20 without a
		// radius goes in as 15 with a radius of 30. From a radius of 15 on, the weapon's own
		// explosion is used.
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
		// Water weakens missiles: a strength of 200 goes into the blast as 50 and 100, with the
		// radius unchanged. Energy shots only splash.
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
	// A robot's shot is finished here, so the awareness and door sounds below belong to shots of
	// players and the guide-bot.
	if (!player_or_guidebot) {
		if (!bounces)
			weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	if (!(weapon->flags & OF_SILENT) && fired_by_local_ship(weapon))
		create_awareness_event(weapon, AWARENESS_WEAPON_WALL);
	// Bouncing weapons fly on and flares that stick stay on the wall to give light. The next test
	// still removes a flare from a force field.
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
	// The count does not change in the loop; the halving threshold ends it. The chance starts at
	// about 92 percent, then 46, then 23. It runs only when one mine is left over after packs of
	// four: 5 mines may scatter some, 4 scatter none.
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
	// A count of 0 drops nothing, so callers can pass their computed amounts without testing them
	// first.
	if (count <= 0)
		return -1;
	return drop_powerup(OBJ_POWERUP, id, count, playerobj->mtype.phys_info.velocity, playerobj->pos, playerobj->segnum);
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
	// Needs the checked object number above. The count makes the cannon carry its rounds: the
	// vulcan slot serves both vulcan and gauss, and holds the share drop_player_eggs put there.
	object &egg = Objects[objnum];
	if (weapon_index == VULCAN_INDEX || weapon_index == GAUSS_INDEX)
		egg.ctype.powerup_info.count = plr.primary_ammo[VULCAN_INDEX];
	// The charge is known for the local ship only; other ships' cannons get 1.0.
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
	// At most 10 missiles are dropped. The next powerup id is the pack of four, so 10 becomes two
	// packs and two singles, and 7 one pack and three singles.
	if (num_missiles > 10)
		num_missiles = 10;
	drop_egg(playerobj, powerup_id + 1, num_missiles / 4);
	drop_egg(playerobj, powerup_id, num_missiles % 4);
}

} // namespace

// Only the local ship is damaged here; other ships' shields are kept by their own machines. A
// killer of null is allowed and stored as -1. Death is just a flag on the object at this point, so
// the caller's object stays valid.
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
	// Logged, not traced: the local ship's damage is what a death is debugged from.
	con_printf(CON_DEBUG, "apply_damage_to_player %d %d by %d\n", objnum_of(playerobj), damage, killer ? objnum_of(killer) : -1);
	// 10 points of damage add 40 to red and take 5 from green and blue.
	if (!playerobj->skarned)
		PALETTE_FLASH_ADD(f2i(damage) * 4, -f2i(damage / 2), -f2i(damage / 2));
	player &plr = Players[Player_num];
	plr.shields -= damage;
	// Exactly 0 shields still lives; below 0 dies.
	if (plr.shields < 0) {
		plr.killer_object = static_cast<int16_t>(killer ? objnum_of(killer) : -1);
		to_game::change_camera_state(3);
		playerobj->flags |= OF_SHOULD_BE_DEAD;
		if (Buddy_objnum != -1 && killer && is_companion(killer))
			Buddy_sorry_time = GameTime64;
	}
	// The object's shields mirror the player's and are set last, after the damage is taken off.
	playerobj->shields = plr.shields;
}

void do_final_boss_hacks()
{
	call_trace("do_final_boss_hacks\n");
	player &plr = Players[Player_num];
	// The win must stand even if the player fell in the same moment: the death is cancelled,
	// shields are raised to 1/65536 if they were gone, and invulnerability keeps the ship alive
	// until the ending. do_final_boss_frame then waits for the reactor's destruction.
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

// Returns 1 for the killing hit only, so callers can award points on it. A robot that is exploding
// or already below 0, as during its death roll, gives 0 and is not counted twice.
int apply_damage_to_robot(object *robot, fix damage, int killer_objnum)
{
	if (robot->flags & OF_EXPLODING)
		return 0;
	if (robot->shields < 0)
		return 0;
	const robot_info *ri = robot_type_of(robot);
	if (!ri)
		return 0;
	call_trace("apply_damage_to_robot %d %d by %d\n", objnum_of(robot), damage, killer_objnum);
	if (ri->boss_flag)
		Boss_hit_time = GameTime64;
	// The guide-bot cannot be killed on the last level of the built-in mission.
	if (ri->companion && builtin_last_level())
		return 0;
	robot->shields -= damage;
	// On the last level of a built-in mission the boss cannot die while a player who should see
	// the ending is dead: its shields go back to 1/65536 and the fight goes on. With the players
	// alive, the final steps run and the death below follows.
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
		// The stolen list is saved around multi_explode_robot_sub and put back, so
		// multi_send_robot_explode finds it as it was at the kill. Only then is it overwritten
		// with 255.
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
		// Of the three ways to die, only this direct explosion extends the countdown for type 65,
		// before the robot goes.
		if (robot->id == SPECIAL_REACTOR_ROBOT)
			special_reactor_stuff();
		explode_object(robot, ri->kamikaze ? 1 : F1_0 / 4);
	}
	return 1;
}

void apply_damage_to_controlcen(object *controlcen, fix damage, int who)
{
	// Damage counts only when a player's ship did it; robots, stray blasts without an owner and
	// stale object numbers end here.
	if (who < 0 || who > Highest_object_index || Objects[who].type != OBJ_PLAYER)
		return;
	const bool by_local = ConsoleObject && who == objnum_of(ConsoleObject);
	if (multiplayer() && !(Game_mode & GAME_MODE_COOP)) {
		const player &plr = Players[Player_num];
		// Hours are widened to 64 bits before the product: 10 hours are 36000 s, which in 16.16 no
		// longer fit 32 bits.
		const fix64 on_level = static_cast<fix64>(plr.level_hours) * 3600 * F1_0 + plr.level_time;
		const fix64 invul = static_cast<fix64>(Netgame.control_invul_time) * F1_0;
		if (on_level < invul) {
			if (by_local) {
				// 125 seconds left read as 2:05.
				const int secs = static_cast<int>((invul - on_level) >> 16);
				const char *text = Text_string[TXT_REACTOR_INVULNERABLE] ? Text_string[TXT_REACTOR_INVULNERABLE] : "";
				HUD_init_message(HUD_MSG_GENERAL, "%s %d:%02d.", text, secs / 60, secs % 60);
			}
			return;
		}
	}
	call_trace("apply_damage_to_controlcen %d %d by %d\n", objnum_of(controlcen), damage, who);
	if (by_local) {
		Control_center_been_hit = 1;
		ai_do_cloak_stuff();
	}
	if (controlcen->shields >= 0)
		controlcen->shields -= damage;
	// The flags let the destruction run once, though several hits may land after the shields are
	// gone.
	if (controlcen->shields < 0 && !(controlcen->flags & (OF_EXPLODING | OF_DESTROYED))) {
		do_controlcen_destroyed_stuff(controlcen);
		to_game::reactor_escape_sequence_speed();
		if (multiplayer()) {
			// In multiplayer the points go to the player who fired the last shot, and the message
			// names that player for the other machines.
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
	// Keeps a repeated message from starting the countdown again. A null reactor still starts it,
	// only without sound and explosion. Nothing is scored or sent from here, so the news does not
	// travel back.
	if (Control_center_destroyed)
		return;
	do_controlcen_destroyed_stuff(controlcen);
	if (controlcen && !(controlcen->flags & (OF_EXPLODING | OF_DESTROYED))) {
		digi_link_sound_to_pos(SOUND_CONTROL_CENTER_DESTROYED, controlcen->segnum, 0, controlcen->pos, 0, F1_0);
		explode_object(controlcen, 0);
	}
}

void collide_player_and_nasty_robot(object *playerobj, object *robot, const vms_vector &collision_point)
{
	call_trace("collide_player_and_nasty_robot %d %d\n", objnum_of(playerobj), objnum_of(robot));
	const robot_info *ri = robot_type_of(robot);
	if (ri)
		digi_link_sound_to_pos(ri->claw_sound, playerobj->segnum, 0, collision_point, 0, F1_0);
	object_create_explosion(playerobj->segnum, collision_point, F1_0 * 5, VCLIP_PLAYER_HIT);
	bump_two_objects(playerobj, robot, 0);
	// 1 point at the lowest difficulty and one more per level: level 2 takes 3.
	apply_damage_to_player(playerobj, robot, F1_0 * (Difficulty_level + 1), 0);
}

void maybe_kill_weapon(object *weapon)
{
	// Mines end on contact even if their type is marked persistent.
	if (weapon->id == PROXIMITY_ID || weapon->id == SMART_MINE_ID || weapon->id == PMINE_ID) {
		weapon->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	const weapon_info *wi = weapon_type_of(weapon);
	if (!wi || !wi->persistent)
		weapon->flags |= OF_SHOULD_BE_DEAD;
}

void drop_player_eggs(object *playerobj)
{
	if (playerobj->type != OBJ_PLAYER && playerobj->type != OBJ_GHOST && playerobj->type != OBJ_SPECTATOR)
		return;
	call_trace("drop_player_eggs %d\n", objnum_of(playerobj));
	const int pnum = playerobj->id;
	if (pnum >= MAX_PLAYER_SLOTS)
		return;
	player &plr = Players[pnum];
	// A fixed seed gives the machines the same random rolls. The drops below must therefore keep
	// the same order everywhere.
	if (multiplayer())
		d_srand(5483);
	drop_mines(playerobj, plr.secondary_ammo[SMART_MINE_INDEX], SMART_MINE_ID);
	// In hoard games this ammo slot holds the orbs, which are dropped further down instead, 12 at
	// most.
	if (multiplayer() && !(Game_mode & GAME_MODE_HOARD))
		drop_mines(playerobj, plr.secondary_ammo[PROXIMITY_INDEX], PROXIMITY_ID);
	// Levels above 3 are super lasers: level 5 drops two of them, level 2 drops two plain ones.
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
	// The flag a ship carries is the other team's, so a ship of team 1 drops the blue one.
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
	// maybe_drop_primary_weapon_egg reads the rounds from the player, so the share is written
	// there for the loop and the real count restored afterwards, before the code below uses it.
	// With both cannons, 5000 rounds make 2500 for each.
	const int kept_ammo = plr.primary_ammo[VULCAN_INDEX];
	plr.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(vulcan_ammo);
	for (int w : {VULCAN_INDEX, GAUSS_INDEX, SPREADFIRE_INDEX, PLASMA_INDEX, FUSION_INDEX, HELIX_INDEX, PHOENIX_INDEX, OMEGA_INDEX})
		maybe_drop_primary_weapon_egg(playerobj, w);
	plr.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(kept_ammo);
	// Packs of four; the leftover mine was dealt with by drop_mines above. 9 mines give two packs.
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
		// Rounded up, so a single round still yields a pack, while 0 yields none.
		drop_egg(playerobj, POW_VULCAN_AMMO, (amount + VULCAN_AMMO_AMOUNT - 1) / VULCAN_AMMO_AMOUNT);
	}
	if (multiplayer() && !(pnum == Player_num && spectating())) {
		drop_egg(playerobj, POW_SHIELD_BOOST, 1);
		drop_egg(playerobj, POW_ENERGY, 1);
	}
}

fix give_skarnation_shields(fix damage)
{
	if (!ConsoleObject || !ConsoleObject->skarned)
		return 0;
	// The whole-number divisor is 1 at difficulties 0 and 1, 2 at 2 and 3, and 3 at 4: 12 points
	// of damage give back 12, 6 or 4 shields.
	const fix amount = damage / ((Difficulty_level + 2) / 2);
	Players[Player_num].shields += amount;
	return amount;
}

void collide_install_hooks()
{
// Expands to one assignment per entry of COLLIDE_HOOKS, matching by name. A new entry in that list
// needs a function of the same name and signature visible here, or this does not compile.
#define COLLIDE_HOOK_INSTALL(result, name, params, args, otherwise) collide_hooks.name = ::name;
	COLLIDE_HOOKS(COLLIDE_HOOK_INSTALL)
#undef COLLIDE_HOOK_INSTALL
}
