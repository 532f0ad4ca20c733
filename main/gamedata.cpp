#include "main/gamedata.h"

// The game data tables are read with the game-data work.
int gamedata_init()
{
	return 1;
}
void gamedata_close() {}
