#pragma once
// The game window and the bits of the current game.
#include "platform/window.h"

constexpr int GM_GAME_OVER = 0x80;

// The game window while a game runs, null otherwise.
extern window *Game_wind;
// The bits of the current game; GM_GAME_OVER while no game runs.
extern int Game_mode;

void init_game();
void close_game();
// Screen modes of the game: 0 the menus.
void set_screen_mode(int mode);
void game_flush_inputs();
