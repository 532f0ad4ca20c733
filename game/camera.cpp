/*
 * Creates the invisible camera objects of a scrolling level and controls their stops and the
 * scroll rate. The master camera begins at the level's camera start object and leaves a parent
 * camera there; the other cameras are placed at the master's position, so a master must exist
 * before they are made. A change of state halts the cameras or, after a stop, rebuilds them from
 * the parent. Between calls cameras are kept as object numbers and resolved through camera_at,
 * because a slot may hold something else by then.
 */
#include "game/camera.h"

#include "game/gameseq.h"
#include "game/sidescroll.h"
#include "util/console.h"
#include "util/error.h"
#include "view/hud.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/object.h"
#include "world/wall.h"

int camera_state = CAMERA_SCROLL;
// The state after the previous change_camera_state call; a stop recorded here makes the next call
// rebuild the cameras.
int last_camera_state = CAMERA_SCROLL;
// In this and the other object numbers below, -1 stands for no camera.
int master_cam_parent_objnum = -1;
int camera_intermediary = -1;
int varia_cam = -1;
int pushbox_objnum = -1;
vms_vector master_cam_objnum_pos{0, 0, 0};
// The segment where the master camera began; do_camera_triggers restarts its count there.
int master_cam_objnum_seg = -1;
vms_vector master_cam_objnum_pos_paused{0, 0, 0};

namespace {

// Turns a stored number into a camera, or null when the slot is out of range or holds another
// type. Slot 0 is refused too, which lets the player's sub_camera use 0 for none.
object *camera_at(int objnum)
{
	if (objnum <= 0 || objnum > Highest_object_index || objnum >= MAX_OBJECTS)
		return nullptr;
	object &obj = Objects[objnum];
	return obj.type == OBJ_CAMERA ? &obj : nullptr;
}

// Every camera is an invisible physics object without control. A full table would leave the
// mode without its camera, so it stops the game; a place outside the mine makes no camera.
int create_camera(const char *which, const object &at)
{
	const int objnum = obj_create(OBJ_CAMERA, 0, at.segnum, at.pos, &at.orient, 0, CT_NONE, MT_PHYSICS, RT_NONE);
	if (objnum < 0 && num_objects >= MAX_OBJECTS)
		Error("Cannot create the %s camera: the object table is full", which);
	if (objnum < 0)
		con_printf(CON_URGENT, "The %s camera has no place in the mine\n", which);
	return objnum;
}

// Cameras that physics moves fly like the ship, with thrust and without brakes.
void prepare_moving_camera(int objnum)
{
	physics_info &pi = Objects[objnum].mtype.phys_info;
	pi.brakes = 0;
	pi.flags |= PF_USES_THRUST;
	// Without a console object the mass and drag set by obj_create stay.
	if (ConsoleObject) {
		pi.mass = ConsoleObject->mtype.phys_info.mass;
		pi.drag = ConsoleObject->mtype.phys_info.drag;
	}
}

void zero_movement(object *obj)
{
	if (!obj)
		return;
	obj->mtype.phys_info.velocity = vmd_zero_vector;
	obj->mtype.phys_info.thrust = vmd_zero_vector;
}

// The master camera and its parent at an object's place.
void create_master_and_parent(const object &at)
{
	master_cam_objnum = create_camera("master", at);
	if (master_cam_objnum < 0)
		return;
	prepare_moving_camera(master_cam_objnum);
	// The parent gets no thrust setup: it marks the place where new_master_cam puts the next
	// master.
	master_cam_parent_objnum = create_camera("parent", at);
}

// An earlier camera of that slot goes with the next sweep; a number that now names another kind
// of object (the slot of an earlier level) is left alone.
void retire_camera(int objnum)
{
	if (object *old = camera_at(objnum))
		old->flags |= OF_SHOULD_BE_DEAD;
}

} // namespace

object *master_camera_object()
{
	return camera_at(master_cam_objnum);
}

object *sub_camera_object()
{
	return camera_at(Players[Player_num].sub_camera);
}

