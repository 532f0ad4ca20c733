/*
 * Gives robots their shooting, steering and joint movement. do_firing_stuff sets a goal state,
 * do_silly_animation picks joint targets for it and makes it the current state once they are
 * reached, and ai_frame_animation turns the joints a little each frame. Shots pass through
 * ai_fire_laser_at_player, which restarts the gun's wait, after which the firing step asks for a
 * recoil. The movement routines steer by adding to the velocity. Everything is kept between calls
 * in the object's ai_static and its slot of Ai_local_info, so the object number must stay valid
 * throughout.
 */
#include "combat/aisupport.h"

#include <cstdlib>

#include "combat/aipath.h"
#include "combat/damage.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "world/cheat_flags.h"
#include "world/collide.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/physics.h"
#include "world/robot_pose.h"
#include "world/wall.h"

// Several AI states share an animation: indices 0, 1 and 7 give 0, and 2 and 3 give 1. The results
// 3 and 4 are AS_RECOIL and AS_FLINCH below. Any index must be checked against AIS_MAX first.
const int8_t Ai_state_anim_xlate[AIS_MAX + 1] = {0, 0, 1, 1, 4, 2, 3, 0};

namespace {

// Used as a limit on the dot product of two unit vectors, where it means within about 29 degrees.
constexpr fix SEVEN_EIGHTHS = 7 * F1_0 / 8;
constexpr fix FIRE_AT_NEARBY_PLAYER_THRESHOLD = 40 * F1_0;
constexpr fix ANIM_RATE = F1_0 / 16;
constexpr int AS_RECOIL = 3, AS_FLINCH = 4;

bool network_game()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}

bool player_cloaked()
{
	return (Players[Player_num].flags & PLAYER_FLAGS_CLOAKED) != 0;
}

bool player_spectating()
{
	return (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING) != 0;
}

const robot_info &robot_of(const object *objp)
{
	return Robot_info[objp->id];
}

void scale_component(vms_vector &v, fix num, fix den)
{
	// The product is formed in 64 bits, as a large component times num could overflow 32.
	v.x = static_cast<fix>(static_cast<int64_t>(v.x) * num / den);
	v.y = static_cast<fix>(static_cast<int64_t>(v.y) * num / den);
	v.z = static_cast<fix>(static_cast<int64_t>(v.z) * num / den);
}

// Which of four sideways directions a robot dodges in: it changes every 32 ticks, per robot.
int evade_dir(int objnum)
{
	// Adding 3 * objnum staggers the moment of change between robots. Robot 5 at tick 100: 115 >>
	// 5 is 3, 5 ^ 3 is 6, so direction 2; from tick 113 the shift gives 4 and the direction
	// becomes 1.
	return (objnum ^ ((d_tick_count + 3 * objnum) >> 5)) & 3;
}

// Not a hard limit: a speed above the maximum loses a quarter per call. With a maximum of 60, a
// speed of 100 falls to 75, then to about 56, so a robot can be too fast for a few frames.
void cap_speed(object *objp, fix max_speed)
{
	vms_vector &v = objp->mtype.phys_info.velocity;
	if (vm_vec_mag_quick(v) > max_speed)
		scale_component(v, 3, 4);
}

// With to_one, gun 0 is left out of the rotation because it belongs to the second weapon: three
// guns then go 1, 2, 1. Otherwise they go 0, 1, 2, 0.
void wrap_next_gun(ai_static *aip, const robot_info *robptr, bool to_one)
{
	++aip->current_gun;
	if (aip->current_gun >= robptr->n_guns)
		aip->current_gun = to_one ? 1 : 0;
}

} // namespace

// A robot with a second weapon is ready as soon as either wait has run out; which gun may fire is
// settled later.
int ready_to_fire(const robot_info *robptr, const ai_local *ailp)
{
	if (robptr->weapon_type2 != -1)
		return ailp->next_fire <= 0 || ailp->next_fire2 <= 0;
	return ailp->next_fire <= 0;
}

void set_next_fire_time(object *objp, ai_local *ailp, const robot_info *robptr, int gun_num)
{
	const int diff = Difficulty_level;
	// Gun 0 of a robot with two weapons runs on next_fire2; every other shot uses next_fire and
	// counts towards a burst.
	if (gun_num != 0 || robptr->weapon_type2 == -1) {
		// A sniper counts only about half of its shots: its bursts last longer.
		if (objp->ctype.ai_info.behavior != AIB_SNIPE || d_rand() > 0x4000)
			++ailp->rapidfire_count;
		// With a burst size of 3, shots one and two are followed by a short wait of at most an
		// eighth of a second; the third brings the count to 3, clears it and starts the full wait.
		if (ailp->rapidfire_count < robptr->rapidfire_count[diff]) {
			const fix half = robptr->firing_wait[diff] / 2;
			ailp->next_fire = half < F1_0 / 8 ? half : F1_0 / 8;
		} else {
			ailp->rapidfire_count = 0;
			ailp->next_fire = robptr->firing_wait[diff];
		}
	} else
		ailp->next_fire2 = robptr->firing_wait2[diff];
}

