#pragma once
// The AI state of each object slot that is not saved with the object: what the robot knows of
// the player and what it is doing. The world moves it with its object and the physics counts
// failed moves in it; robot AI, which is combat's, does the rest.
#include <cstdint>

#include "data/polyobj.h"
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

// ai_local::mode.
enum : int32_t {
	AIM_STILL = 0,
	AIM_WANDER = 1,
	AIM_FOLLOW_PATH = 2,
	AIM_CHASE_OBJECT = 3,
	AIM_RUN_FROM_OBJECT = 4,
	AIM_BEHIND = 5,
	AIM_FOLLOW_PATH_2 = 6,
	AIM_OPEN_DOOR = 7,
	AIM_GOTO_PLAYER = 8,
	AIM_GOTO_OBJECT = 9,
	AIM_SNIPE_ATTACK = 10,
	AIM_SNIPE_FIRE = 11,
	AIM_SNIPE_RETREAT = 12,
	AIM_SNIPE_RETREAT_BACKWARDS = 13,
	AIM_SNIPE_WAIT = 14,
	AIM_THIEF_ATTACK = 15,
	AIM_THIEF_RETREAT = 16,
	AIM_THIEF_WAIT = 17,
};
constexpr int AIM_MAX = AIM_THIEF_WAIT;

// The AI state of one object slot that is not saved with the object.
struct ai_local {
	int32_t player_awareness_type;  // AWARENESS_*
	int32_t retry_count;            // failed moves this frame, set by the physics
	int32_t consecutive_retries;
	int32_t mode;                   // AIM_*
	int32_t previous_visibility;    // 0 hidden, 1 in line but not in view, 2 in view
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