void init_master_cam()
{
	master_cam_objnum = -1;
	master_cam_parent_objnum = -1;
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &start = Objects[i];
		if (start.type == OBJ_NONE || start.id != CAMERA_START_ID)
			continue;
		create_master_and_parent(start);
		// Marked before the result is checked, so the start object goes even when no camera could
		// be made.
		start.flags |= OF_SHOULD_BE_DEAD;
		if (master_cam_objnum < 0)
			return;
		object &master = Objects[master_cam_objnum];
		saved_start_pos(master) = master.pos;
		master_cam_objnum_pos = master.pos;
		master_cam_objnum_seg = master.segnum;
		return;
	}
	camera_init_error();
}

void camera_init_error()
{
	HUD_init_message(HUD_MSG_GENERAL, "Error: No camera object found.");
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		if (obj.type != OBJ_NONE && obj.type != OBJ_PLAYER) {
			create_master_and_parent(obj);
			// Leaving the loop is essential: the new cameras are themselves neither empty nor
			// players, so the scan would reach them and create more.
			break;
		}
	}
	HUD_init_message(HUD_MSG_GENERAL, "Bailing and using first non-player object!");
}

void init_sub_camera()
{
	player &plr = Players[Player_num];
	retire_camera(plr.sub_camera);
	// The field is unsigned and cannot hold -1, so 0 means none; it stays 0 if a step below gives
	// up.
	plr.sub_camera = 0;
	const object *master = master_camera_object();
	if (!master)
		return;
	const int objnum = create_camera("player", *master);
	if (objnum < 0)
		return;
	// Checked before the cast, which would otherwise wrap 65536 to 0 and lose the camera.
	if (objnum > UINT16_MAX)
		Error("Cannot keep the player camera %d in the player record", objnum);
	plr.sub_camera = static_cast<uint16_t>(objnum);
	prepare_moving_camera(objnum);
	Objects[objnum].pos = master->pos;
	saved_start_pos(Objects[objnum]) = master->pos;
}

void init_varia_cam()
{
	retire_camera(varia_cam);
	varia_cam = -1;
	const object *master = master_camera_object();
	if (!master)
		return;
	varia_cam = create_camera("spare", *master);
	if (varia_cam < 0)
		return;
	prepare_moving_camera(varia_cam);
	Objects[varia_cam].pos = master->pos;
	saved_start_pos(Objects[varia_cam]) = master->pos;
}

void init_camera_intermediary()
{
	camera_intermediary = -1;
	const object *master = master_camera_object();
	if (!master)
		return;
	camera_intermediary = create_camera("intermediary", *master);
	if (camera_intermediary < 0)
		return;
	Objects[camera_intermediary].pos = master->pos;
	saved_start_pos(Objects[camera_intermediary]) = master->pos;
	prepare_moving_camera(camera_intermediary);
}

void init_pushbox_camera()
{
	pushbox_objnum = -1;
	const object *master = master_camera_object();
	if (!master)
		return;
	pushbox_objnum = create_camera("pushbox", *master);
	if (pushbox_objnum < 0)
		return;
	// This camera gets neither the thrust setup nor a saved start position.
	Objects[pushbox_objnum].pos = master->pos;
}

// Replaces the master with a fresh camera at the parent's place. The old one is only flagged, so
// it keeps its slot until the sweep.
void new_master_cam()
{
	if (object *master = master_camera_object())
		master->flags |= OF_SHOULD_BE_DEAD;
	const object *parent = camera_at(master_cam_parent_objnum);
	if (!parent)
		return;
	master_cam_objnum = create_camera("master", *parent);
	if (master_cam_objnum >= 0)
		prepare_moving_camera(master_cam_objnum);
	// These two copy the master's position, so they must follow its replacement; they also retire
	// their own earlier cameras.
	init_sub_camera();
	init_varia_cam();
}

// Clears velocity and thrust, so that no camera handled here drifts on, and records the new state.
// The master's position is remembered for a pause only.
void stop_camera_movement(int state)
{
	zero_movement(master_camera_object());
	zero_movement(camera_at(camera_intermediary));
	zero_movement(sub_camera_object());
	camera_state = state;
	if (state == CAMERA_PAUSED)
		if (const object *master = master_camera_object())
			master_cam_objnum_pos_paused = master->pos;
}

