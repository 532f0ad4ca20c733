#pragma once
// The cheats: the words that toggle the flags of world/cheat_flags.h come with the cheats' own
// work.
#include "world/cheat_flags.h"

// Stand-ins until the cheat words are built: the pickup of every powerup in reach, and the
// end of a game's cheats.
void powerup_grab_cheat_all();
void game_disable_cheats();
// The cheat words, fed every key press with its typed character: 1 when a cheat took it. None
// is built yet, so nothing is taken.
int FinalCheats();
// The last level whose exit path was drawn, -1 none.
extern int Last_level_path_created;
