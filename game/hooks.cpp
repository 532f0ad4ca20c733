#include "game/hooks.h"

#include "combat/combat_hooks.h"
#include "game/gameseq.h"
#include "game/skarnation.h"

void game_install_hooks()
{
	combat_hooks.DoPlayerDead = DoPlayerDead;
	combat_hooks.kill_onscreen_robots = kill_onscreen_robots;
}