// Fires nothing itself: it only moves the goal state towards firing, and the animation has to
// catch up before the state becomes current.
void do_firing_stuff(object *obj, int player_visibility, const vms_vector &vec_to_player)
{
	if (Dist_to_last_fired_upon_player_pos >= FIRE_AT_NEARBY_PLAYER_THRESHOLD && player_visibility == 0)
		return;
	ai_static &ai = obj->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(obj)];
	const fix dot = vm_vec_dotprod(obj->orient.fvec, vec_to_player);
	// Against a cloaked player the facing does not matter.
	if (dot >= SEVEN_EIGHTHS || player_cloaked()) {
		if (ai.goal_state == AIS_NONE || ai.goal_state == AIS_REST || ai.goal_state == AIS_SEARCH ||
		    ai.goal_state == AIS_LOCK)
			ai.goal_state = AIS_FIRE;
		// Awareness is raised, never lowered: a robot already at a higher level keeps both its
		// level and its remaining time.
		if (ail.player_awareness_type <= AWARENESS_ROBOT_FIRED) {
			ail.player_awareness_type = AWARENESS_ROBOT_FIRED;
			ail.player_awareness_time = 3 * F1_0;
		}
	} else if (dot >= F1_0 / 2) {
		// Between about 29 and 60 degrees off the robot only locks on. A robot already firing or
		// recoiling keeps its goal.
		if (ai.goal_state == AIS_NONE || ai.goal_state == AIS_REST || ai.goal_state == AIS_SEARCH)
			ai.goal_state = AIS_LOCK;
	}
}

int maybe_ai_do_actual_firing_stuff(object *obj, const ai_static *aip)
{
	return network_game() && aip->goal_state != AIS_FLINCH && obj->id != ROBOT_BRAIN && aip->current_state == AIS_FIRE;
}

namespace {

// Fires the guns as far as their waits allow; the target the shots went to is remembered. False when
// the firing step stops here: the robot then neither recoils nor moves to its next gun.
bool fire_guns(object *obj, const ai_static *aip, ai_local *ailp, const robot_info *robptr, fix dist_to_player,
               vms_vector &gun_point, int gun_num, const vms_vector &fire_pos, bool melee_to_chase)
{
	// A gun number past the last gun fires nothing but still counts as done, so the caller goes on
	// to recoil and to the next gun.
	if (gun_num >= robptr->n_guns)
		return true;
	if (robptr->attack_type == 1) {
		if (Player_exploded || player_spectating())
			return false;
		// Melee needs near contact: both radii plus 2 units.
		if (dist_to_player > obj->size + ConsoleObject->size + F1_0 * 2)
			return false;
		if (!ai_multiplayer_awareness(obj, 92))
			return false;
		do_ai_robot_hit_attack(obj, ConsoleObject, obj->pos);
	} else if (gun_point.x || gun_point.y || gun_point.z) {
		// Reached only when the gun point is not all zero. With a zero point nothing is fired, yet
		// the function carries on and returns true.
		if (!ai_multiplayer_awareness(obj, 94))
			return false;
		if (gun_num == 0) {
			if (ailp->next_fire <= 0) {
				ai_fire_laser_at_player(obj, gun_point, gun_num, fire_pos);
				Last_fired_upon_player_pos = fire_pos;
			}
		} else {
			if (ailp->next_fire <= 0) {
				ai_fire_laser_at_player(obj, gun_point, gun_num, fire_pos);
				Last_fired_upon_player_pos = fire_pos;
			}
			// A robot with two weapons can fire both in one call: the main one from gun_num, then
			// the second from gun 0. This overwrites the caller's gun_point.
			if (ailp->next_fire2 <= 0 && robptr->weapon_type2 != -1) {
				calc_gun_point(&gun_point, obj, 0);
				ai_fire_laser_at_player(obj, gun_point, 0, fire_pos);
				Last_fired_upon_player_pos = fire_pos;
			}
		}
	}
	const int b = aip->behavior;
	// A robot that has been shooting leaves its path or its post and gives chase, except for the
	// four behaviours tested here. Melee robots do so only when the caller asks for it.
	if ((melee_to_chase || !robptr->attack_type) && b != AIB_RUN_FROM && b != AIB_STILL && b != AIB_SNIPE &&
	    b != AIB_FOLLOW && (ailp->mode == AIM_FOLLOW_PATH || ailp->mode == AIM_STILL))
		ailp->mode = AIM_CHASE_OBJECT;
	return true;
}

bool weapon_homes(int weapon)
{
	// The range test lets -1, a missing weapon, answer false without touching the table.
	return weapon >= 0 && weapon < MAX_WEAPON_TYPES && Weapon_info[weapon].homing == 1;
}

} // namespace

