#pragma once
// The network game, as far as the game data and the world read it.
#include <cstdint>

struct netgame_info {
	// The game is played with the first game's weapons: its game data file is read.
	uint8_t first_game_weapons;
};

// The current network game; meaningful while Game_mode has GM_NETWORK.
extern netgame_info Netgame;
