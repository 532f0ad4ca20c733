#pragma once
// What the layers below the front end ask of demos: the demo state, and every event that a demo
// being recorded takes down, with the playback's steps that the game's frame runs. The demo code
// fills demo_hooks at start-up (newdemo_install_hooks); an entry it has not filled records
// nothing and leaves any playback, so the world runs headless.
#include <cstdint>

#include "math/fix.h"

struct object;
struct vms_vector;

enum : int {
	ND_STATE_NORMAL = 0,
	ND_STATE_RECORDING = 1,
	ND_STATE_PLAYBACK = 2,
	ND_STATE_PAUSED = 3,
};
enum : int {
	ND_STATE_PAUSED_PLAYBACK = 3,  // Newdemo_vcr_state: playback paused
	ND_STATE_REWINDING = 4,        // and the playback's other motions
	ND_STATE_FASTFORWARD = 5,
	ND_STATE_ONEFRAMEFORWARD = 6,
	ND_STATE_ONEFRAMEBACKWARD = 7,
};

// ND_STATE_*: no demo, recording, playing back, recording paused.
extern int Newdemo_state;
// The playback's own state (ND_STATE_* and its pause).
extern int Newdemo_vcr_state;
// The kind of game the demo played back was recorded in.
extern int Newdemo_game_mode;
// Playback shows how far it has come; bytes written by the recording.
extern int Newdemo_show_percentage;
extern int Newdemo_num_written;
// The demo view kinds the recorded frame asks of the left and right cockpit windows, and the
// objects they show.
extern uint8_t DemoDoLeft, DemoDoRight;
extern object *DemoLeftExtra, *DemoRightExtra;

// The game time at which the playback last stepped one frame by a key; a held arrow steps on
// only a second later.
extern fix64 newdemo_single_frame_time;

// The lowest slot up to Highest_object_index in use with that signature, -1 none.
int newdemo_find_object(int signature);

// X(result, name, parameters, arguments, the answer without demos)
#define DEMO_HOOKS(X)                                                                           \
	/* walls, doors and triggers */                                                            \
	X(void, newdemo_record_door_opening, (int segnum, int side), (segnum, side), )              \
	/* the base texture (1) or the overlay (2) of a side and of the side facing it changed */   \
	X(void, newdemo_record_wall_set_tmap_num1, (int seg, int side, int cseg, int cside, int tmap), \
	  (seg, side, cseg, cside, tmap), )                                                        \
	X(void, newdemo_record_wall_set_tmap_num2, (int seg, int side, int cseg, int cside, int tmap), \
	  (seg, side, cseg, cside, tmap), )                                                        \
	X(void, newdemo_record_wall_hit_process, (int segnum, int side, int damage, int playernum),   \
	  (segnum, side, damage, playernum), )                                                     \
	X(void, newdemo_record_wall_toggle, (int segnum, int side), (segnum, side), )               \
	/* the four lights are the front side's corner lights */                                   \
	X(void, newdemo_record_cloaking_wall,                                                      \
	  (int front_wall_num, int back_wall_num, uint8_t type, uint8_t state, int8_t cloak_value, fix l0, fix l1, \
	   fix l2, fix l3),                                                                        \
	  (front_wall_num, back_wall_num, type, state, cloak_value, l0, l1, l2, l3), )             \
	X(void, newdemo_record_trigger, (int segnum, int side, int objnum, int shot), (segnum, side, objnum, shot), ) \
	X(void, newdemo_record_secret_exit_blown, (int truth), (truth), )                          \
	/* a monitor or light on the side was shot out at the point */                             \
	X(void, newdemo_record_effect_blowup, (int segnum, int side, const vms_vector &pnt), (segnum, side, pnt), ) \
	/* the ship: the laser level, the selected weapon of a kind (0 primary, 1 secondary) */     \
	X(void, newdemo_record_laser_level, (int old_level, int new_level), (old_level, new_level), ) \
	X(void, newdemo_record_player_weapon, (int weapon_type, int weapon_num), (weapon_type, weapon_num), ) \
	X(void, newdemo_record_guided_end, (), (), )                                               \
	X(void, newdemo_record_morph_frame, (const object *obj), (obj), )                          \
	X(void, newdemo_record_control_center_destroyed, (), (), )                                 \
	/* a drawn frame: its start, the object it is seen from, each object drawn, the tint */     \
	X(void, newdemo_record_start_frame, (fix frame_time), (frame_time), )                      \
	X(void, newdemo_record_viewer_object, (object * obj), (obj), )                             \
	X(void, newdemo_record_render_object, (object * obj), (obj), )                             \
	X(void, newdemo_record_palette_effect, (short r, short g, short b), (r, g, b), )           \
	X(void, newdemo_record_restore_rearview, (), (), )                                         \
	X(void, newdemo_record_hud_message, (const char *message), (message), )                    \
	/* the local player's score added, flags, rounded energy and shields, afterburner charge */ \
	X(void, newdemo_record_player_score, (int points), (points), )                             \
	X(void, newdemo_record_player_flags, (uint32_t flags), (flags), )                          \
	X(void, newdemo_record_player_energy, (int energy), (energy), )                            \
	X(void, newdemo_record_player_shields, (int shields), (shields), )                         \
	X(void, newdemo_record_player_afterburner, (fix charge), (charge), )                       \
	/* sounds: game sound numbers; an object by number, recorded by its signature */           \
	X(void, newdemo_record_sound, (int soundno), (soundno), )                                  \
	X(void, newdemo_record_sound_3d_once, (int soundno, int angle, int volume), (soundno, angle, volume), ) \
	X(void, newdemo_record_link_sound_to_object3,                                              \
	  (int soundno, short objnum, fix max_volume, fix max_distance, int loop_start, int loop_end), \
	  (soundno, objnum, max_volume, max_distance, loop_start, loop_end), )                     \
	X(void, newdemo_record_kill_sound_linked_to_object, (int objnum), (objnum), )              \
	/* the recording's and the playback's course */                                            \
	X(void, newdemo_set_new_level, (int level_num), (level_num), )                             \
	X(void, newdemo_playback_one_frame, (), (), Newdemo_state = ND_STATE_NORMAL)               \
	X(void, newdemo_stop_recording, (), (), Newdemo_state = ND_STATE_NORMAL)                   \
	X(void, newdemo_stop_playback, (), (), Newdemo_state = ND_STATE_NORMAL)                    \
	/* the in-game keys: F5 starts a recording; the playback jumps to its start or its end */   \
	X(void, newdemo_start_recording, (), (), )                                                 \
	X(void, newdemo_goto_beginning, (), (), )                                                  \
	X(void, newdemo_goto_end, (int to_rewrite), (to_rewrite), )                                \
	X(int, newdemo_get_percent_done, (), (), 0)

struct demo_hooks_t {
#define DEMO_HOOK_FIELD(result, name, params, args, otherwise) result(*name) params;
	DEMO_HOOKS(DEMO_HOOK_FIELD)
#undef DEMO_HOOK_FIELD
};
extern demo_hooks_t demo_hooks;

#define DEMO_HOOK_CALL(result, name, params, args, otherwise)                                  \
	inline result name params                                                                  \
	{                                                                                          \
		if (demo_hooks.name)                                                                   \
			return demo_hooks.name args;                                                       \
		return result(otherwise);                                                              \
	}
DEMO_HOOKS(DEMO_HOOK_CALL)
#undef DEMO_HOOK_CALL
