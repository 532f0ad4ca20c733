#include "game/cheats.h"

// Stand-ins until the cheat words are built.
int Last_level_path_created = -1;
void powerup_grab_cheat_all() {}
int FinalCheats()
{
	return 0;
}
void game_disable_cheats()
{
	cheats = {};
}
