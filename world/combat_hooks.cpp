/*
 * Holds the one hook table, all null until something fills it.
 */
#include "world/combat_hooks.h"

combat_hooks_t combat_hooks{};
