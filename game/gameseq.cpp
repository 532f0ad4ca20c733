#include "game/gameseq.h"

player Players[MAX_PLAYERS + 4];
int Player_num = 0;
