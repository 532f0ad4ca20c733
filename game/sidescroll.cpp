/*
 * Runs a side-scrolling mode on top of the 3D game: objects are held on a plane of constant x
 * while a set of camera objects scrolls along z or follows the ship. Level set-up saves the start
 * positions and settings that the frame driver relies on later. Each frame then forces the
 * settings, aligns objects, moves the cameras, and compares the ship, shots and robots with the
 * edge of the view. That last part rests on onscreen_ratio, which measures from the sub camera
 * against the pushbox, so the cameras have to be in step before it is asked.
 */
#include "game/sidescroll.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/damage.h"
#include "combat/weapon.h"
#include "data/robot.h"
#include "game/camera.h"
#include "game/checkpoint.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "util/config.h"
#include "util/console.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/object.h"
#include "world/player_config.h"

int level_scroll_rate = 0;
fix camera_speed = 0;
fix last_camera_speed = 0;
fix x_pos = 0;
vms_matrix forward_orient = vmd_identity_matrix;
vms_matrix backward_orient = vmd_identity_matrix;
int cam_trigger_num = 0;
int previous_cam_segment = 0;
int last_checkpoint_cam_trigger = 0;
fix default_pyro_drag = 0;
int og_brightness_value = 0;
int last_key_state = 0;
fix64 transition_time = 0;
fix camera_zoom[MAX_CAMERA_ZOOMS] = {};

namespace {

constexpr int STATUS_BAR_COCKPIT = 2;
// Shots that may fly out of view: ids of weapons that must live on whatever the view shows.
constexpr int OFFSCREEN_KEPT_WEAPONS[] = {17, 51, 53};
constexpr int OBJ_COOP_START = 14;
constexpr int OBJ_MARKER_TYPE = 15;

// Clamps instead of wrapping: a rate of 15340 times 140000 is just past the 32-bit limit and would
// otherwise turn negative, reversing the scroll.
fix saturate(int64_t v)
{
	return static_cast<fix>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void init_variables()
{
	// The checkpoint copies are set along with the live values, so a death before the first
	// checkpoint restores the level's own start.
	camera_state = last_checkpoint_cam_state = level_camera_state_default;
	last_camera_state = camera_state;
	level_scroll_rate = last_checkpoint_cam_speed = level_camera_speed_default;
	// A still start makes the default-rate key and later levels use 10, until the next mission.
	if (level_camera_speed_default == 0)
		level_camera_speed_default = 10;
	// A rate of 10 gives 1400000, about 21.4 units a second.
	camera_speed = saturate(int64_t{level_scroll_rate} * SCROLL_SPEED_PER_RATE);
	last_camera_speed = 0;
	previous_cam_segment = 0;
	cam_trigger_num = 0;
	last_checkpoint_cam_trigger = 0;
	camera_wall_state = 0;
	last_checkpoint = 0;
	// Read here, at set-up, because later resets copy this value back into the ship.
	if (ConsoleObject)
		default_pyro_drag = ConsoleObject->mtype.phys_info.drag;
	og_brightness_value = GameCfg.GammaLevel;
	last_key_state = 0;
}

void init_positions()
{
	// Must run before the first frame, since handle_x_axis steers robots and the ship back to
	// these places and sync_cams returns the intermediary to its own.
	for (int i = 0; i <= Highest_object_index; ++i)
		saved_start_pos(Objects[i]) = Objects[i].pos;
}

void init_camera_zooms()
{
	std::fill(std::begin(camera_zoom), std::end(camera_zoom), 0);
	int n = 0, skipped = 0;
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		// Freed slots can still carry an old id, so the type is tested as well.
		if (obj.type == OBJ_NONE || obj.id != CAMERA_ZOOM_ID)
			continue;
		if (n >= MAX_CAMERA_ZOOMS) {
			++skipped;
			continue;
		}
		camera_zoom[n++] = obj.pos.z;
		HUD_init_message(HUD_MSG_MULTI, "blue flag found at zoomed pos.z %i", obj.pos.z);
	}
	if (skipped)
		con_printf(CON_URGENT, "%d zoom objects past the first %d are not kept\n", skipped, MAX_CAMERA_ZOOMS);
}

// The facing that keeps the ship looking the way the scroll goes: +1 forward, -1 backward, 0
// as it is.
int scroll_facing()
{
	// While the scroll stands still the last speed decides: with camera_speed 0 and
	// last_camera_speed -700000 the ship keeps facing backward.
	const fix speed = camera_speed != 0 ? camera_speed : last_camera_speed;
	return speed > 0 ? 1 : speed < 0 ? -1 : 0;
}

// Onto the play plane (or back to the saved x), into the segment that holds the new place; a
// place outside the mine keeps the object where it is.
void set_x(object &obj, fix x)
{
	if (obj.pos.x == x)
		return;
	vms_vector p = obj.pos;
	p.x = x;
	// The segment is looked up before the position is written, so a failed search leaves position
	// and segment matching each other.
	const int seg = find_point_seg(p, obj.segnum);
	if (seg < 0)
		return;
	obj.pos = p;
	// Relinking is needed only when the move crosses into another segment.
	if (seg != obj.segnum)
		obj_relink(objnum_of(&obj), seg);
}

bool offscreen_kept(const object &weapon)
{
	for (const int id : OFFSCREEN_KEPT_WEAPONS)
		if (weapon.id == id)
			return true;
	// The local ship's own shots also live on outside the view. They are matched by signature, not
	// by object number.
	return ConsoleObject && weapon.ctype.laser_info.parent_signature == ConsoleObject->signature;
}

object *camera_object(int objnum)
{
	// Object number 0 and negative numbers count as no camera. The type test catches a number
	// whose slot holds something other than a camera.
	if (objnum <= 0 || objnum > Highest_object_index || Objects[objnum].type != OBJ_CAMERA)
		return nullptr;
	return &Objects[objnum];
}

void sync_subs_to_master()
{
	object *sub = sub_camera_object();
	object *master = master_camera_object();
	if (!sub || !master || !ConsoleObject)
		return;
	physics_info &spi = sub->mtype.phys_info;
	const physics_info &ship = ConsoleObject->mtype.phys_info;
	if (camera_state == CAMERA_SCROLL) {
		// Scrolling: the sub camera follows the ship vertically and gets the master's push along
		// z.
		spi.velocity.y = ship.velocity.y;
		spi.thrust.z = master->mtype.phys_info.thrust.z;
	} else if (camera_state == CAMERA_FOLLOW) {
		// Following: it copies the ship in both directions, and the master is carried along in z,
		// so a later switch to scrolling starts from the current view.
		spi.velocity.y = ship.velocity.y;
		spi.velocity.z = ship.velocity.z;
		master->pos.z = sub->pos.z;
	}
	// During a shake the sub camera's orientation is left alone, as copying the master's would
	// cancel the shake.
	if (!shaker_shake)
		sub->orient = master->orient;
}

void handle_sub_controls()
{
	object *sub = sub_camera_object();
	// Zooming moves the sub camera along x, its line of sight. With a zoom amount of 1000 and a
	// FrameTime of 1092 the thrust is 1092000 / 5 = 218400; without input it is 0, so an old push
	// does not linger.
	if (!manual_camera_zoom || !sub)
		return;
	// The product of two fix values, as a plain integer: 64 bits keep long frames from wrapping.
	sub->mtype.phys_info.thrust.x =
	    Controls.zoom_amount ? saturate(int64_t{Controls.zoom_amount} * FrameTime / 5) : 0;
}

} // namespace

