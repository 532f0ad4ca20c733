/*
 * Resets shared world state: game mode and player count for a new game; suspension, reactor,
 * matcens, palette and stuck objects for a level.
 */
#include "world/new_game.h"

#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/palette_flash.h"
#include "world/player.h"
#include "world/reactor.h"
#include "world/wall.h"

void world_new_game()
{
	Game_mode = 0;
	N_players = 1;
}

void world_new_level()
{
	Game_suspended = 0;
	Control_center_destroyed = 0;
	init_all_matcens();
	reset_palette_add();
	init_stuck_objects();
}
