#include "game/gameseq.h"

player Players[MAX_PLAYERS + 4];
int Player_num = 0;
int Player_is_dead = 0;
int Current_level_num = 0;
int Difficulty_level = 0;

// The dead-player camera and the death message come with the game flow; until then the death is
// only marked.
void start_player_death_sequence(object *)
{
	Player_is_dead = 1;
}
