/*
 * Holds the single settings record that the game shares.
 */
#include "world/player_config.h"

player_config PlayerCfg = {};
