#pragma once
// Writer of saved games from a described game state, in every version the game reads (20 to
// 22, later numbers laid out as 22) and in either byte order, with the manifest of what it
// wrote: one "key value" line per stored field that a reader must give back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

struct save_object {
	int32_t signature = 0;
	uint8_t type = 255, id = 0, control = 0, movement = 0, render = 0;
	int16_t segnum = -1;
	std::array<int32_t, 3> pos{};
	int32_t shields = 0;
	// The kind parts: a physics velocity, a spin rate, or a light's intensity by the kinds above.
	std::array<int32_t, 3> motion{};
	int32_t intensity = 0;
};

struct save_player {
	std::string callsign;
	uint8_t connected = 1;
	int32_t objnum = 0;
	int32_t energy = 0, shields = 0, score = 0, cloak_time = 0;
	uint8_t lives = 3, laser_level = 0;
	std::array<uint16_t, 10> primary_ammo{};
	std::array<int16_t, 9> counters{};
	uint8_t hostages_on_board = 0, hostages_level = 0;
	int8_t hours_total = 0;
};

struct save_state {
	int version = 22;
	bool big_endian = false;
	bool coop = false;
	uint32_t game_id = 0;
	std::string callsign = "pilot", description = "a save", mission = "quelvor";
	int32_t level = 1, next_level = 2;
	save_player player;
	uint8_t primary = 0, secondary = 0;
	int32_t difficulty = 1, cheats = 0;
	std::vector<save_object> objects;
	// Walls as segment, side, hit points, type; open doors naming walls; triggers' values and
	// one link each (segment, side).
	struct wall_values {
		int32_t segnum, sidenum, hps;
		uint8_t type;
	};
	std::vector<wall_values> walls;
	std::vector<int16_t> doors;  // front wall of each one-part door
	struct trigger_values {
		int32_t value;
		int16_t seg, side;
	};
	std::vector<trigger_values> triggers;
	int segments = 3;  // the level's segment count: side entries, automap and light blocks
	int32_t reactor_destroyed = 0, countdown = 0;
	std::vector<int16_t> robot_makers;  // segment of each, station 0
	std::vector<int32_t> stations;      // segment of each
	int32_t dead_reactor = -1;
	uint32_t tail_game_id = 0;
	int32_t rapidfire = 0;
	std::array<int32_t, 16> markers{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
	std::string marker0;
	int32_t afterburner = 0, flash = 0, flash_last = 0, omega = 0, first_secret_visit = 1;
	std::array<int32_t, 3> palette_add{};
	std::array<save_player, 8> coop_players;
	std::string netgame_title = "a mission";
	int32_t netgame_level = 1, netgame_level_time = 0;
};

// A state with distinct values everywhere: a player ship, a light, a spinning camera and free
// slots; walls, a door, triggers, makers and stations naming each other and the segments.
save_state sample_save(int version = 22, bool big_endian = false, bool coop = false);

struct save_file {
	std::string bytes;
	std::string manifest;
};
save_file write_save(const save_state &s);

} // namespace qtools
