/*
 * Passes a level's start on to the message queue and the automap.
 */
#include "view/new_game.h"

#include "view/hud.h"
#include "view/render.h"

void view_new_level()
{
	HUD_clear_messages();
	automap_clear_visited();
}
