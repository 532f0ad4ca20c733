#pragma once
// The game window and the bits of the current game.
#include "platform/window.h"

constexpr int GM_NETWORK = 0x04;
constexpr int GM_MULTI_ROBOTS = 0x08;
constexpr int GM_MULTI_COOP = 0x10;
constexpr int GM_MULTI = 0x26;  // any multiplayer game
constexpr int GM_GAME_OVER = 0x80;
constexpr int GM_TEAM = 0x100;
constexpr int GM_CAPTURE = 0x200;
constexpr int GM_HOARD = 0x400;

// The game window while a game runs, null otherwise.
extern window *Game_wind;
// The bits of the current game; GM_GAME_OVER while no game runs.
extern int Game_mode;
// How many stops of the game time are in force.
extern int time_paused;
// Whether the list of sliding textures was gathered for the mine; a level load clears it.
extern int Slide_segs_computed;
// What is frozen: SUSP_ROBOTS stops the robots' AI and movement.
constexpr int SUSP_ROBOTS = 1;
extern int Game_suspended;

void init_game();
void close_game();
// Screen modes of the game: 0 the menus, 1 the game, 3 movies.
void set_screen_mode(int mode);
// The screen mode in force; -1 makes the next set_screen_mode switch whatever it is asked.
extern int Screen_mode;
void game_flush_inputs();
// Game time stops while disk reads run; stops nest, each undone by one start_time.
void stop_time();
void start_time();
