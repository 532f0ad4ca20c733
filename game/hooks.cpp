/*
 * Fills the game_hooks table by expanding the GAME_HOOKS list once, pointing each entry at the
 * global function that bears the entry's own name.
 */
#include "game/hooks.h"

#include "game/camera.h"
#include "game/checkpoint.h"
#include "game/controls.h"
#include "game/death.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/level_end.h"
#include "game/screen.h"
#include "game/sidescroll.h"
#include "game/skarnation.h"
#include "world/game_hooks.h"

void game_install_hooks()
{
#define GAME_HOOK_INSTALL(result, name, params, args, otherwise) game_hooks.name = ::name;
	GAME_HOOKS(GAME_HOOK_INSTALL)
#undef GAME_HOOK_INSTALL
}
