/*
 * Moves one object through one frame. do_physics_sim turns it, applies gravity, lets drag and
 * thrust change its velocity, then sweeps it along that velocity in repeated tries, each using up
 * part of the frame's time until a hit ends the move or the time or the tries run out. Afterwards
 * the velocity may be rebuilt from the distance really covered, and the object is put back into a
 * segment if it left the mine. The push and turn functions at the end move nothing themselves:
 * they set velocities or thrust for a later move to carry out. FrameTime is read throughout and
 * must not be zero.
 */
#include "world/physics.h"

#include <algorithm>
#include <cstdlib>

#include "data/gamedata.h"
#include "data/robot.h"
#include "platform/game_clock.h"
#include "world/ai_local.h"
#include "world/cheat_flags.h"
#include "world/collide.h"
#include "world/gameseg.h"
#include "world/hovrel.h"
#include "world/mission.h"
#include "world/object.h"
#include "world/player.h"
#include "world/scroll_camera.h"
#include "world/segment.h"
#include "world/wall.h"

// Any object's move that gets past the standstill test empties this list, so it has to be read
// before another object moves.
int phys_seglist[MAX_FVI_SEGS];
int n_phys_segs = 0;

namespace {

// Bank per unit of heading rate, about 0.154: half a turn a second asks for 0.077 of a turn, about
// 28 degrees.
constexpr fix TURNROLL_SCALE = 10082;
constexpr fix ROLL_RATE = 8192;  // an eighth of a turn per second
constexpr fix DAMP_ANG = 1024;   // levelling leaves smaller differences alone

bool is_zero(const vms_vector &v)
{
	return v.x == 0 && v.y == 0 && v.z == 0;
}

bool same(const vms_vector &a, const vms_vector &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

// orient = orient x the matrix of the angles.
void rotate_by(vms_matrix &orient, const vms_angles &a)
{
	vms_matrix rotmat, new_orient;
	vm_angles_2_matrix(rotmat, a);
	vm_matrix_x_matrix(new_orient, orient, rotmat);
	orient = new_orient;
}

// Whole drag steps in the frame and the rest as a fraction of a step.
void drag_steps(int &count, fix &r)
{
	// A FrameTime of 2184 gives 2 whole steps with 136 left over, so r is 136/1024, about 0.13.
	count = FrameTime / PHYSICS_FT_STEP;
	r = fixdiv(FrameTime % PHYSICS_FT_STEP, PHYSICS_FT_STEP);
}

// The segment's centre shifted along x by the object number, where an object goes that lies in
// no segment.
void put_at_segment_center(object *obj)
{
	// The offset is the object number in raw fix units, a tiny distance, and keeps two objects
	// sent to the same segment from sharing one point.
	compute_segment_center(obj->pos, &Segments[obj->segnum]);
	obj->pos.x += objnum_of(obj);
}

// An object whose position lies in no segment: a player returns to where this frame began when
// that lies in a segment, anything else to its segment's centre; weapons die.
void return_into_mine(object *obj)
{
	const int n = obj->type == OBJ_PLAYER ? find_point_seg(obj->last_pos, obj->segnum) : -1;
	if (n != -1) {
		obj->pos = obj->last_pos;
		// The segment found may differ from the present one, so the object is relinked; the centre
		// needs none, as segnum stays.
		obj_relink(objnum_of(obj), n);
	} else
		put_at_segment_center(obj);
	if (obj->type == OBJ_WEAPON)
		obj->flags |= OF_SHOULD_BE_DEAD;
}

bool outside_own_segment(const object *obj)
{
	// With radius 0 only the centre point counts, not the object's size.
	return get_seg_masks(obj->pos, obj->segnum, 0, __FILE__, __LINE__).centermask != 0;
}

// The bounce-twice rule: the first bounce is remembered, the second ends bouncing.
void count_bounce(physics_info &pi)
{
	if (!(pi.flags & PF_BOUNCES_TWICE))
		return;
	// Dropping PF_BOUNCE does not cancel the bounce in progress, whose wall_part the caller has
	// already multiplied; it takes effect from the next wall. Force fields throw the object back
	// regardless.
	if (pi.flags & PF_BOUNCED_ONCE)
		pi.flags &= static_cast<uint16_t>(~(PF_BOUNCE | PF_BOUNCED_ONCE | PF_BOUNCES_TWICE));
	else
		pi.flags |= PF_BOUNCED_ONCE;
}

// The master camera's object while there is one.
object *master_camera()
{
	// A number beyond the objects in use, or a slot since freed, counts as no camera.
	if (master_cam_objnum < 0 || master_cam_objnum > Highest_object_index || Objects[master_cam_objnum].type == OBJ_NONE)
		return nullptr;
	return &Objects[master_cam_objnum];
}

} // namespace

void check_and_fix_matrix(vms_matrix &m)
{
	// Built aside because the arguments point into m. Rounding in repeated fixed-point products
	// slowly skews a matrix, hence the rebuild after each turn.
	vms_matrix tempm;
	vm_vector_2_matrix(tempm, m.fvec, &m.uvec, nullptr);
	m = tempm;
}

void set_object_turnroll(object *obj)
{
	physics_info &pi = obj->mtype.phys_info;
	const fixang desired_bank = static_cast<fixang>(-fixmul(pi.rotvel.y, TURNROLL_SCALE));
	if (pi.turnroll == desired_bank)
		return;
	// The roll changes by at most ROLL_RATE x FrameTime, 273 at FrameTime 2184; the last step
	// takes just the remaining difference so that it does not swing past the target.
	fix max_roll = fixmul(ROLL_RATE, FrameTime);
	const fix delta_ang = desired_bank - pi.turnroll;
	if (std::abs(delta_ang) < max_roll)
		max_roll = delta_ang;
	else if (delta_ang < 0)
		max_roll = -max_roll;
	pi.turnroll = static_cast<fixang>(pi.turnroll + max_roll);
}

void do_physics_sim_rot(object *obj)
{
	physics_info &pi = obj->mtype.phys_info;
	if (is_zero(pi.rotvel) && is_zero(pi.rotthrust))
		return;
	// Rotational thrust is applied only inside this branch, so without drag it has no effect.
	if (pi.drag) {
		int count;
		fix r;
		drag_steps(count, r);
		// Turning is damped at 2.5 times the object's drag; the product is taken in 64 bits so
		// that it cannot overflow.
		const fix drag = static_cast<fix>(static_cast<int64_t>(pi.drag) * 5 / 2);
		if (pi.flags & PF_USES_THRUST) {
			const vms_vector accel{fixdiv(pi.rotthrust.x, pi.mass), fixdiv(pi.rotthrust.y, pi.mass),
			                       fixdiv(pi.rotthrust.z, pi.mass)};
			while (count--) {
				vm_vec_add2(pi.rotvel, accel);
				vm_vec_scale(pi.rotvel, F1_0 - drag);
			}
			vm_vec_scale_add2(pi.rotvel, accel, r);
			vm_vec_scale(pi.rotvel, F1_0 - fixmul(r, drag));
		} else if (!(pi.flags & PF_FREE_SPINNING)) {
			// Without thrust the steps fold into a single factor, and the vector is scaled once.
			fix total_drag = F1_0;
			while (count--)
				total_drag = fixmul(total_drag, F1_0 - drag);
			total_drag = fixmul(total_drag, F1_0 - fixmul(r, drag));
			vm_vec_scale(pi.rotvel, total_drag);
		}
	}

	// The turn roll is taken out while turning and put back after.
	if (pi.turnroll)
		rotate_by(obj->orient, {0, static_cast<fixang>(-pi.turnroll), 0});
	// The angles are listed as pitch, bank, heading, hence x, z, y. They must act on the unbanked
	// ship, or a heading change would partly pitch it.
	const vms_angles tangles{static_cast<fixang>(fixmul(pi.rotvel.x, FrameTime)),
	                         static_cast<fixang>(fixmul(pi.rotvel.z, FrameTime)),
	                         static_cast<fixang>(fixmul(pi.rotvel.y, FrameTime))};
	rotate_by(obj->orient, tangles);
	if (pi.flags & PF_TURNROLL)
		set_object_turnroll(obj);
	if (pi.turnroll)
		rotate_by(obj->orient, {0, pi.turnroll, 0});
	check_and_fix_matrix(obj->orient);
}

void do_physics_align_object(object *obj)
{
	const segment &seg = Segments[obj->segnum];
	// The side whose first normal lies nearest the object's up vector serves as the floor to level
	// to.
	fix largest_d = -F1_0;
	int best_side = 0;
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
		const fix d = vm_vec_dotprod(seg.sides[i].normals[0], obj->orient.uvec);
		if (d > largest_d) {
			largest_d = d;
			best_side = i;
		}
	}
	const side &s = seg.sides[best_side];
	vms_vector desired_upvec;
	if (get_num_faces(&s) == 2) {
		vm_vec_avg(desired_upvec, s.normals[0], s.normals[1]);
		vm_vec_normalize(desired_upvec);
	} else
		desired_upvec = s.normals[0];

