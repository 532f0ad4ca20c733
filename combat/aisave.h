#pragma once
// The AI block of saved games: the agitation, every slot's ai_local, the path pool, the cloak
// slots, the boss timers and segment lists, the guide-bot's and the thief's state. Times are
// stored relative to the game time at saving (the restored game starts at 0), clamped so that
// a very old time reads back as -18000.0 s rather than wrapping.
#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "combat/ai.h"

constexpr int AI_LOCAL_RW_SIZE = 200;
constexpr int AI_CLOAK_INFO_RW_SIZE = 20;

#pragma pack(push, 1)
// The stored form of an ai_local, 200 bytes.
struct ai_local_rw {
	int32_t player_awareness_type;
	int32_t retry_count;
	int32_t consecutive_retries;
	int32_t mode;
	int32_t previous_visibility;
	int32_t rapidfire_count;
	int32_t goal_segment;
	fix next_action_time;
	fix next_fire;
	fix next_fire2;
	fix player_awareness_time;
	fix time_player_seen;
	fix time_player_sound_attacked;
	fix next_misc_sound_time;
	fix time_since_processed;
	vms_angles goal_angles[MAX_SUBMODELS];
	vms_angles delta_angles[MAX_SUBMODELS];
	int8_t gun_goal_state[MAX_SUBMODELS];
	int8_t gun_achieved_state[MAX_SUBMODELS];
};
#pragma pack(pop)
static_assert(sizeof(ai_local_rw) == AI_LOCAL_RW_SIZE);

// A game time as stored: relative to now, at least -18000.0 s, at most what 32 bits hold.
fix ai_relative_time(fix64 t);
void state_ai_local_to_ai_local_rw(const ai_local *ail, ai_local_rw *ail_rw);

// The newest form of the block, little-endian.
std::vector<uint8_t> ai_state_bytes();
// Writes the newest form of the block; 1 when every byte was written.
int ai_save_state(PHYSFS_File *fp);
// The length of the block at the start of the bytes as that version lays it out, or -1 when
// ai_restore_state would refuse it; nothing of the game changes.
long ai_state_length(const uint8_t *data, std::size_t size, int version, int swap);
// ai_restore_state over the block's bytes.
int ai_restore_state_bytes(const uint8_t *data, std::size_t size, int version, int swap);
// Reads a block of a saved game of that version, byte-swapped when swap is set. A block cut
// short, a boss list longer than its table or a free index outside the pool is refused (0) and
// nothing changes; out-of-range modes, awareness, visibility and segments are made harmless.
// Returns 1 when read.
int ai_restore_state(PHYSFS_File *fp, int version, int swap);
