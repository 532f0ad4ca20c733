#pragma once
// The side-scrolling mode: its state, its set-up at each level start and its frame driver.
// The play plane is x = x_pos; the camera looks along x at it and scrolls along z (a positive
// rate towards +z); y is the screen's vertical. The mission reader fills the companion settings
// (world/mission.h); the cameras, their states and triggers are game/camera.h's.
#include <cstdint>

#include "math/fix.h"
#include "math/vecmat.h"
#include "world/object.h"

// The collisions reach the level's exit through here until they call it through a seam.
#include "game/gameseq.h"
#include "game/lives.h"
#include "game/skarnation.h"

// Rates and thresholds of the mode.
constexpr fix SCROLL_SPEED_PER_RATE = 140000;  // camera_speed for each unit of level_scroll_rate
constexpr fix SCROLL_SHIP_SIZE = 175000;       // the ship's size while the mode runs
constexpr fix PUSHBOX_RATIO = 48000;           // from here the ship cannot push further out along z
constexpr fix CRUSH_RATIO = 51999;             // above: the ship is crushed, foreign shots removed
constexpr fix FREEZE_RATIO = 54999;            // above: robots are frozen
constexpr int MAX_CAMERA_ZOOMS = 50;
constexpr int CAMERA_START_ID = 33;            // the camera start, an object of any type
constexpr int CAMERA_ZOOM_ID = 46;             // a zoom object, of any type

// The scroll rate (an integer, 0 still; the keys keep it within -100..100) and the camera speed
// it gives, recomputed every frame; the speed at the last accepted rate change, which keeps the
// ship's facing while the rate is 0.
extern int level_scroll_rate;
extern fix camera_speed;
extern fix last_camera_speed;
// The play plane, the ship's x at level set-up.
extern fix x_pos;
// The ship's orientation facing +z, and the same turned to face -z.
extern vms_matrix forward_orient;
extern vms_matrix backward_orient;
// The next camera-trigger rate to apply, and the master camera's segment in the last frame.
extern int cam_trigger_num;
extern int previous_cam_segment;
// The trigger index kept with the last checkpoint.
extern int last_checkpoint_cam_trigger;
// The ship's drag at level set-up, given back to each new ship.
extern fix default_pyro_drag;
// The configured gamma at level set-up.
extern int og_brightness_value;
// The skarnation control's state: its value in the last frame and when a hold would switch.
extern int last_key_state;
extern fix64 transition_time;
// The z of each zoom object found at set-up, 0 after the last.
extern fix camera_zoom[MAX_CAMERA_ZOOMS];

// The saved start position of an object: where it stood at level set-up (its steering target
// field, which nothing else uses).
inline vms_vector &saved_start_pos(object &obj)
{
	return obj.target_pos;
}

// Level set-up, the last step of a level's player reset: the variables, every object's saved
// start, the cameras, the play plane, the zoom objects.
void skarnation_init();
// A new ship at a checkpoint: facing, the checkpoint's camera state, trigger index and rate,
// unskarned, its drag restored. Runs before the ship is moved to the start.
void skarnation_new_ship_init();
// forward_orient from the ship's orientation, backward_orient that turned half about y.
void set_default_orientation();
// After a stop: the trigger scan restarts, the wall state clears, the ship's drag restored.
void reset_all_variables();

// The per-frame driver, run from the player statistics in every frame that game time advances.
void skarnation_frame();
// Its steps, in order.
void do_forced_stuff();
void handle_x_axis();
void do_master_cam_frame_new();
void sync_cams();
void handle_subs();
void handle_player_pushbox();
void do_crush_death();
void kill_offscreen_weapons();
void freeze_offscreen_robots();

// The sine of the angle between the view axis of the sub camera and the line of sight to a
// point (0x10000 = 1.0), in 64 bits so far points keep their value; 0 without a sub camera.
fix onscreen_ratio(const vms_vector &pos);

// The scroll rate becomes the mission's escape speed (the reactor's destruction).
void reactor_escape_sequence_speed();

// A skarned ship loses difficulty + 1 shield points a second, never below 0.
void handle_skarnation_state();
