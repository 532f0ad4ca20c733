#include "front/playsave.h"

player_config PlayerCfg = {};

// Pilot files are read and written with the pilot work; until then no pilot loads.
int read_player_file()
{
	return -1;
}
int write_player_file()
{
	return -1;
}