// Treats sub camera, pushbox and point as a right triangle: p is the side along the view axis, s
// the long side, and the third side over s is the sine. With p = 30 and s = 50 the third side is
// 40, giving 0.8 or about 52428, just over CRUSH_RATIO. If the sub camera or the pushbox is
// missing the result is 0, so everything counts as in view.
fix onscreen_ratio(const vms_vector &pos)
{
	const object *sub = sub_camera_object();
	const object *pushbox = camera_object(pushbox_objnum);
	if (!sub || !pushbox)
		return 0;
	const fix p = vm_vec_dist_quick(sub->pos, pushbox->pos);
	const fix s = vm_vec_dist_quick(sub->pos, pos);
	// The squares in 64 bits: past about 181 units they would wrap in 32.
	const int64_t q = fixmul64(s, s) - fixmul64(p, p);
	fix root;
	// The point is no farther away than the pushbox, so it counts as being on the axis.
	if (q <= 0)
		root = 0;
	else if (q <= INT32_MAX)
		root = fix_sqrt(static_cast<fix>(q));
	else {
		// The floating-point root is only a first guess; the two loops move it to the exact
		// whole-number root.
		auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(q)));
		while (r * r > q)
			--r;
		while ((r + 1) * (r + 1) <= q)
			++r;
		// The root of a raw 16.16 value needs a factor of 256 to be 16.16 again: 40000 square
		// units are 2621440000 raw, whose root 51200 times 256 is 13107200, or 200 units.
		root = saturate(r * 256);
	}
	return fixdiv(root, s);
}

void set_default_orientation()
{
	if (!ConsoleObject)
		return;
	forward_orient = ConsoleObject->orient;
	backward_orient = forward_orient;
	// Negating these two components amounts to a half turn about y only for an upright ship facing
	// straight along z, as it must when this runs.
	backward_orient.rvec.x = -backward_orient.rvec.x;
	backward_orient.fvec.z = -backward_orient.fvec.z;
}

