/*
 * Holds the game's one hook table, its entries null until filled.
 */
#include "game/front_hooks.h"

front_hooks_t front_hooks{};
