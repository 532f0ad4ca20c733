#include "game/level_end.h"

#include "game/game.h"
#include "platform/window.h"
#include "util/console.h"

int Next_level_num = 0;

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

void AdvanceLevel(int secret_flag)
{
	con_printf(CON_DEBUG, "AdvanceLevel %d\n", secret_flag);
	DoEndGame();
}

void DoEndGame()
{
	if (Game_wind)
		window_close(Game_wind);
}