void ai_do_actual_firing_stuff(object *obj, ai_static *aip, ai_local *ailp, const robot_info *robptr,
                               const vms_vector &vec_to_player, fix dist_to_player, vms_vector &gun_point,
                               int player_visibility, int object_animates, int gun_num)
{
	// Indexes the per-gun states, so it is held inside the table. It is read before wrap_next_gun
	// moves on, so the recoil goes to the gun that was current on entry.
	const int cg = aip->current_gun >= 0 && aip->current_gun < MAX_SUBMODELS ? aip->current_gun : 0;
	if (player_visibility == 2 || Dist_to_last_fired_upon_player_pos < FIRE_AT_NEARBY_PLAYER_THRESHOLD) {
		// A robot in full view of the player aims at the believed position. A shooter without that
		// view, but near the spot last fired at, keeps firing at that spot; melee robots use the
		// believed position either way.
		vms_vector fire_pos = Believed_player_pos;
		if (!robptr->attack_type && player_visibility != 2)
			fire_pos = Last_fired_upon_player_pos;
		// Only animated robots stop here; for the others fire_guns tests each gun's wait itself.
		if (object_animates && !ready_to_fire(robptr, ailp))
			return;
		const fix dot = vm_vec_dotprod(obj->orient.fvec, vec_to_player);
		// A boss may fire up to about 75 degrees off its facing, other robots only within 29.
		if (!(dot >= SEVEN_EIGHTHS || (robptr->boss_flag && dot > F1_0 / 4)))
			return;
		if (!fire_guns(obj, aip, ailp, robptr, dist_to_player, gun_point, gun_num, fire_pos, false))
			return;
		aip->goal_state = AIS_RECOIL;
		ailp->gun_goal_state[cg] = AIS_RECOIL;
		wrap_next_gun(aip, robptr, robptr->n_guns > 1 && robptr->weapon_type2 != -1);
	} else if ((!robptr->attack_type && weapon_homes(robptr->weapon_type)) ||
	           (robptr->weapon_type2 != -1 && weapon_homes(robptr->weapon_type2))) {
		const bool gun_ready = gun_num != 0 ? ailp->next_fire <= 0 : ailp->next_fire2 <= 0;
		if ((!object_animates || ailp->gun_achieved_state[cg] == AIS_FIRE) && gun_ready &&
		    vm_vec_dist_quick(Hit_pos, obj->pos) > F1_0 * 40) {
			if (!ai_multiplayer_awareness(obj, 94))
				return;
			ai_fire_laser_at_player(obj, gun_point, gun_num, Believed_player_pos);
			aip->goal_state = AIS_RECOIL;
			ailp->gun_goal_state[cg] = AIS_RECOIL;
		}
		// Moves on even when nothing was fired, so a gun that is not ready does not hold up the
		// others. Gun 0 takes its turn here too.
		wrap_next_gun(aip, robptr, false);
	} else {
		if (d_rand() / 2 >= fixmul(FrameTime, Difficulty_level * 0x1000 + 0x4000))
			return;
		if (object_animates && !ready_to_fire(robptr, ailp))
			return;
		if (Dist_to_last_fired_upon_player_pos >= FIRE_AT_NEARBY_PLAYER_THRESHOLD)
			return;
		vms_vector vec_to_last_pos;
		vm_vec_normalized_dir_quick(vec_to_last_pos, Believed_player_pos, obj->pos);
		if (vm_vec_dotprod(obj->orient.fvec, vec_to_last_pos) < SEVEN_EIGHTHS)
			return;
		if (!fire_guns(obj, aip, ailp, robptr, dist_to_player, gun_point, gun_num, Last_fired_upon_player_pos, true))
			return;
		aip->goal_state = AIS_RECOIL;
		ailp->gun_goal_state[cg] = AIS_RECOIL;
		wrap_next_gun(aip, robptr, robptr->n_guns > 1);
	}
}