	// When the forward vector is within 60 degrees of the wanted up vector or its opposite, that
	// vector is a poor guide to roll, so the object is left as it is.
	if (std::abs(vm_vec_dotprod(desired_upvec, obj->orient.fvec)) >= F1_0 / 2)
		return;
	vms_matrix temp_matrix;
	vm_vector_2_matrix(temp_matrix, obj->orient.fvec, &desired_upvec, nullptr);
	// Adding turnroll discounts the bank that set_object_turnroll put in; levelling would
	// otherwise work against each turn.
	const fix delta_ang = vm_vec_delta_ang(obj->orient.uvec, temp_matrix.uvec, &obj->orient.fvec) +
	                      obj->mtype.phys_info.turnroll;
	if (std::abs(delta_ang) <= DAMP_ANG)
		return;
	fix roll_ang = fixmul(FrameTime, ROLL_RATE);
	if (std::abs(delta_ang) < roll_ang)
		roll_ang = delta_ang;
	else if (delta_ang < 0)
		roll_ang = -roll_ang;
	rotate_by(obj->orient, {0, static_cast<fixang>(roll_ang), 0});
}

void do_gravity(object *obj)
{
	if (!gravity_on || !gravity || obj->type == OBJ_CAMERA || obj->id == 33)
		return;
	// Over one second the frame times add up to 65536, so a gravity of 10 takes 10.0 off the
	// vertical velocity.
	obj->mtype.phys_info.velocity.y -= gravity * FrameTime;
	if (obj->type == OBJ_WEAPON)
		weapon_drag_orientation(obj);
}

