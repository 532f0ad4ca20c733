/*
 * Runs the stations of a level once per frame: robot makers turn stored energy into robots, while
 * fuel and repair centers regain capacity. A maker is a two-state machine kept in its station's
 * flag and timer. State 0 waits, checks the population and pushes out an occupant, then starts the
 * materialization effect; state 1 waits for half of that effect, pays the energy and creates the
 * robot. The station number, tagged with a high bit, is stored in each robot made here, so that a
 * later pass can count how many still exist.
 */
#include "combat/matcen.h"

#include <algorithm>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/damage.h"
#include "combat/fireball.h"
#include "combat/morph.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "world/ai_local.h"
#include "world/collide.h"
#include "world/game_mode.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/player.h"
#include "world/segment.h"
#include "world/wall.h"

namespace {

constexpr int SOUND_ROBOT_HIT = 20;
constexpr int SOUND_PLAYER_GOT_HIT = 71;
constexpr int VCLIP_PLAYER_HIT = 1;

// Where a robot maker throws what it made: towards the centre of the last open side of the
// object's segment.
void matcen_exit_direction(const object *objp, vms_vector &exit_dir)
{
	// Side 0 is the fallback when no side is open. The result is not normalized, so callers must
	// do that before using it as a direction.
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

} // namespace

void collide_player_and_materialization_center(object *objp)
{
	call_trace("collide_player_and_materialization_center %d\n", objnum_of(objp));
	digi_link_sound_to_pos(SOUND_PLAYER_GOT_HIT, objp->segnum, 0, objp->pos, 0, F1_0);
	object_create_explosion(objp->segnum, objp->pos, F1_0 * 5, VCLIP_PLAYER_HIT);
	// Sound and explosion happen for whichever player was touched, but the push and the damage
	// apply to the local player alone, and not while spectating.
	if (objp->id != Player_num || (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING))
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
	call_trace("collide_robot_and_materialization_center %d\n", objnum_of(objp));
	digi_link_sound_to_pos(SOUND_ROBOT_HIT, objp->segnum, 0, objp->pos, 0, F1_0);
	const robot_info *ri = robot_type_of(objp);
	// The explosion is three eighths of the robot's size: a size of 8.0 gives 8 / 2 * 3 / 4 = 3.0.
	if (ri && ri->exp1_vclip_num > -1)
		object_create_explosion(objp->segnum, objp->pos, (objp->size / 2 * 3) / 4, ri->exp1_vclip_num);
	vms_vector exit_dir;
	matcen_exit_direction(objp, exit_dir);
	vm_vec_normalize_quick(exit_dir);
	bump_one_object(objp, exit_dir, F1_0 * 8);
	apply_damage_to_robot(objp, F1_0, -1);
}

// Returns null for an id outside the robot table, a model outside the model table or a failed
// object creation, so callers must check before using the result.
object *create_morph_robot(segment *segp, const vms_vector &object_pos, int object_id)
{
	const int segnum = static_cast<int>(segp - Segments);
	if (object_id < 0 || object_id >= N_robot_types)
		return nullptr;
	const robot_info &ri = Robot_info[object_id];
	if (ri.model_num < 0 || ri.model_num >= N_polygon_models)
		return nullptr;
	player &plr = Players[Player_num];
	++plr.level_robots;
	++plr.total_robots;

