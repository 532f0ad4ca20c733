/*
 * Defines the one table the to_game calls look in.
 */
#include "world/game_hooks.h"

// All null until filled, so calls give their default answers.
game_hooks_t game_hooks{};
