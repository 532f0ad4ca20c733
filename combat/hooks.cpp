/*
 * Points the entries of the world's hook table at combat functions of the same name, one
 * assignment per name in the COMBAT_HOOKS list.
 */
#include "combat/hooks.h"

#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/escort.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/morph.h"
#include "combat/powerup.h"
#include "world/combat_hooks.h"

void combat_install_hooks()
{
#define COMBAT_HOOK_INSTALL(result, name, params, args, otherwise) combat_hooks.name = ::name;
	COMBAT_HOOKS(COMBAT_HOOK_INSTALL)
#undef COMBAT_HOOK_INSTALL
}