// Works out a direction that meets the moving player. Returns 0 when leading makes no sense;
// fire_vec may have been changed by then, so callers must use it only after a nonzero result.
int lead_player(object *objp, const vms_vector &fire_point, const vms_vector &believed_player_pos, int gun_num,
                vms_vector &fire_vec)
{
	if (player_cloaked())
		return 0;
	vms_vector player_movement_dir = ConsoleObject->mtype.phys_info.velocity;
	const fix player_speed = vm_vec_normalize_quick(player_movement_dir);
	if (player_speed < F1_0 * 4)
		return 0;
	vms_vector vec_to_player;
	vm_vec_sub(vec_to_player, believed_player_pos, fire_point);
	const fix dist_to_player = vm_vec_normalize_quick(vec_to_player);
	if (dist_to_player > F1_0 * 200)
		return 0;
	const fix dot = vm_vec_dotprod(vec_to_player, player_movement_dir);
	// Only crosswise movement, 60 to 120 degrees to the line of fire, is worth leading.
	if (dot < -F1_0 / 2 || dot > F1_0 / 2)
		return 0;
	const robot_info &ri = robot_of(objp);
	int weapon = ri.weapon_type;
	// The same choice as in ai_fire_laser_at_player; if the two differed, the lead would be
	// computed from the wrong weapon's speed.
	if (gun_num == 0 && ri.weapon_type2 != -1)
		weapon = ri.weapon_type2;
	if (weapon < 0 || weapon >= MAX_WEAPON_TYPES)
		return 0;
	fix max_weapon_speed = Weapon_info[weapon].speed[Difficulty_level];
	// Keeps a zero or tiny speed out of the division below.
	if (max_weapon_speed < F1_0)
		return 0;
	// Projectiles fly slowly: only the harder levels lead with them, and with a faster guess.
	if (Weapon_info[weapon].is_material) {
		if (Difficulty_level <= 1)
			return 0;
		max_weapon_speed *= NDL - Difficulty_level;
	}
	// Flight time if the player stood still; the distance over that time plus the player's
	// velocity is the direction needed. A player 100 units ahead moving sideways at 20, with a
	// shot speed of 50, gives 2 s and the vector (20, 0, 50), which passes 40 units to the side at
	// that distance.
	const fix projected_time = fixdiv(dist_to_player, max_weapon_speed);
	const vms_vector &pv = ConsoleObject->mtype.phys_info.velocity;
	fire_vec.x = fixdiv(believed_player_pos.x - fire_point.x, projected_time) + pv.x;
	fire_vec.y = fixdiv(believed_player_pos.y - fire_point.y, projected_time) + pv.y;
	fire_vec.z = fixdiv(believed_player_pos.z - fire_point.z, projected_time) + pv.z;
	vm_vec_normalize_quick(fire_vec);
	if (vm_vec_dotprod(fire_vec, objp->orient.fvec) >= F1_0 / 2)
		return 1;
	// The lead points too far from where the robot faces, so the average of it and the straight
	// line is tried before giving up.
	vm_vec_add2(fire_vec, vec_to_player);
	vm_vec_scale(fire_vec, F1_0 / 2);
	return vm_vec_dotprod(fire_vec, objp->orient.fvec) >= F1_0 / 2;
}

// Last stop before a shot is created: it tests whether this robot may fire now, whether the barrel
// is clear, picks a direction with error, launches, and restarts the wait. Some early returns
// leave the wait alone, so the robot tries again at the next chance.
void ai_fire_laser_at_player(object *obj, vms_vector &fire_point, int gun_num, const vms_vector &believed_player_pos)
{
	const int objnum = objnum_of(obj);
	ai_static &ai = obj->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum];
	const robot_info &ri = robot_of(obj);
	if ((ai.ai_flags & AI_FLAG_CAMERA_WAKE) || cheats.robots_hold_fire || obj->control_type == CT_MORPH ||
	    Player_exploded || player_spectating() || ai.dying_start_time || (ri.boss_flag && Boss_dying_start_time))
		return;
	if (player_cloaked()) {
		const fix64 t = GameTime64 - Ai_cloak_info[objnum % MAX_AI_CLOAK_INFO].last_time;
		// Capped at 100 s so that the 64-bit time fits a fix.
		const fix tf = t > F1_0 * 100 ? F1_0 * 100 : static_cast<fix>(t);
		// After 7.5 s shots at a cloaked player are skipped by chance. At 15 s the right side is
		// 0x4000, so about half are dropped; from 30 s it is at least 0x8000, more than d_rand
		// gives, so none are. A dropped shot still costs its wait.
		if (t > F1_0 * 15 / 2 && d_rand() > fixdiv(tf, F1_0 * 30) / 2) {
			set_next_fire_time(obj, &ail, &ri, gun_num);
			return;
		}
	}
	// A gun can stick out of the robot's own segment. If it lies in a neighbour, the side between
	// must be passable, or the shot would start behind a closed door.
	if (ai.ai_flags & AI_FLAG_GUN_SEGMENT) {
		const int gun_segnum = ai_find_point_seg(fire_point, obj->segnum);
		const int conn_side =
			gun_segnum >= 0 ? find_connect_side(&Segments[gun_segnum], &Segments[obj->segnum]) : -1;
		if (conn_side == -1) {
			// No joining side: the gun is in the same segment, further off, or in none. A ray from
			// the robot's centre to the gun decides, and when it is blocked the robot backs
			// towards the segment's centre instead of firing.
			fvi_query fq{&obj->pos, &fire_point, obj->segnum, 0, static_cast<int16_t>(objnum), nullptr, FQ_TRANSWALL};
			fvi_info hit{};
			if (find_vector_intersection(&fq, &hit) != HIT_NONE) {
				move_towards_segment_center(obj);
				return;
			}
		} else if (Segments[obj->segnum].children[conn_side] < 0 ||
		           !(wall_is_doorway(obj->segnum, conn_side) & WID_FLY_FLAG))
			return;
	}
	// Spread factor: an aim of 0 gives 8.0 and 255 about 1.03, so higher values shoot straighter.
	fix aim = F1_0 * 8 - ri.aim * 0x700;
	if (Seismic_tremor_magnitude) {
		fix temp = F1_0 - std::abs(Seismic_tremor_magnitude);
		if (temp < F1_0 / 2)
			temp = F1_0 / 2;
		aim = fixmul(aim, temp);
	}
	vms_vector fire_vec;
	// About half of the shots try to lead the player; the rest, and failed leads, aim at the
	// believed position with an error.
	if (!(d_rand() < 0x4000 && lead_player(obj, fire_point, believed_player_pos, gun_num, fire_vec))) {
		// At difficulty 0 err is 16, so each axis is off by up to 4 units times aim; at 4 it is
		// zero and the aim is exact.
		const int err = (4 - Difficulty_level) * 4;
		for (int count = 0; count < 4; ++count) {
			vms_vector bpp_diff;
			bpp_diff.x = believed_player_pos.x + fixmul(err * (d_rand() - 0x4000), aim);
			bpp_diff.y = believed_player_pos.y + fixmul(err * (d_rand() - 0x4000), aim);
			bpp_diff.z = believed_player_pos.z + fixmul(err * (d_rand() - 0x4000), aim);
			vm_vec_normalized_dir_quick(fire_vec, bpp_diff, fire_point);
			// Up to four tries for a direction within about 75 degrees of the facing; if none
			// fits, the last one is used all the same.
			if (vm_vec_dotprod(obj->orient.fvec, fire_vec) >= F1_0 / 4)
				break;
		}
	}
	int weapon = ri.weapon_type;
	if (ri.weapon_type2 != -1 && gun_num == 0)
		weapon = ri.weapon_type2;
	Laser_create_new_easy(fire_vec, fire_point, objnum, weapon, 1);
	if (network_game()) {
		ai_multi_send_robot_position(objnum, -1);
		multi_send_robot_fire(objnum, ai.current_gun, fire_vec);
	}
	create_awareness_event(obj, AWARENESS_ROBOT_FIRED);
	// Must follow each shot: without it the wait stays run out and the robot fires at every
	// chance.
	set_next_fire_time(obj, &ail, &ri, gun_num);
}

