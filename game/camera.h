#pragma once
// The side-scrolling cameras: six invisible objects of the camera type that physics moves. The
// master camera carries the scroll (its thrust is added to the ship's by physics), its parent is
// the restart point, the sub camera is the player's view (the player record's sub_camera), the
// intermediary carries the scroll velocity, the spare camera is kept beside the sub camera, and
// the pushbox marks the play plane for the on-screen test. Also the camera state machine, the
// scroll rate and its keys, the zoom reset and the camera triggers.
#include <cstdint>

#include "math/vecmat.h"
#include "world/scroll_camera.h"

struct object;

// Values of camera_state; change_camera_state also takes CAMERA_RESUME.
enum scroll_camera_state : int {
	CAMERA_FOLLOW = 0,   // the cameras follow the ship; nothing scrolls
	CAMERA_SCROLL = 1,   // the master camera moves at camera_speed; the pushbox bounds the ship
	CAMERA_PAUSED = 2,   // movement zeroed, the master camera's position remembered
	CAMERA_STOPPED = 3,  // movement zeroed; leaving it rebuilds the master camera at its parent
	CAMERA_RESUME = 4,
};

// The current camera state, and the one the last change_camera_state left.
extern int camera_state;
extern int last_camera_state;
// The other cameras' object numbers (-1 none).
extern int master_cam_parent_objnum;
extern int camera_intermediary;
extern int varia_cam;
extern int pushbox_objnum;
// The master camera's position and segment at level set-up, and its position when paused.
extern vms_vector master_cam_objnum_pos;
extern int master_cam_objnum_seg;
extern vms_vector master_cam_objnum_pos_paused;

// The master camera while there is one (never the ship), else null.
object *master_camera_object();
// The player's sub camera, else null.
object *sub_camera_object();

// Level set-up: the master camera and its parent at the first object of id 33 (which is then
// deleted), or camera_init_error's fallback; then the sub camera, the intermediary, the spare
// camera and the pushbox at the master camera. A full object table is fatal, naming the camera.
void init_master_cam();
void camera_init_error();
void init_sub_camera();
void init_camera_intermediary();
void init_varia_cam();
void init_pushbox_camera();
// After a stop: a new master camera at the parent, new sub and spare cameras.
void new_master_cam();

// The state machine: 0, 1 and 4 scroll, 2 pauses, 3 stops; the first change after a stop
// rebuilds the cameras at the parent.
void change_camera_state(int state);
void stop_camera_movement(int state);
// A rate within -100..100 becomes the scroll rate, with its HUD line; another is refused.
void change_camera_speed(int rate);
// The player's camera back to the master camera's depth.
void reset_camera_zoom();
// Once a frame: the next listed rate when the master camera crosses a side whose wall has a
// trigger; the list restarts in the master camera's start segment.
void do_camera_triggers();
// Once a frame: the rate becomes 0 when the view reaches a live reactor.
void reactor_camera_stop_approach();
