/*
 * Hands the resets of a new game and of a new level to the combat modules concerned.
 */
#include "combat/new_game.h"

#include "combat/ai.h"
#include "combat/morph.h"
#include "combat/thief.h"
#include "combat/weapon.h"

void combat_new_game()
{
	init_seismic_disturbances();
}

void combat_new_level()
{
	init_robots_for_level();
	init_ai_objects();
	init_smega_detonates();
	init_morphs();
	init_thief_for_level();
}