void do_ai_robot_hit_attack(object *robot, object *playerobj, const vms_vector &collision_point)
{
	ai_local &ail = Ai_local_info[objnum_of(robot)];
	const robot_info &ri = robot_of(robot);
	if (cheats.robots_hold_fire || playerobj->type == OBJ_GHOST || player_spectating() || !ri.attack_type ||
	    ail.next_fire > 0)
		return;
	// Contact is tested again here against the console player, and a cloaked player takes no hit.
	if (!player_cloaked() &&
	    vm_vec_dist_quick(ConsoleObject->pos, robot->pos) < robot->size + ConsoleObject->size + F1_0 * 2) {
		collide_player_and_nasty_robot(playerobj, robot, collision_point);
		fix &energy = Players[Player_num].energy;
		if (ri.energy_drain && energy) {
			energy -= ri.energy_drain * F1_0;
			if (energy < 0)
				energy = 0;
		}
	}
	// Recoil and wait follow even when the blow missed. Passing gun 1 makes the wait land in
	// next_fire, the one tested above, also for robots with a second weapon.
	robot->ctype.ai_info.goal_state = AIS_RECOIL;
	set_next_fire_time(robot, &ail, &ri, 1);
}

// Accelerates along vec_goal. With dot_based set, a robot drifting away from its facing first
// loses half its speed per call, so it turns its course rather than sliding on.
void move_towards_vector(object *objp, const vms_vector &vec_goal, int dot_based)
{
	physics_info &pptr = objp->mtype.phys_info;
	const robot_info &ri = robot_of(objp);
	vms_vector vel = pptr.velocity;
	vm_vec_normalize_quick(vel);
	fix dot = vm_vec_dotprod(vel, objp->orient.fvec);
	// Moves a thief's value from -1..1 to 0..1, so it keeps full thrust up to 60 degrees off its
	// facing where others manage about 41.
	if (ri.thief)
		dot = (F1_0 + dot) / 2;
	if (dot_based && dot < 3 * F1_0 / 4) {
		// Moving away from where it faces: brake and steer.
		pptr.velocity.x = pptr.velocity.x / 2 + fixmul(vec_goal.x, FrameTime * 32);
		pptr.velocity.y = pptr.velocity.y / 2 + fixmul(vec_goal.y, FrameTime * 32);
		pptr.velocity.z = pptr.velocity.z / 2 + fixmul(vec_goal.z, FrameTime * 32);
	} else {
		const int diff = Difficulty_level;
		// Thrust grows with difficulty: 64 * 5 / 4 = 80 units per second squared at 0, and 144 at
		// 4.
		pptr.velocity.x += fixmul(vec_goal.x, FrameTime * 64) * (diff + 5) / 4;
		pptr.velocity.y += fixmul(vec_goal.y, FrameTime * 64) * (diff + 5) / 4;
		pptr.velocity.z += fixmul(vec_goal.z, FrameTime * 64) * (diff + 5) / 4;
	}
	fix max_speed = ri.max_speed[Difficulty_level];
	// Chargers may go twice their listed speed.
	if (ri.attack_type || ri.thief || ri.kamikaze)
		max_speed *= 2;
	cap_speed(objp, max_speed);
}

