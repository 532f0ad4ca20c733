#pragma once
// The player table and the local player.
#include <cstdint>

#include "math/fix.h"

constexpr int MAX_PLAYERS = 8;
constexpr int CALLSIGN_LEN = 8;

// Player flags.
constexpr uint32_t PLAYER_FLAGS_INVULNERABLE = 0x1;
constexpr uint32_t PLAYER_FLAGS_BLUE_KEY = 0x2;
constexpr uint32_t PLAYER_FLAGS_RED_KEY = 0x4;
constexpr uint32_t PLAYER_FLAGS_GOLD_KEY = 0x8;
constexpr uint32_t PLAYER_FLAGS_AFTERBURNER = 0x1000;
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT = 0x2000;     // owns a headlight
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT_ON = 0x4000;

// What a new ship starts with.
constexpr fix INITIAL_ENERGY = 100 * F1_0;
constexpr fix INITIAL_SHIELDS = 100 * F1_0;

// Connection states.
constexpr uint8_t CONNECT_PLAYING = 1;
// The spectator bit of a player who watches.
constexpr int32_t SPECTATING = 2;

constexpr int MAX_SECONDARY_WEAPONS = 10;
// The secondary slot whose count a hoard game uses for the orbs a ship carries.
constexpr int PROXIMITY_INDEX = 2;

struct player {
	char callsign[CALLSIGN_LEN + 1];
	uint8_t connected;  // CONNECT_PLAYING while playing
	int32_t objnum;  // the ship's object
	uint32_t flags;  // PLAYER_FLAGS_*
	fix energy;
	fix shields;
	uint16_t secondary_ammo[MAX_SECONDARY_WEAPONS];
	int32_t spectating;  // SPECTATING while watching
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

// Level exits. The exit sequence and the secret levels come with the game flow; until then each
// call is logged.
void start_endlevel_sequence();
void EnterSecretLevel();
void ExitSecretLevel();
// 1 when this game's secret level was visited and its saved state is gone.
int p_secret_level_destroyed();