// Resuming after a pause keeps the cameras where they are, while resuming after a stop starts
// again from the parent's place. The cast turns -1 into 255, which matches no case.
void change_camera_state(int state)
{
	// The state is a byte: anything past 4 changes nothing.
	switch (static_cast<uint8_t>(state)) {
	case CAMERA_FOLLOW:
	case CAMERA_SCROLL:
	case CAMERA_RESUME:
		camera_state = CAMERA_SCROLL;
		break;
	case CAMERA_PAUSED:
		stop_camera_movement(CAMERA_PAUSED);
		break;
	case CAMERA_STOPPED:
		stop_camera_movement(CAMERA_STOPPED);
		break;
	default:
		break;
	}
	// This tests the state before the current call, so a stop itself leaves the cameras standing
	// and the call after it rebuilds them, whatever state that call asks for.
	if (last_camera_state == CAMERA_STOPPED) {
		reset_all_variables();
		new_master_cam();
	}
	last_camera_state = camera_state;
}

void change_camera_speed(int rate)
{
	// Both limits are accepted: 100 is taken, 101 leaves the old rate in force.
	if (rate < -100 || rate > 100) {
		HUD_init_message(HUD_MSG_GENERAL, "invalid scroll rate: %d", rate);
		return;
	}
	level_scroll_rate = rate;
	last_camera_speed = camera_speed;
	HUD_init_message(HUD_MSG_GENERAL, "level scroll rate changed to: %d", rate);
}

void reset_camera_zoom()
{
	object *sub = sub_camera_object();
	const object *master = master_camera_object();
	if (!sub || !master)
		return;
	// Only x is brought back to the master; y and z keep their values.
	sub->pos.x = master->pos.x;
	obj_relink(objnum_of(sub), master->segnum);
}

// Changes the scroll rate when the master crosses a wall that has a trigger. The speeds are used
// up in order of crossing, whichever wall it is: with three triggers, the first crossing applies
// cam_speed_trigger[0], the next entry 1, then entry 2, after which the count equals three and the
// function returns at once.
void do_camera_triggers()
{
	if (cam_trigger_num == num_cam_triggers)
		return;
	const object *master = master_camera_object();
	if (!master)
		return;
	const int seg = master->segnum;
	if (seg == master_cam_objnum_seg)
		cam_trigger_num = 0;
	if (seg == previous_cam_segment)
		return;
	const int prev = previous_cam_segment;
	// Stored before the checks below, so each change of segment is examined once, even when it
	// leads to no trigger. A first call with no valid previous segment only records the current
	// one.
	previous_cam_segment = seg;
	if (prev < 0 || prev > Highest_segment_index || seg < 0 || seg > Highest_segment_index)
		return;
	// The side of the segment left behind that leads into the new one.
	const int side = find_connect_side(&Segments[seg], &Segments[prev]);
	if (side < 0)
		return;
	const int w = Segments[prev].sides[side].wall_num;
	if (w < 0 || w >= Num_walls || Walls[w].trigger < 0)
		return;
	// The index is held within both the level's count and the size of the speed table.
	if (cam_trigger_num >= 0 && cam_trigger_num < num_cam_triggers && cam_trigger_num < MAX_CAM_TRIGGERS) {
		change_camera_speed(cam_speed_trigger[cam_trigger_num]);
		++cam_trigger_num;
	}
}

// Stops the scroll once the player camera's z reaches or passes that of a reactor with shields of
// zero or more. With the reactor at z 100, a camera at 99 scrolls on and one at 100 stops. A
// reactor with negative shields no longer holds the camera. The rate is set directly, so no
// message appears.
void reactor_camera_stop_approach()
{
	const object *sub = sub_camera_object();
	if (!sub)
		return;
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		if (obj.type == OBJ_CNTRLCEN && obj.shields >= 0 && obj.pos.z <= sub->pos.z) {
			level_scroll_rate = 0;
			return;
		}
	}
}