void move_towards_player(object *objp, const vms_vector &vec_to_player)
{
	move_towards_vector(objp, vec_to_player, 1);
}

// fast_flag 0 does nothing, a negative value circles at the basic rate, and a positive one
// strengthens the dodge when the robot has the player in view.
void move_around_player(object *objp, const vms_vector &vec_to_player, int fast_flag)
{
	if (fast_flag == 0)
		return;
	const int objnum = objnum_of(objp);
	const fix ft = FrameTime * 32;
	const vms_vector &v = vec_to_player;
	vms_vector evade{};
	// Cases 0 and 1 turn the vector a quarter round the y axis, the others round the z axis; the
	// component on that axis is kept. For (1, 0, 0) the four results point to -z, +z, +y and -y.
	switch (evade_dir(objnum)) {
	case 0:
		evade = {fixmul(v.z, ft), fixmul(v.y, ft), fixmul(-v.x, ft)};
		break;
	case 1:
		evade = {fixmul(-v.z, ft), fixmul(v.y, ft), fixmul(v.x, ft)};
		break;
	case 2:
		evade = {fixmul(-v.y, ft), fixmul(v.x, ft), fixmul(v.z, ft)};
		break;
	default:
		evade = {fixmul(v.y, ft), fixmul(-v.x, ft), fixmul(v.z, ft)};
		break;
	}
	const robot_info &ri = robot_of(objp);
	if (fast_flag > 0 && vm_vec_dotprod(vec_to_player, objp->orient.fvec) > ri.field_of_view[Difficulty_level]) {
		// A healthy robot dodges harder: with fast_flag 2 and half its shields left the push is
		// multiplied by 2.5. Zero strength counts as full health to avoid the division.
		fix damage_scale = ri.strength ? fixdiv(objp->shields, ri.strength) : F1_0;
		if (damage_scale > F1_0)
			damage_scale = F1_0;
		else if (damage_scale < 0)
			damage_scale = 0;
		vm_vec_scale(evade, fast_flag * F1_0 + damage_scale);
	}
	vm_vec_add2(objp->mtype.phys_info.velocity, evade);
	// The object in slot 1 may circle faster than its maximum speed.
	if (objnum != 1)
		cap_speed(objp, ri.max_speed[Difficulty_level]);
}

void move_away_from_player(object *objp, const vms_vector &vec_to_player, int attack_type)
{
	physics_info &pptr = objp->mtype.phys_info;
	// The negative scale pushes straight back from the player; with attack_type a sideways push of
	// twice that rate along the robot's own axes is added, so a melee robot does not retreat in a
	// line.
	vm_vec_scale_add2(pptr.velocity, vec_to_player, -FrameTime * 16);
	if (attack_type) {
		const fix ft = FrameTime * 32;
		switch (evade_dir(objnum_of(objp))) {
		case 0:
			vm_vec_scale_add2(pptr.velocity, objp->orient.uvec, ft);
			break;
		case 1:
			vm_vec_scale_add2(pptr.velocity, objp->orient.uvec, -ft);
			break;
		case 2:
			vm_vec_scale_add2(pptr.velocity, objp->orient.rvec, ft);
			break;
		default:
			vm_vec_scale_add2(pptr.velocity, objp->orient.rvec, -ft);
			break;
		}
	}
	cap_speed(objp, robot_of(objp).max_speed[Difficulty_level]);
}

