/*
 * Holds the pilot-file hook table, whose entry starts out null.
 */
#include "game/pilot_hooks.h"

pilot_hooks_t pilot_hooks{};
