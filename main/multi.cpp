/*
 * Holds the single Netgame object, value-initialized at program start.
 */
#include "main/multi.h"

netgame_info Netgame{};
