#pragma once
// Pilot files and the pilot's settings.
#include <cstdint>

// The pilot's settings, as far as the world reads them.
struct player_config {
	uint8_t PersistentDebris;  // debris lives long and bounces, and is not limited in number
	uint8_t AutoLeveling;      // the ship rolls level with the nearest wall
};

extern player_config PlayerCfg;

int read_player_file();
int write_player_file();
