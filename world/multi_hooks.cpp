/*
 * Defines the one shared hook table; value-initialised, so every pointer starts null.
 */
#include "world/multi_hooks.h"

multi_hooks_t multi_hooks{};
