#pragma once
// Demos: recording and playback of a game. What the world needs so far: the demo state, the
// object search of playback, and the events the walls, triggers and sounds record. Recording and
// playback come with the demo work; until then each event is logged.
#include <cstdint>

#include "math/fix.h"

enum : int {
	ND_STATE_NORMAL = 0,
	ND_STATE_RECORDING = 1,
	ND_STATE_PLAYBACK = 2,
	ND_STATE_PAUSED = 3,
};

// ND_STATE_*: no demo, recording, playing back, recording paused.
extern int Newdemo_state;

void newdemo_record_door_opening(int segnum, int side);
// The base texture (1) or the overlay (2) of a side and of the side facing it changed.
void newdemo_record_wall_set_tmap_num1(int seg, int side, int cseg, int cside, int tmap);
void newdemo_record_wall_set_tmap_num2(int seg, int side, int cseg, int cside, int tmap);
void newdemo_record_wall_hit_process(int segnum, int side, int damage, int playernum);
void newdemo_record_wall_toggle(int segnum, int side);
// The four lights are the front side's corner lights.
void newdemo_record_cloaking_wall(int front_wall_num, int back_wall_num, uint8_t type, uint8_t state, int8_t cloak_value,
                                  fix l0, fix l1, fix l2, fix l3);
void newdemo_record_trigger(int segnum, int side, int objnum, int shot);
void newdemo_record_secret_exit_blown(int truth);
// A change of the laser level, and of the selected weapon of a kind (0 primary, 1 secondary).
void newdemo_record_laser_level(int old_level, int new_level);
void newdemo_record_player_weapon(int weapon_type, int weapon_num);
// The start of a drawn frame, the object it is seen from, and each object drawn in it.
struct object;
void newdemo_record_start_frame(fix frame_time);
void newdemo_record_viewer_object(object *obj);
void newdemo_record_render_object(object *obj);
// The lowest slot up to Highest_object_index in use with that signature, -1 none.
int newdemo_find_object(int signature);
// Sound events (game sound numbers; an object by number, recorded by its signature).
void newdemo_record_sound(int soundno);
void newdemo_record_sound_3d_once(int soundno, int angle, int volume);
void newdemo_record_link_sound_to_object3(int soundno, short objnum, fix max_volume, fix max_distance, int loop_start,
                                          int loop_end);
void newdemo_record_kill_sound_linked_to_object(int objnum);

// stand-in until demos are built: a HUD message, played back with class 1.
void newdemo_record_hud_message(const char *message);

// Stand-ins until demo recording and playback are built.
enum : int {
	ND_STATE_PAUSED_PLAYBACK = 3,  // Newdemo_vcr_state: playback paused
};
// The playback's own state (ND_STATE_* and its pause).
extern int Newdemo_vcr_state;
void newdemo_record_control_center_destroyed();
void newdemo_set_new_level(int level_num);
// One recorded frame played back; the state leaves playback at the end of the demo.
void newdemo_playback_one_frame();
void newdemo_stop_recording();
void newdemo_stop_playback();

// stand-in until demo recording is built: each call is logged.
struct vms_vector;
// A monitor or light on the side was shot out at the point.
void newdemo_record_effect_blowup(int segnum, int side, const vms_vector &pnt);
// A guided missile's flight ended. Stand-in until demos record guided missiles: logged.
void newdemo_record_guided_end();
// The screen tint of the frame. Stand-in until demo recording is built: logged.
void newdemo_record_palette_effect(short r, short g, short b);

// A morphing object's frame. Stand-in until demos record morphs: logged.
void newdemo_record_morph_frame(const struct object *obj);
// Stand-ins until demo recording and playback are built: what the frame's banner and cockpit
// windows read.
// The kind of game the demo played back was recorded in.
extern int Newdemo_game_mode;
// Playback shows how far it has come; bytes written by the recording.
extern int Newdemo_show_percentage;
extern int Newdemo_num_written;
int newdemo_get_percent_done();
// The demo view kinds the recorded frame asks of the left and right cockpit windows, and the
// objects they show.
extern uint8_t DemoDoLeft, DemoDoRight;
extern object *DemoLeftExtra, *DemoRightExtra;
// The rear view ended while recording.
void newdemo_record_restore_rearview();
