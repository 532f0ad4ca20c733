#include "front/state.h"

#include "game/front_hooks.h"

// Stand-in until saved games are built: the quick-save slot, -1 none.
static int state_quick_item = -1;

void state_install_hooks()
{
	front_hooks.forget_quick_save = [] { state_quick_item = -1; };
}
