/*
 * Defines the shared hook table, value-initialised so each entry starts null.
 */
#include "platform/game_screen_hooks.h"

game_screen_hooks_t game_screen_hooks{};
