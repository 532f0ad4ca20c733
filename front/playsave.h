#pragma once
// Pilot files and the pilot's settings.
#include <cstdint>

// The pilot's settings, as far as the world reads them.
struct player_config {
	uint8_t PersistentDebris;  // debris lives long and bounces, and is not limited in number
	uint8_t DynLightColor;     // dynamic light takes the colours of what gives it
	uint8_t MultiMessages;     // in multiplayer games, only the players' messages are shown
};

extern player_config PlayerCfg;

int read_player_file();
int write_player_file();
