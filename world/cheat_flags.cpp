/*
 * Holds the one shared set of cheat flags, cleared by its initializer.
 */
#include "world/cheat_flags.h"

cheat_flags cheats{};