// Dodging an incoming weapon comes first and, while that weapon exists, rules out any other
// movement here. Otherwise melee robots, thieves and kamikazes charge or retreat, and the rest try
// to keep their distance.
void ai_move_relative_to_player(object *objp, ai_local *ailp, fix dist_to_player, const vms_vector &vec_to_player,
                                fix circle_distance, int evade_only, int player_visibility)
{
	ai_static &ai = objp->ctype.ai_info;
	const robot_info &ri = robot_of(objp);
	const int diff = Difficulty_level;
	const int t = ai.threat_weapon_num;
	// Object slots are reused, so the signature has to match as well; otherwise a newer weapon in
	// the slot would be taken for the threat.
	if (t >= 0 && t <= Highest_object_index && Objects[t].type == OBJ_WEAPON &&
	    Objects[t].signature == ai.threat_weapon_signature) {
		const object &dobj = Objects[t];
		vms_vector vec_to_laser;
		const fix dist_to_laser = vm_vec_normalized_dir_quick(vec_to_laser, dobj.pos, objp->pos);
		if (vm_vec_dotprod(vec_to_laser, objp->orient.fvec) <= ri.field_of_view[diff] && !ri.companion)
			return;
		vms_vector laser_fvec;
		if (dobj.render_type == RT_POLYOBJ)
			laser_fvec = dobj.orient.fvec;
		else {
			laser_fvec = dobj.mtype.phys_info.velocity;
			vm_vec_normalize_quick(laser_fvec);
		}
		vms_vector laser_vec_to_robot;
		vm_vec_normalized_dir_quick(laser_vec_to_robot, objp->pos, dobj.pos);
		// Dodge only if the weapon flies within about 29 degrees of the robot and is closer than
		// 80 units.
		if (vm_vec_dotprod(laser_fvec, laser_vec_to_robot) > SEVEN_EIGHTHS && dist_to_laser < F1_0 * 80) {
			ai_evaded = 1;
			move_around_player(objp, vec_to_player, ri.evade_speed[diff]);
		}
		return;
	}
	if (!ri.attack_type && !ri.thief && evade_only)
		return;
	// The threat is gone, so it is forgotten. Robots that leave at the test above keep the old
	// number, which the signature check then rejects.
	ai.threat_weapon_num = -1;
	if (ri.attack_type == 1) {
		// Just after a blow, while over a quarter of the wait remains, a melee robot pulls back:
		// three times in four straight away, else circling. Then it charges again.
		if ((ailp->next_fire > ri.firing_wait[diff] / 4 && dist_to_player < F1_0 * 30) || Player_is_dead ||
		    player_spectating()) {
			if (d_rand() >= 0x2000)
				move_away_from_player(objp, vec_to_player, 1);
			else
				move_around_player(objp, vec_to_player, -1);
		} else
			move_towards_player(objp, vec_to_player);
	} else if (ri.thief || ri.kamikaze)
		move_towards_player(objp, vec_to_player);
	else {
		// A number from 0 to 15 that differs between neighbouring slots, so a group spreads out.
		// With a circle distance of 20, slot 10 gets 0 and circles out to 30 units, slot 5 gets 15
		// and circles out to 180.
		const int objval = (objnum_of(objp) & 15) ^ 10;
		if (dist_to_player < circle_distance)
			move_away_from_player(objp, vec_to_player, 0);
		else if (dist_to_player < (3 + objval) * circle_distance / 2 && ailp->next_fire > -F1_0)
			move_around_player(objp, vec_to_player, -1);
		else if (-ailp->next_fire > F1_0 + (objval << 12) && player_visibility) {
			// The gun has been ready for over a second without a shot. The shifted time changes
			// every 4 s, and in 5 of its 16 values the robot circles; in the others it backs off.
			if ((((GameTime64 >> 18) & 15) ^ objval) <= 4)
				move_around_player(objp, vec_to_player, -1);
			else
				move_away_from_player(objp, vec_to_player, 0);
		} else
			move_towards_player(objp, vec_to_player);
	}
}

void move_towards_segment_center(object *objp)
{
	vms_vector segment_center, goal_dir;
	compute_segment_center(segment_center, &Segments[objp->segnum]);
	vm_vec_normalized_dir_quick(goal_dir, segment_center, objp->pos);
	move_towards_vector(objp, goal_dir, 1);
}

// A larger rate turns more slowly. The new facing is the old one plus the goal scaled by FrameTime
// / rate: 0.05 s at a rate of 0.5 adds a tenth of the goal vector.
void ai_turn_towards_vector(const vms_vector &goal_vector, object *objp, fix rate)
{
	if (rate == 0)
		return;
	if (objp->id == ROBOT_PHYSICS_TURN) {
		physics_turn_towards_vector(goal_vector, objp, rate);
		return;
	}
	vms_vector new_fvec = goal_vector;
	// Once nearly aligned the goal is taken as it is, which ends the turn instead of creeping
	// towards it.
	if (vm_vec_dotprod(goal_vector, objp->orient.fvec) < F1_0 - FrameTime / 2) {
		const fix new_scale = fixdiv(FrameTime, rate);
		vm_vec_scale(new_fvec, new_scale);
		vm_vec_add2(new_fvec, objp->orient.fvec);
		// A goal right behind the robot can cancel the facing and leave no direction; the goal
		// itself is used then.
		if (vm_vec_normalize_quick(new_fvec) < F1_0 / 256)
			new_fvec = goal_vector;
	}
	if (Seismic_tremor_magnitude) {
		vms_vector rand_vec;
		make_random_vector(rand_vec);
		const fix mass = robot_of(objp).mass;
		// Tremors shake light robots more than heavy ones; a mass of zero is left out because of
		// the division.
		if (mass)
			vm_vec_scale_add2(new_fvec, rand_vec, fixdiv(2 * Seismic_tremor_magnitude, mass));
	}
	// A copy, because the call writes the matrix that this vector comes from.
	const vms_vector rvec = objp->orient.rvec;
	vm_vector_2_matrix(objp->orient, new_fvec, nullptr, &rvec);
}