void reset_all_variables()
{
	// The scroll rate and the camera state are left as they are; only the trigger scan, the wall
	// countdown and the drag are reset.
	previous_cam_segment = 0;
	cam_trigger_num = 0;
	camera_wall_state = 0;
	if (ConsoleObject)
		ConsoleObject->mtype.phys_info.drag = default_pyro_drag;
}

void skarnation_init()
{
	// Variables and saved starts come before the cameras. The ship must already stand at its
	// start, because its x becomes the play plane for the whole level.
	init_variables();
	init_positions();
	init_master_cam();
	if (ConsoleObject)
		x_pos = ConsoleObject->pos.x;
	init_sub_camera();
	init_camera_intermediary();
	init_varia_cam();
	init_pushbox_camera();
	init_camera_zooms();
}

void skarnation_new_ship_init()
{
	set_default_orientation();
	camera_state = last_checkpoint_cam_state;
	cam_trigger_num = last_checkpoint_cam_trigger;
	// The checkpoint's rate comes back too: a death after the reactor stopped the scroll would
	// otherwise leave the new ship standing still.
	level_scroll_rate = last_checkpoint_cam_speed;
	if (Players[Player_num].skarned_bits & 1)
		send_skarnation();
	if (ConsoleObject)
		ConsoleObject->mtype.phys_info.drag = default_pyro_drag;
}

void do_forced_stuff()
{
	// Repeated every frame, so a change made by a key or a menu does not last. Both cockpit slots
	// are set, so that ending a rear view also returns to the status bar.
	Controls.rear_view_held = 0;
	PlayerCfg.CockpitMode[0] = PlayerCfg.CockpitMode[1] = STATUS_BAR_COCKPIT;
	PlayerCfg.CockpitWindowView[0] = PlayerCfg.CockpitWindowView[1] = 0;
	GameCfg.VSync = 0;
	PlayerCfg.AutomapFreeFlight = 0;
	// While the control is released the deadline keeps moving two seconds ahead; once held it
	// stays put. A release at 10.0 seconds followed by a hold makes it fall due at 12.0.
	if (!Controls.skarnation_held)
		transition_time = GameTime64 + 2 * F1_0;
	last_key_state = Controls.skarnation_held;
}

void handle_x_axis()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		switch (obj.type) {
		case OBJ_ROBOT:
			// A saved x of exactly 0 is taken as not set, and the robot keeps its place.
			if (saved_start_pos(obj).x != 0)
				set_x(obj, saved_start_pos(obj).x);
			break;
		case OBJ_PLAYER: {
			if (!ConsoleObject)
				break;
			// Steers the ship back smoothly instead of moving it: 4 units off the plane gives 2
			// units a second towards it, less as it gets closer.
			ConsoleObject->mtype.phys_info.velocity.x = (saved_start_pos(*ConsoleObject).x - ConsoleObject->pos.x) / 2;
			// Other ships keep the facing their own machines give them.
			if (&obj != ConsoleObject || Player_is_dead)
				break;
			int facing;
			if (lock_player_to_direction)
				facing = scroll_facing();
			else {
				// With no input the facing is 0, and the ship keeps the orientation it had.
				facing = Controls.horizontal_amount > 0 ? 1 : Controls.horizontal_amount < 0 ? -1 : 0;
				// Turned round, forward thrust still goes towards -z.
				if (facing < 0)
					Controls.horizontal_amount = -Controls.horizontal_amount;
			}
			if (facing > 0)
				obj.orient = forward_orient;
			else if (facing < 0)
				obj.orient = backward_orient;
			break;
		}
		case OBJ_POWERUP:
			if (obj.id != CAMERA_START_ID)
				set_x(obj, x_pos);
			break;
		case OBJ_CNTRLCEN:
		case OBJ_FLARE:
		case OBJ_CLUTTER:
		case OBJ_COOP_START:
		case OBJ_MARKER_TYPE:
			set_x(obj, x_pos);
			break;
		default:
			// Type 17 would take a place from the robot table by object number: left alone.
			break;
		}
	}
}

void do_master_cam_frame_new()
{
	// Worked out anew each frame, so code that changes the scroll only has to set
	// level_scroll_rate.
	camera_speed = saturate(int64_t{level_scroll_rate} * SCROLL_SPEED_PER_RATE);
	object *master = master_camera_object();
	object *intermediary = camera_object(camera_intermediary);
	if (intermediary)
		intermediary->mtype.phys_info.velocity.z = camera_speed;
	if (camera_state == CAMERA_SCROLL && master && intermediary) {
		// For mass 1, drag 0.1 and velocity 20 the thrust is 20 * 0.1 / 0.9, about 2.2. The drag
		// must stay below 1.0, or the divisor reaches zero.
		physics_info &mpi = master->mtype.phys_info;
		// The thrust at which drag holds the master camera at the intermediary's velocity.
		vm_vec_copy_scale(mpi.thrust, intermediary->mtype.phys_info.velocity,
		                  fixmuldiv(mpi.mass, mpi.drag, F1_0 - mpi.drag));
		master->last_pos.z = master->pos.z;
	}
	// Counts down once per frame, so a value of 3 lasts three frames.
	if (camera_wall_state)
		--camera_wall_state;
}