void fix_illegal_wall_intersection(object *obj, const vms_vector &)
{
	if (obj->type != OBJ_ROBOT && obj->type != OBJ_PLAYER && obj->type != OBJ_CAMERA && obj->type != OBJ_SPECTATOR)
		return;
	int hseg = -1, hside = -1, hface = -1;
	if (object_intersects_wall_d(obj, &hseg, &hside, &hface) && hseg != -1 && hside != -1) {
		// The push is 10 units a second, a third of a unit in a 1/30 s frame, so a deep overlap
		// takes several frames to clear.
		vm_vec_scale_add2(obj->pos, Segments[hseg].sides[hside].normals[0], 10 * FrameTime);
		update_object_seg(obj);
	}
}

void do_physics_sim(object *obj)
{
	const int objnum = objnum_of(obj);
	physics_info &pi = obj->mtype.phys_info;
	const int orig_segnum = obj->segnum;

	// Turning and gravity come before the standstill test, so an object at rest can still spin or
	// begin to fall.
	do_physics_sim_rot(obj);
	do_gravity(obj);
	if (is_zero(pi.velocity) && is_zero(pi.thrust))
		return;

	n_phys_segs = 0;
	const vms_vector start_pos = obj->pos;

	if (pi.drag) {
		int count;
		fix r;
		drag_steps(count, r);
		const fix drag = pi.drag;
		if (pi.flags & PF_USES_THRUST) {
			// The scrolling camera carries the ship along.
			if (obj == ConsoleObject && !Player_is_dead && camera_wall_state == 0)
				if (const object *cam = master_camera())
					vm_vec_add2(pi.thrust, cam->mtype.phys_info.thrust);
			vms_vector accel;
			// An object that has drag and uses thrust needs a nonzero mass here.
			vm_vec_copy_scale(accel, pi.thrust, fixdiv(F1_0, pi.mass));
			const bool have_accel = !is_zero(accel);
			while (count--) {
				// Each step adds thrust first and damps the sum; set_thrust_from_velocity is
				// worked out for this order.
				if (have_accel)
					vm_vec_add2(pi.velocity, accel);
				vm_vec_scale(pi.velocity, F1_0 - drag);
			}
			vm_vec_scale_add2(pi.velocity, accel, r);
			vm_vec_scale(pi.velocity, F1_0 - fixmul(r, drag));
		} else {
			fix total_drag = F1_0;
			while (count--)
				total_drag = fixmul(total_drag, F1_0 - drag);
			total_drag = fixmul(total_drag, F1_0 - fixmul(r, drag));
			vm_vec_scale(pi.velocity, total_drag);
		}
	}

	const fix sim_time_total = std::max(FrameTime, PHYSICS_FT_MINIMAL);
	fix sim_time = sim_time_total;
	int count = 0;
	bool bounced = false, obj_stopped = false;
	// The extra element holds the -1 that ends the list; it is written again before each cast
	// because a new entry overwrites it.
	int ignore_obj_list[MAX_IGNORE_OBJS + 1];
	int n_ignore_objs = 0;
	int fate = HIT_NONE;
	fvi_info hit_info;

	for (;;) {
		vms_vector frame_vec;
		vm_vec_copy_scale(frame_vec, pi.velocity, sim_time);
		if (is_zero(frame_vec))
			break;
		if (++count > PHYSICS_MAX_TRIES)
			break;
		vms_vector new_pos;
		vm_vec_add(new_pos, obj->pos, frame_vec);
		ignore_obj_list[n_ignore_objs] = -1;
		fvi_query fq{&obj->pos, &new_pos, obj->segnum, obj->size, static_cast<int16_t>(objnum), ignore_obj_list,
		             FQ_CHECK_OBJS};
		if (obj->type == OBJ_WEAPON)
			fq.flags |= FQ_TRANSPOINT;
		if (obj->type == OBJ_PLAYER)
			fq.flags |= FQ_GET_SEGLIST;
		fate = find_vector_intersection(&fq, &hit_info);

		// Mines and powerups in the way do not use up a try.
		if (fate == HIT_OBJECT) {
			const object &o = Objects[hit_info.hit_object];
			if ((o.type == OBJ_WEAPON && (o.id == PROXIMITY_ID || o.id == SUPERPROX_ID)) || o.type == OBJ_POWERUP)
				--count;
		}

		if (obj->type == OBJ_PLAYER) {
			// A try starts in the segment where the last one ended, so the shared entry is
			// dropped: 4, 7 followed by 7, 9 gives 4, 7, 9.
			if (n_phys_segs && hit_info.n_segs && phys_seglist[n_phys_segs - 1] == hit_info.seglist[0])
				--n_phys_segs;
			for (int i = 0; i < hit_info.n_segs && n_phys_segs < MAX_FVI_SEGS - 1; ++i)
				phys_seglist[n_phys_segs++] = hit_info.seglist[i];
		}

		const int iseg = hit_info.hit_seg;
		const int wall_hit_side = hit_info.hit_side, wall_hit_seg = hit_info.hit_side_seg;
		// Without an end segment the object stays where this try began.
		if (iseg == -1) {
			if (obj->type == OBJ_WEAPON)
				obj->flags |= OF_SHOULD_BE_DEAD;
			break;
		}

		const vms_vector save_pos = obj->pos;
		const int save_seg = obj->segnum;
		obj->pos = hit_info.hit_pnt;
		if (iseg != obj->segnum)
			obj_relink(objnum, iseg);

		// Both outcomes end the move at once: the velocity stays as it is, and the scaling and
		// levelling below are skipped.
		if (outside_own_segment(obj)) {
			// A segment that holds the point takes the object; none puts it back into the mine.
			if (!update_object_seg(obj))
				return_into_mine(obj);
			return;
		}

		vms_vector moved_vec;
		vm_vec_sub(moved_vec, obj->pos, save_pos);
		const fix actual_dist = vm_vec_mag(moved_vec);
		fix moved_time;
		if (fate == HIT_WALL && vm_vec_dotprod(moved_vec, frame_vec) < 0) {
			// The cast moved it backwards: stay where the try began.
			obj->pos = save_pos;
			if (save_seg != obj->segnum)
				obj_relink(objnum, save_seg);
			// No time was used, so the wall handling sees no impact speed and the next try has all
			// the remaining time.
			moved_time = 0;
		} else {
			const fix attempted_dist = vm_vec_mag(frame_vec);
			const fix old_sim_time = sim_time;
			// The time left shrinks by the share of the distance covered: with 2184 to go and 1.0
			// of 4.0 units done, 1638 remain and moved_time is 546.
			sim_time = fixmuldiv(sim_time, attempted_dist - actual_dist, attempted_dist);
			moved_time = old_sim_time - sim_time;
			// Rounding can make the distance covered exceed the one attempted, which would leave
			// negative time; such a try counts as taking none.
			if (sim_time < 0 || sim_time > old_sim_time) {
				sim_time = old_sim_time;
				moved_time = 0;
			}
		}

		if (fate == HIT_WALL) {
			vm_vec_sub(moved_vec, obj->pos, save_pos);
			// Speed into the wall is the distance moved against its normal over the time taken:
			// -0.5 units in 1/64 s gives 32.0.
			fix wall_part = vm_vec_dotprod(moved_vec, hit_info.hit_wallnorm);
			fix hit_speed = 0;
			if (wall_part != 0 && moved_time > 0)
				hit_speed = -fixdiv(wall_part, moved_time);
			if (hit_speed > 0 || obj->type == OBJ_WEAPON || obj->type == OBJ_DEBRIS || obj->type == OBJ_CAMERA)
				collide_object_with_wall(obj, hit_speed, wall_hit_seg, wall_hit_side, hit_info.hit_pnt);
			if (obj->type == OBJ_PLAYER)
				scrape_player_on_wall(obj, wall_hit_seg, wall_hit_side, hit_info.hit_pnt);
			hovrel_do_friction(obj);
			if (obj->flags & OF_SHOULD_BE_DEAD)
				break;

			const int tmap = Segments[wall_hit_seg].sides[wall_hit_side].tmap_num;
			const bool forcefield = tmap >= 0 && tmap < MAX_TEXTURES && (TmapInfo[tmap].flags & TMI_FORCE_FIELD);
			// Force fields are excepted, so they throw back even an object that sticks.
			if (!forcefield && (pi.flags & PF_STICK)) {
				add_stuck_object(obj, wall_hit_seg, wall_hit_side);
				pi.velocity = vmd_zero_vector;
				obj_stopped = true;
				break;
			}
			wall_part = vm_vec_dotprod(hit_info.hit_wallnorm, pi.velocity);
			// A slow approach is raised to 1.0, so that the correction below drives the object off
			// the wall: at -0.25 it leaves with 0.75.
			if (wall_part > -F1_0 && wall_part < 0)
				wall_part = -F1_0;
			else if (wall_part > 0 && wall_part < F1_0)
				wall_part = F1_0;
			bool limit_speed = false;
			if (forcefield) {
				wall_part = static_cast<fix>(static_cast<int64_t>(wall_part) * (obj->type == OBJ_PLAYER ? 4 : 2));
				limit_speed = true;
				count_bounce(pi);
				bounced = true;
			} else if (pi.flags & PF_BOUNCE) {
				wall_part = static_cast<fix>(static_cast<int64_t>(wall_part) * 2);
				count_bounce(pi);
				bounced = true;
			}
			// For an approach at -20.0, the plain wall_part leaves 0 and the object slides;
			// doubled it gives +20.0, a mirror bounce; times four, a ship in a force field, +60.0.
			vm_vec_scale_add2(pi.velocity, hit_info.hit_wallnorm, -wall_part);
			if (limit_speed) {
				const fix vel = vm_vec_mag_quick(pi.velocity);
				if (vel > MAX_OBJECT_VEL)
					vm_vec_scale(pi.velocity, fixdiv(MAX_OBJECT_VEL, vel));
			}
			if (bounced && obj->type == OBJ_WEAPON) {
				// The up vector is copied because the call overwrites orient; it guides the roll
				// while the weapon's nose follows the new velocity.
				const vms_vector up = obj->orient.uvec;
				vm_vector_2_matrix(obj->orient, pi.velocity, &up, nullptr);
			}
			continue;
		}

		if (fate == HIT_OBJECT) {
			object *other = &Objects[hit_info.hit_object];
			const vms_vector old_vel = pi.velocity;
			// The contact point lies between the centres at the other's share of the two sizes.
			vms_vector pos_hit;
			vm_vec_sub(pos_hit, obj->pos, other->pos);
			// With sizes 3.0 for the other and 1.0 for this object, the point is three quarters of
			// the way from the other's centre.
			vm_vec_scale_add(pos_hit, other->pos, pos_hit, fixdiv(other->size, other->size + obj->size));
			collide_two_objects(obj, other, pos_hit);
			if (obj->flags & OF_SHOULD_BE_DEAD)
				break;
			// An unchanged velocity means the other object did not stop this one, as with a
			// persistent object: it joins the ignore list, or the next cast would hit it again.
			if ((pi.flags & PF_PERSISTENT) || same(old_vel, pi.velocity)) {
				if (n_ignore_objs < MAX_IGNORE_OBJS)
					ignore_obj_list[n_ignore_objs++] = hit_info.hit_object;
				continue;
			}
			// Otherwise the rest of the frame's time is dropped, and the new velocity acts from
			// the next move.
			break;
		}
		break;
	}

	// One undisturbed cast records 0 retries. At count 0 the previous value is kept.
	if (obj->control_type == CT_AI && count > 0)
		Ai_local_info[objnum].retry_count = count - 1;

	if (FrameTime < sim_time_total) {
		// The move was simulated over the minimal time: keep the frame's share of it.
		vms_vector moved;
		vm_vec_sub(moved, obj->pos, start_pos);
		// A FrameTime of 1092 is half the minimal time, so half the move is kept. This precedes
		// the velocity rebuild, which divides by the real FrameTime and would otherwise get double
		// the speed.
		const fix scale = static_cast<fix>(65536.0 / (static_cast<double>(sim_time_total) / FrameTime));
		vm_vec_scale_add(obj->pos, start_pos, moved, scale);
		if (outside_own_segment(obj) && !update_object_seg(obj))
			put_at_segment_center(obj);
	}

	if (!obj_stopped && !bounced &&
	    (obj->type == OBJ_PLAYER || obj->type == OBJ_ROBOT || obj->type == OBJ_DEBRIS || obj->type == OBJ_CAMERA) &&
	    (fate == HIT_WALL || fate == HIT_OBJECT || fate == HIT_BAD_P0)) {
		// After a slide or a blocked move the velocity becomes the distance really covered per
		// second, so pressing into a corner builds up no speed. Bounced objects keep their
		// reflected velocity.
		vms_vector moved_v;
		vm_vec_sub(moved_v, obj->pos, start_pos);
		vm_vec_copy_scale(pi.velocity, moved_v, fixdiv(F1_0, FrameTime));
	}

	fix_illegal_wall_intersection(obj, start_pos);

	if (pi.flags & PF_LEVELLING)
		do_physics_align_object(obj);

	// A ship that ended up behind a side it may not fly through goes back to its size's distance
	// in front of it.
	if (obj->type == OBJ_PLAYER && obj->segnum != orig_segnum && !(obj == ConsoleObject && cheats.ghostphysics)) {
		// Only a direct neighbour of the starting segment is checked; -1 means the two share no
		// side.
		const int sidenum = find_connect_side(&Segments[obj->segnum], &Segments[orig_segnum]);
		if (sidenum != -1 && !(side_doorway_flags(orig_segnum, sidenum) & WID_FLY_FLAG)) {
			int vertex_list[4];
			get_side_verts(vertex_list, orig_segnum, sidenum);
			const int vertnum = *std::min_element(vertex_list, vertex_list + 4);
			const side &s = Segments[orig_segnum].sides[sidenum];
			const fix dist = vm_dist_to_plane(start_pos, s.normals[0], Vertices[vertnum]);
			// Measured from the start position, so the whole frame's movement is dropped: at size
			// 4.7 and 2.5 in front of the plane, the ship moves 2.2 outward.
			vm_vec_scale_add(obj->pos, start_pos, s.normals[0], obj->size - dist);
			update_object_seg(obj);
		}
	}

	// Checked last because the steps above may have moved the object again.
	if (outside_own_segment(obj) && find_object_seg(obj) == -1)
		return_into_mine(obj);
}

