#pragma once
// The network game, as far as the game data and the world read it.
#include <cstdint>

struct netgame_info {
	// The game is played with the first game's weapons: its game data file is read.
	uint8_t first_game_weapons;
};

// The current network game; meaningful while Game_mode has GM_NETWORK.
extern netgame_info Netgame;

constexpr int MAX_POWERUP_TYPES_IN_MINE = 50;

// The powerups in the mine and the most allowed, by powerup id, in a network game.
extern uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
extern uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

// 1 for the powerups that hold four of the one whose id is below theirs.
int multi_powerup_is_4pack(int id);

// Tells the other players that the player's ship dropped afterburner blobs. The messages come
// with the multiplayer work; until then the call is logged.
void multi_send_drop_blobs(char pnum);
