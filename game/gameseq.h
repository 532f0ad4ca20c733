#pragma once
// The start of games and levels: a new game from the main menu, a level's load and start, and
// the ship put into the level at its last checkpoint.

// A new single-player game from that level (negative: a secret level).
void StartNewGame(int start_level);
// Starts a level from the front: its intro, its load, the player's level reset.
void StartNewLevel(int level_num, int secret_flag);
// Reads the level and its data, keeping the local player record as it was; a level that cannot
// be read is fatal.
void LoadLevel(int level_num, int page_in_textures);
// Fills Player_init from the level's player starts; starts the game does not use are deleted.
void gameseq_init_network_players();
// Puts the ship into the level: at the last checkpoint, with its appearance effect.
void StartLevel(int random_flag);

// The death sequence, the level ends, the player statistics and the player record, which
// files that include this header still reach through it.
#include "game/death.h"
#include "game/level_end.h"
#include "game/player_stats.h"
#include "world/player.h"
