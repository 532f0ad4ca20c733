#pragma once
// The engine as a new single-player game finds it when its first level starts: each layer's own
// new-game and level-start resets, over an empty object table. A test that needs another game
// mode sets that one thing afterwards.
#include "combat/new_game.h"
#include "game/new_game.h"
#include "platform/game_clock.h"
#include "view/new_game.h"
#include "world/new_game.h"
#include "world/object.h"
#include "world/player.h"

inline void fresh_game_state()
{
	// The level start's clock, before the resets that stamp times.
	GameTime64 = 0;
	init_objects();
	world_new_game();
	world_new_level();
	combat_new_level();
	view_new_level();
	game_new_game();
	combat_new_game();
	// The local player as the new game leaves it: player 0, alive.
	Player_num = 0;
	Player_is_dead = 0;
}
