#pragma once
// The ends of levels: the exit sequence, the secret levels' ways in and out, the next level, and
// the game's end. Stand-ins until the exit sequence and the secret levels come with the game
// flow: each is logged, and a level's end closes the game window as the game's end does.

// The level AdvanceLevel starts next.
extern int Next_level_num;

void start_endlevel_sequence();
void EnterSecretLevel();
void ExitSecretLevel();
// 1 when this game's secret level was visited and its saved state is gone.
int p_secret_level_destroyed();
void AdvanceLevel(int secret_flag);
// The game's end: the game window closes.
void DoEndGame();
