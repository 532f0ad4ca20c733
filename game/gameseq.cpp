#include "game/gameseq.h"

#include "util/console.h"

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

void start_endlevel_sequence()
{
	con_printf(CON_DEBUG, "start_endlevel_sequence\n");
}

void EnterSecretLevel()
{
	con_printf(CON_DEBUG, "EnterSecretLevel\n");
}

void ExitSecretLevel()
{
	con_printf(CON_DEBUG, "ExitSecretLevel\n");
}

int p_secret_level_destroyed()
{
	con_printf(CON_DEBUG, "p_secret_level_destroyed\n");
	return 0;
}