void phys_apply_force(object *obj, const vms_vector &force_vec)
{
	if (obj->movement_type != MT_PHYSICS || obj->mtype.phys_info.mass == 0)
		return;
	vm_vec_scale_add2(obj->mtype.phys_info.velocity, force_vec, fixdiv(F1_0, obj->mtype.phys_info.mass));
}

void physics_set_rotvel_and_saturate(fix *dest, fix delta)
{
	// A reversal slower than 1/8 turn a second is stored at a quarter: against a positive value,
	// -0.1 becomes -0.025, while -0.2 is stored whole. Nothing caps large values.
	const bool reverses = (delta < 0 && *dest > 0) || (delta > 0 && *dest < 0);
	if (reverses && std::abs(delta) < F1_0 / 8)
		*dest = delta / 4;
	else
		*dest = delta;
}

void physics_turn_towards_vector(const vms_vector &goal_vector, object *obj, fix rate)
{
	if (is_zero(goal_vector))
		return;
	// A longer time to turn, so a morphing object turns at half speed.
	if (obj->control_type == CT_MORPH)
		rate *= 2;
	vms_angles dest_angles{}, cur_angles{};
	vm_extract_angles_vector(dest_angles, goal_vector);
	vm_extract_angles_vector(cur_angles, obj->orient.fvec);
	// Takes the shorter way round: from 0.9 to 0.1 of a turn the difference is -0.8, which becomes
	// +0.2.
	auto wrapped = [](fix d) {
		if (d > F1_0 / 2)
			return d - F1_0;
		if (d < -F1_0 / 2)
			return d + F1_0;
		return d;
	};
	fix delta_p = fixdiv(wrapped(dest_angles.p - cur_angles.p), rate);
	fix delta_h = fixdiv(wrapped(dest_angles.h - cur_angles.h), rate);
	// Slow turns are sped up fourfold so that the last bit does not drag on: 0.05 becomes 0.2.
	if (std::abs(delta_p) < F1_0 / 16)
		delta_p *= 4;
	if (std::abs(delta_h) < F1_0 / 16)
		delta_h *= 4;
	physics_info &pi = obj->mtype.phys_info;
	physics_set_rotvel_and_saturate(&pi.rotvel.x, delta_p);
	physics_set_rotvel_and_saturate(&pi.rotvel.y, delta_h);
	pi.rotvel.z = 0;
}

