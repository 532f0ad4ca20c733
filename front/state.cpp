#include "front/state.h"

#include "game/front_hooks.h"
#include "util/hudmsg.h"

// Stand-in until saved games are built: the quick-save slot, -1 none.
static int state_quick_item = -1;

// Refused until saved games are built.
int state_save_all(int, const char *, int)
{
	HUD_init_message(HUD_MSG_GENERAL, "Saving games is not available.");
	return 0;
}
int state_restore_all(int, int, const char *)
{
	HUD_init_message(HUD_MSG_GENERAL, "Restoring games is not available.");
	return 0;
}

void state_install_hooks()
{
	front_hooks.forget_quick_save = [] { state_quick_item = -1; };
	front_hooks.state_save_all = state_save_all;
	front_hooks.state_restore_all = state_restore_all;
}
