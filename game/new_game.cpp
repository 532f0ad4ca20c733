#include "game/new_game.h"

#include "game/cheats.h"
#include "game/variants.h"

void game_new_game()
{
	// After the first level's start, which still sees the last game's cheats.
	game_disable_cheats();
	q1_first_time = 0;
}