	const int objnum = obj_create(OBJ_ROBOT, static_cast<uint8_t>(object_id), segnum, object_pos,
	                              &vmd_identity_matrix, Polygon_models[ri.model_num].rad, CT_AI, MT_PHYSICS, RT_POLYOBJ);
	if (objnum < 0)
		return nullptr;
	object &obj = Objects[objnum];
	obj.rtype.pobj_info.model_num = ri.model_num;
	obj.rtype.pobj_info.subobj_flags = 0;
	obj.mtype.phys_info.mass = ri.mass;
	obj.mtype.phys_info.drag = ri.drag;
	obj.mtype.phys_info.flags |= PF_LEVELLING;
	obj.shields = ri.strength;
	init_ai_object(objnum, ri.behavior, segnum);
	create_n_segment_path(&obj, 6, -1);
	// Set last, so the mode follows the robot type's behavior whatever the two calls above left
	// there.
	Ai_local_info[objnum].mode = ai_behavior_to_mode(ri.behavior);
	return &obj;
}

// The robot types the maker may make that the robot table holds, in type order.
static int legal_robot_types(const matcen_info &mi, int (&types)[64])
{
	// Bit 5 of word 1 is type 37. Two words of 32 bits can never overflow the 64 entries, and the
	// caller must handle a count of 0.
	int n = 0;
	for (int word = 0; word < 2; ++word)
		for (int bit = 0; bit < 32; ++bit)
			if (mi.robot_flags[word] & (1u << bit)) {
				const int type = word * 32 + bit;
				if (type < N_robot_types)
					types[n++] = type;
			}
	return n;
}

// One robot maker's frame.
static void robotmaker_proc(fuelcen *robotcen)
{
	if (!robotcen->enabled)
		return;
	// A disable_time of zero or less on entry means no time limit. When the countdown runs out,
	// the maker still finishes this frame and stops at the check above on the next one.
	if (robotcen->disable_time > 0) {
		robotcen->disable_time -= FrameTime;
		if (robotcen->disable_time <= 0)
			robotcen->enabled = 0;
	}
	// In a network game only the master of a robot game makes robots; the countdown above still
	// runs on the other machines.
	if (multiplayer() && !((Game_mode & GAME_MODE_ROBOTS) && multi_i_am_master()))
		return;
	if (robotcen->capacity < EnergyToCreateOneRobot)
		return;

	const int segnum = robotcen->segnum;
	matcen_info *mi = nullptr;
	if (robot_maker_station(segnum, &mi) != robotcen)
		return;
	if (!mi->robot_flags[0] && !mi->robot_flags[1])
		return;
	const player &plr = Players[Player_num];
	// Robots made here raise level_robots, so they use up this allowance until they are killed.
	if (plr.level_robots - plr.level_kills >= Gamesave_num_org_robots + Num_extry_robots)
		return;

	const int station = static_cast<int>(robotcen - Station);
	// Station 3 becomes 0x83. The field in the object is signed, hence the cast back to uint8_t
	// when robots are counted below.
	const uint8_t creator = static_cast<uint8_t>(station | 0x80);
	robotcen->timer += FrameTime;

	switch (robotcen->flag) {
	case 0: {
		fix top_time;
		if (multiplayer()) {
			top_time = F1_0 * 5;
		} else {
			const fix dist_to_player = vm_vec_dist_quick(ConsoleObject->pos, robotcen->center);
			// Nearer players get robots sooner: at distance 128 the wait is 2 + 2 seconds plus up
			// to one more. The random part is rolled anew each frame, so the threshold varies
			// while the timer climbs.
			top_time = dist_to_player / 64 + d_rand() * 2 + F1_0 * 2;
			if (top_time > F1_0 * 5)
				top_time = F1_0 * 5 + d_rand();
			if (top_time < F1_0 * 2)
				top_time = F1_0 * 3 / 2 + d_rand() * 2;
		}
		if (robotcen->timer <= top_time)
			break;

		int count = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && static_cast<uint8_t>(Objects[i].matcen_creator) == creator)
				++count;
		// At difficulty 2, five living robots still allow another and six do not. Halving the
		// timer delays the next count instead of repeating it every frame.
		if (count > Difficulty_level + 3) {
			robotcen->timer /= 2;
			break;
		}

		// Whatever sits in the maker is pushed out first.
		int steps = 0;
		// The step limit ends the walk even if the object list were to loop. Only the first robot
		// or player found is pushed, then the maker waits out the rest of a half-spent timer.
		for (int objnum = Segments[segnum].objects; objnum != -1 && steps < MAX_OBJECTS;
		     objnum = Objects[objnum].next, ++steps) {
			object &o = Objects[objnum];
			if (o.type == OBJ_ROBOT) {
				collide_robot_and_materialization_center(&o);
				robotcen->timer = top_time / 2;
				return;
			}
			if (o.type == OBJ_PLAYER) {
				collide_player_and_materialization_center(&o);
				robotcen->timer = top_time / 2;
				return;
			}
		}

		vms_vector cur_object_loc;
		compute_segment_center(cur_object_loc, &Segments[segnum]);
		const int objnum = object_create_explosion(segnum, cur_object_loc, i2f(10), VCLIP_MORPHING_ROBOT);
		if (objnum != -1)
			extract_orient_from_segment(Objects[objnum].orient, &Segments[segnum]);
		if (Vclip[VCLIP_MORPHING_ROBOT].sound_num > -1)
			digi_link_sound_to_pos(Vclip[VCLIP_MORPHING_ROBOT].sound_num, segnum, 0, cur_object_loc, 0, F1_0);
		robotcen->flag = 1;
		robotcen->timer = 0;
		break;
	}
	case 1: {
		if (robotcen->timer <= Vclip[VCLIP_MORPHING_ROBOT].play_time / 2)
			break;
		// Energy is paid and the state reset before a type is picked, so the early exits below
		// also return to waiting.
		robotcen->capacity -= EnergyToCreateOneRobot;
		robotcen->flag = 0;
		robotcen->timer = 0;

		int types[64];
		const int num_types = legal_robot_types(*mi, types);
		if (!num_types)
			break;
		// Scales the roll to an index: with 5 types, a roll of 20000 gives 100000 / 32768 = 3.
		const int type = num_types == 1 ? types[0] : types[(d_rand() * num_types) / 32768];
		vms_vector cur_object_loc;
		compute_segment_center(cur_object_loc, &Segments[segnum]);
		object *obj = create_morph_robot(&Segments[segnum], cur_object_loc, type);
		if (!obj)
			break;
		if (multiplayer())
			multi_send_create_robot(station, objnum_of(obj), type);
		obj->matcen_creator = static_cast<int8_t>(creator);
		vms_vector direction;
		vm_vec_sub(direction, ConsoleObject->pos, obj->pos);
		vm_vector_2_matrix(obj->orient, direction, &obj->orient.uvec, nullptr);
		morph_start(obj);
		break;
	}
	default:
		robotcen->flag = 0;
		robotcen->timer = 0;
		break;
	}
}

void fuelcen_update_all()
{
	for (int i = 0; i < Num_fuelcenters; ++i) {
		fuelcen &st = Station[i];
		if (st.type == SEGMENT_IS_ROBOTMAKER) {
			// Suspending robots also freezes the makers' timers, since those advance only inside
			// this call.
			if (!(Game_suspended & SUSP_ROBOTS))
				robotmaker_proc(&st);
		} else if ((st.type == SEGMENT_IS_FUELCEN || st.type == SEGMENT_IS_REPAIRCEN) && st.max_capacity > 0 &&
		           PlayerSegment != &Segments[st.segnum]) {
			// Refilling stops at max_capacity and pauses while the player is in the station's
			// segment.
			st.capacity = std::min(st.capacity + fixmul(FrameTime, Fuelcen_refill_speed), st.max_capacity);
		}
	}
}
