#pragma once
// Robot AI: for now the per-slot AI records and the few pieces the object table reaches.
#include <cstdint>

#include "math/vecmat.h"
#include "world/object.h"

// What a robot knows of the player, in rising order.
enum : int32_t {
	AWARENESS_NONE = 0,
	AWARENESS_ROBOT_FIRED = 1,
	AWARENESS_WEAPON_WALL = 2,
	AWARENESS_PLAYER_COLLISION = 3,
	AWARENESS_WEAPON_ROBOT = 4,
};

// The AI state of one object slot that is not saved with the object.
struct ai_local {
	int32_t player_awareness_type;  // AWARENESS_*
	int32_t retry_count;
	int32_t consecutive_retries;
	int32_t mode;
	int32_t previous_visibility;  // 0 hidden, 1 in line but not in view, 2 in view
	int32_t rapidfire_count;
	int32_t goal_segment;
	fix next_action_time;
	fix next_fire;
	fix next_fire2;
	fix player_awareness_time;  // left at the current awareness
	fix64 time_player_seen;
	fix64 time_player_sound_attacked;
	fix64 next_misc_sound_time;
	fix time_since_processed;
	vms_angles goal_angles[MAX_SUBMODELS];
	vms_angles delta_angles[MAX_SUBMODELS];
	int8_t gun_goal_state[MAX_SUBMODELS];
	int8_t gun_achieved_state[MAX_SUBMODELS];
};

// One record per object slot.
extern ai_local Ai_local_info[MAX_OBJECTS];
// The guided missile whose view woke robots, -1 none.
extern int Ai_last_missile_camera;

// A random unit vector; its first component is made odd so that it is never zero.
void make_random_vector(vms_vector &vec);

// The robot's AI for one frame; it comes with the AI work, until then the call is logged.
void do_ai_frame(object *obj);

// Forgets where the robots last saw the player: a new ship starts unseen. The robots' record of
// the player comes with the AI work; until then there is nothing to forget.
void init_ai_for_ship();

// Least form until the AI work is built: the robots' record of where the player was seen
// becomes the ship's place, now; until then the call is logged.
void ai_do_cloak_stuff();
