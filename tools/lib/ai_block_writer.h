#pragma once
// The AI block of saved games, written from its description: agitation, 1350 per-slot records
// of 200 bytes, the 2500-entry path pool, eight cloak slots, the boss timers, the guide-bot's
// and thief's state, the pool's free index and the boss segment lists, each part present by the
// saved game's version; little- or big-endian.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

struct ai_local_values {
	// awareness, retries, consecutive retries, mode, visibility, rapid-fire count, goal segment,
	// next action, next fire, next fire 2, awareness time, seen, sound attacked, misc sound,
	// time since processed
	std::array<int32_t, 15> ints{};
	std::array<int16_t, 60> angles{};  // goal angles then delta angles, pitch bank heading each
	std::array<int8_t, 20> states{};   // gun goal states then gun achieved states
};

struct ai_point_values {
	int32_t segnum = 0;
	std::array<int32_t, 3> point{};
};

struct ai_cloak_values {
	int32_t time = 0, segment = 0;
	std::array<int32_t, 3> position{};
};

struct ai_block_values {
	int32_t initialized = 1, agitation = 0;
	std::vector<ai_local_values> locals = std::vector<ai_local_values>(1350);
	std::vector<ai_point_values> points = std::vector<ai_point_values>(2500);
	std::array<ai_cloak_values, 8> cloak{};
	// cloak start, cloak end, last teleport, teleport interval, cloak interval, cloak duration,
	// last gate, gate interval, dying start
	std::array<int32_t, 9> boss{};
	uint8_t boss_dying = 0, boss_dying_sound = 0;
	int32_t boss_hit_time = 0;
	// kill object, last path created, goal object, special goal, goal index
	std::array<int32_t, 5> escort{-1, 0, -1, -1, -1};
	std::array<uint8_t, 10> stolen{255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
	int32_t free_index = 0;
	std::vector<int16_t> teleport_segs, gate_segs;
	// Counts written in place of the lists' lengths when set (for refusal tests).
	int32_t teleport_count = -1, gate_count = -1;
};

// The block as a saved game of that version holds it.
std::string write_ai_block(const ai_block_values &v, int version, bool big_endian = false);
// A block with distinct values in every part: slot n's fields from n, paths of a few robots,
// boss lists of 3 and 2 segments, times a few seconds in the past.
ai_block_values sample_ai_block();

} // namespace qtools