// Sets targets and turning speeds only; the angles move in ai_frame_animation. Returns 0 for a
// robot without guns, whose state is then not advanced here.
int do_silly_animation(object *objp)
{
	const robot_info &ri = robot_of(objp);
	const int num_guns = ri.n_guns;
	if (num_guns <= 0)
		return 0;
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	// A goal state outside the table is treated as rest before it is used as an index.
	const int goal = ai.goal_state >= 0 && ai.goal_state <= AIS_MAX ? static_cast<int>(ai.goal_state) : static_cast<int>(AIS_REST);
	const int robot_state = Ai_state_anim_xlate[goal];
	int scale = 1;
	if (ri.attack_type)
		scale = 24;
	else if (robot_state == AS_RECOIL || robot_state == AS_FLINCH)
		scale = 4;
	const int model = objp->rtype.pobj_info.model_num;
	const int n_models = model >= 0 && model < MAX_POLYGON_MODELS ? Polygon_models[model].n_models : 0;
	bool at_goal = true;
	for (int gun = 0; gun <= num_guns && gun < MAX_SUBMODELS; ++gun) {
		jointpos *jp_list = nullptr;
		const int n = robot_get_anim_state(&jp_list, objp->id, gun, robot_state);
		for (int joint = 0; joint < n; ++joint) {
			const int jointnum = jp_list[joint].jointnum;
			// Joints the model does not have are skipped, as the number indexes the angle arrays.
			if (jointnum < 0 || jointnum >= n_models || jointnum >= MAX_SUBMODELS)
				continue;
			const vms_angles &jp = jp_list[joint].angles;
			vms_angles &cur = objp->rtype.pobj_info.anim_angles[jointnum];
			vms_angles &goal_angles = ail.goal_angles[jointnum];
			vms_angles &delta = ail.delta_angles[jointnum];
			auto one = [&](fixang want, fixang now, fixang &g, fixang &d) {
				if (want == now)
					return;
				// Only the joints of gun 0 decide whether the pose is reached; the other guns may
				// still be moving.
				if (gun == 0)
					at_goal = false;
				g = want;
				// Angles wrap at 65536, so the shorter way round is chosen: from -30000 to 30000
				// the difference is 60000, over half a turn, and the joint turns downwards through
				// the wrap.
				const int delta_angle = want - now;
				int rate;
				if (delta_angle >= F1_0 / 2)
					rate = -ANIM_RATE;
				else if (delta_angle >= 0)
					rate = ANIM_RATE;
				else if (delta_angle >= -F1_0 / 2)
					rate = -ANIM_RATE;
				else
					rate = ANIM_RATE;
				// Divided by 16 to fit a 16-bit angle: 4096 * 24 would not, 6144 does.
				// ai_frame_animation multiplies by 16 again.
				d = static_cast<fixang>(rate * scale / 16);
			};
			one(jp.p, cur.p, goal_angles.p, delta.p);
			one(jp.b, cur.b, goal_angles.b, delta.b);
			one(jp.h, cur.h, goal_angles.h, delta.h);
		}
		if (at_goal) {
			// The pose is reached, so a recoil leads back to firing and a flinch to locking on,
			// without waiting for a new decision.
			ail.gun_achieved_state[gun] = ail.gun_goal_state[gun];
			if (ail.gun_goal_state[gun] == AIS_RECOIL)
				ail.gun_goal_state[gun] = AIS_FIRE;
			if (ail.gun_goal_state[gun] == AIS_FLINCH)
				ail.gun_goal_state[gun] = AIS_LOCK;
		}
	}
	// The only place here where the current state follows the goal, so a robot whose joints have
	// not arrived keeps its old state.
	if (at_goal)
		ai.current_state = ai.goal_state;
	return 1;
}

void ai_frame_animation(object *objp)
{
	const int model = objp->rtype.pobj_info.model_num;
	if (model < 0 || model >= MAX_POLYGON_MODELS)
		return;
	const int num_joints = Polygon_models[model].n_models;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	// Joint 0 is left alone, and the bounds keep the index inside both the model and the angle
	// arrays.
	for (int joint = 1; joint < num_joints && joint < MAX_SUBMODELS; ++joint) {
		vms_angles &cur = objp->rtype.pobj_info.anim_angles[joint];
		const vms_angles &goal = ail.goal_angles[joint];
		const vms_angles &delta = ail.delta_angles[joint];
		auto one = [](fixang &c, fixang g, fixang d) {
			// The cast wraps the difference to the shorter way round, matching the direction
			// chosen in do_silly_animation.
			const int delta_to_goal = static_cast<int16_t>(g - c);
			if (!delta_to_goal)
				return;
			const int step = fixmul(d, FrameTime) * 16;
			c = static_cast<fixang>(c + step);
			// Lands exactly on the goal when the step would pass it: with 100 left and a step of
			// 136 the joint stops at the goal instead of swinging back and forth around it.
			if (std::abs(delta_to_goal) < std::abs(step))
				c = g;
		};
		one(cur.p, goal.p, delta.p);
		one(cur.b, goal.b, delta.b);
		one(cur.h, goal.h, delta.h);
	}
}