void phys_apply_rot(object *obj, const vms_vector &force_vec)
{
	if (obj->movement_type != MT_PHYSICS)
		return;
	const fix mass = obj->mtype.phys_info.mass;
	const fix vecmag = vm_vec_mag(force_vec) / 8;
	fix rate;
	// A force this weak gets a slow four-second turn; the mass test also keeps the quotient below
	// from overflowing.
	if (vecmag < F1_0 / 256 || vecmag < mass / 16384)
		rate = 4 * F1_0;
	else {
		// Harder hits turn faster, down to a floor: mass 4.0 and force 64.0 give 0.5 s, while
		// force 256.0 gives 0.125, raised to 0.25 for a robot.
		rate = fixdiv(mass, vecmag);
		rate = std::max(rate, obj->type == OBJ_ROBOT ? F1_0 / 4 : F1_0 / 2);
	}

	// A robot that is hit pauses its AI for a moment, unless it steals or attacks by contact.
	if (obj->type == OBJ_ROBOT && obj->id < MAX_ROBOT_TYPES && !Robot_info[obj->id].thief &&
	    !Robot_info[obj->id].attack_type) {
		int8_t &skip = obj->ctype.ai_info.skip_ai_count;
		// Hits stop adding to the pause once it stands above about 0.75 s.
		if (skip * FrameTime <= 0xbfff) {
			// t is how many frames make 1/8 s. At FrameTime 2184 it is 3.75: three frames are
			// added, and a fourth in about three cases out of four, so the average comes out
			// right.
			const fix t = fixdiv(F1_0, 8 * FrameTime);
			int n = skip + f2i(t);
			if (d_rand() * 2 < (t & 0xffff))
				++n;
			// The count is a byte: very short frames must not wrap it.
			skip = static_cast<int8_t>(std::min(n, 127));
		}
	}
	physics_turn_towards_vector(force_vec, obj, rate);
}

void set_thrust_from_velocity(object *obj)
{
	physics_info &pi = obj->mtype.phys_info;
	// With drag 0.25 and mass 1.0, k is 1/3: velocity 30.0 gets thrust 10.0, and (30 + 10) x 0.75
	// is 30 again. Drag must stay below 1.0.
	const fix k = fixmuldiv(pi.mass, pi.drag, F1_0 - pi.drag);
	vm_vec_copy_scale(pi.thrust, pi.velocity, k);
}