void sync_cams()
{
	object *pushbox = camera_object(pushbox_objnum);
	const object *master = master_camera_object();
	if (pushbox && ConsoleObject) {
		// The pushbox marks the centre of the view at the ship's height. While scrolling it moves
		// with the master camera, so a ship that falls behind drifts off centre; otherwise it sits
		// on the ship.
		pushbox->pos.z = camera_state == CAMERA_SCROLL && master ? master->pos.z : ConsoleObject->pos.z;
		pushbox->pos.x = ConsoleObject->pos.x;
		pushbox->pos.y = ConsoleObject->pos.y;
	}
	if (object *intermediary = camera_object(camera_intermediary))
		intermediary->pos = saved_start_pos(*intermediary);
}

void handle_subs()
{
	sync_subs_to_master();
	handle_sub_controls();
}

void handle_player_pushbox()
{
	const object *master = master_camera_object();
	if (camera_state != CAMERA_SCROLL || !master || !ConsoleObject)
		return;
	// Only scrolling can push or crush the ship. Below about 0.73 nothing happens, and above about
	// 0.79 the ship is crushed.
	const fix r = onscreen_ratio(ConsoleObject->pos);
	if (r < PUSHBOX_RATIO)
		return;
	object &ship = *ConsoleObject;
	if ((ship.pos.z > master->pos.z && Controls.horizontal_amount > 0) ||
	    (ship.pos.z < master->pos.z && Controls.horizontal_amount < 0)) {
		Controls.horizontal_amount = 0;
		ship.mtype.phys_info.velocity.z = master->mtype.phys_info.velocity.z;
	}
	if (r > CRUSH_RATIO)
		do_crush_death();
}

void do_crush_death()
{
	player &plr = Players[Player_num];
	// With no shields and no invulnerability left, the one point of damage below is enough to
	// destroy the ship. The caller has checked that ConsoleObject exists.
	plr.shields = 0;
	plr.flags &= ~PLAYER_FLAGS_INVULNERABLE;
	apply_damage_to_player(ConsoleObject, ConsoleObject, F1_0, 0);
}

void kill_offscreen_weapons()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		if (obj.type != OBJ_WEAPON || offscreen_kept(obj))
			continue;
		if (onscreen_ratio(obj.pos) > CRUSH_RATIO)
			obj.flags |= OF_SHOULD_BE_DEAD;
	}
}

void freeze_offscreen_robots()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		if (obj.type != OBJ_ROBOT)
			continue;
		// A thief ends the whole scan, not only its own turn.
		if (obj.id < N_robot_types && obj.id < MAX_ROBOT_TYPES && Robot_info[obj.id].thief)
			return;
		if (onscreen_ratio(obj.pos) > FREEZE_RATIO)
			obj.mtype.phys_info.velocity = vmd_zero_vector;
	}
}

void handle_skarnation_state()
{
	if (!ConsoleObject || !ConsoleObject->skarned)
		return;
	player &plr = Players[Player_num];
	// Scaled by the frame time, so the loss per second does not depend on the frame rate: at
	// difficulty 4 a 1/60 second frame takes about 0.083 of the 5 points.
	plr.shields -= fixmul(FrameTime, (Difficulty_level + 1) * F1_0);
	if (plr.shields < 0)
		plr.shields = 0;
}

void skarnation_frame()
{
	do_forced_stuff();
	// Set every frame, so a new or changed ship gets this size too.
	if (ConsoleObject)
		ConsoleObject->size = SCROLL_SHIP_SIZE;
	handle_x_axis();
	do_master_cam_frame_new();
	do_camera_triggers();
	// Has to run before the checks below, which measure against the pushbox placed here.
	sync_cams();
	handle_subs();
	// do_camera_zooms has nothing to do: the zoom list is kept for nobody.
	handle_player_pushbox();
	kill_offscreen_weapons();
	freeze_offscreen_robots();
	reactor_camera_stop_approach();
	handle_skarnation_state();
}

void reactor_escape_sequence_speed()
{
	// Takes effect when the next frame works out camera_speed. The checkpoint's rate is not
	// touched, so a new ship goes back to that one.
	level_scroll_rate = escape_sequence_speed;
}
