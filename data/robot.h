#pragma once
// Robot types and their animation: for each gun and the body, the joint angles of five
// animation states, kept as lists in one joint table. Robot objects take their pose from these
// in world/robot_pose.h.
#include <physfs.h>

#include <cstdint>

#include "data/polyobj.h"
#include "data/weapon_info.h"
#include "math/vecmat.h"

constexpr int MAX_ROBOT_TYPES = 85;
constexpr int MAX_ROBOT_JOINTS = 1600;
constexpr int MAX_GUNS = 8;

// A sub-model and its angles in one animation state.
struct jointpos {
	int16_t jointnum;
	vms_angles angles;
};

// n_joints entries of Robot_joints from offset.
struct jointlist {
	int16_t n_joints;
	int16_t offset;
};

struct robot_info {
	int32_t model_num;
	vms_vector gun_points[MAX_GUNS];  // relative to their sub-models
	uint8_t gun_submodels[MAX_GUNS];  // 0 the body
	int16_t exp1_vclip_num;
	int16_t exp1_sound_num;
	int16_t exp2_vclip_num;
	int16_t exp2_sound_num;
	int8_t weapon_type;
	int8_t weapon_type2;  // -1 none
	int8_t n_guns;
	int8_t contains_id;
	int8_t contains_count;
	int8_t contains_prob;
	int8_t contains_type;
	int8_t kamikaze;
	int16_t score_value;
	uint8_t badass;        // blast damage of its death explosion
	uint8_t energy_drain;  // taken on contact
	fix lighting;
	fix strength;  // initial shields
	fix mass;
	fix drag;
	fix field_of_view[NDL];
	fix firing_wait[NDL];
	fix firing_wait2[NDL];
	fix turn_time[NDL];
	fix max_speed[NDL];
	fix circle_distance[NDL];
	int8_t rapidfire_count[NDL];
	int8_t evade_speed[NDL];
	int8_t cloak_type;
	int8_t attack_type;  // nonzero: a contact attacker
	uint8_t see_sound;
	uint8_t attack_sound;
	uint8_t claw_sound;
	uint8_t taunt_sound;
	int8_t boss_flag;
	int8_t companion;
	int8_t smart_blobs;
	int8_t energy_blobs;
	int8_t thief;
	int8_t pursuit;
	int8_t lightcast;
	int8_t death_roll;
	uint8_t flags;
	uint8_t pad[3];
	uint8_t deathroll_sound;
	uint8_t glow;
	uint8_t behavior;
	uint8_t aim;
	// Rows: guns 0 to n_guns - 1, then the body in row n_guns.
	jointlist anim_states[MAX_GUNS + 1][N_ANIM_STATES];
	int32_t always_0xabcd;  // a check value, kept as read
};

// Boss flags from 21 name the boss kinds of the boss tables, in order; lower nonzero flags are
// bosses of no kind.
constexpr int BOSS_FLAG_FIRST_KIND = 21;
constexpr int NUM_BOSS_KINDS = 8;
// The boss kind of a flag: 0 to 7, BOSS_KIND_NONE for flags below 21 (0 is no boss at all), and
// BOSS_KIND_OUTSIDE for flags past the tables, which count as bosses without a spot that spew
// nothing.
constexpr int BOSS_KIND_NONE = -1;
constexpr int BOSS_KIND_OUTSIDE = -2;
constexpr int boss_kind_of(int boss_flag)
{
	if (boss_flag >= 0 && boss_flag < BOSS_FLAG_FIRST_KIND)
		return BOSS_KIND_NONE;
	const int kind = boss_flag - BOSS_FLAG_FIRST_KIND;
	return kind >= 0 && kind < NUM_BOSS_KINDS ? kind : BOSS_KIND_OUTSIDE;
}

// The robot types and how many are in use.
extern robot_info Robot_info[MAX_ROBOT_TYPES];
extern int N_robot_types;
// The joint lists of every type and how many entries are in use.
extern jointpos Robot_joints[MAX_ROBOT_JOINTS];
extern int N_robot_joints;

// Read n records (480 bytes each); a gun count above MAX_GUNS and a gun sub-model past
// MAX_SUBMODELS are logged and kept within them. Return n; a short read is fatal.
int robot_info_read_n(robot_info *ri, int n, PHYSFS_File *fp);
int jointpos_read_n(jointpos *jp, int n, PHYSFS_File *fp);

// The joint list of one row and state: its count, and its first joint in *jp_list_ptr. A list
// that lies outside the joints in use counts 0.
int robot_get_anim_state(jointpos **jp_list_ptr, int robot_type, int gun_num, int state);
// Appends the type's joint lists for every row and state to Robot_joints from the angles (state
// by sub-model); fatal when the table is full.
void robot_set_angles(robot_info *r, const polymodel *pm, const vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS]);