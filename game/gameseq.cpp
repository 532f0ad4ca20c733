#include "game/gameseq.h"

player Players[MAX_PLAYERS + 4];
int Player_num = 0;
int Current_level_num = 0;
int Difficulty_level = 0;
