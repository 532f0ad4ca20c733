/*
 * Defines the game-state globals, which start as no game running.
 */
#include "world/game_mode.h"

int Game_mode = GAME_MODE_OVER;
int Game_suspended = 0;
int Endlevel_sequence = 0;
