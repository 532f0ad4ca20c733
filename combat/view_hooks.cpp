/*
 * Defines the shared hook table, its entry null until filled.
 */
#include "combat/view_hooks.h"

view_hooks_t view_hooks{};
