#pragma once
// The player table and the local player.
#include <cstdint>

#include "math/fix.h"

constexpr int MAX_PLAYERS = 8;
constexpr int CALLSIGN_LEN = 8;

// Player flags.
constexpr uint32_t PLAYER_FLAGS_AFTERBURNER = 0x1000;

// What a new ship starts with.
constexpr fix INITIAL_ENERGY = 100 * F1_0;
constexpr fix INITIAL_SHIELDS = 100 * F1_0;

struct player {
	char callsign[CALLSIGN_LEN + 1];
	int32_t objnum;  // the ship's object
	uint32_t flags;  // PLAYER_FLAGS_*
	fix energy;
	fix shields;
};

// Twelve entries: eight players and four more for observers.
extern player Players[MAX_PLAYERS + 4];
// The local player's index in Players.
extern int Player_num;
// Nonzero while the local player's death sequence runs.
extern int Player_is_dead;

// The current level: 1 and up for regular levels, negative for secret ones, 0 before any.
extern int Current_level_num;
// The difficulty level, 0 to 4.
extern int Difficulty_level;

struct object;

// Starts the local player's death sequence; the ship stays in the object table.
void start_player_death_sequence(object *player);
