#include "combat/boss.h"

#include "util/console.h"
#include "world/object.h"

fix64 Boss_cloak_start_time = 0, Boss_cloak_end_time = 0;

const uint8_t Boss_spew_more[NUM_BOSS_KINDS] = {0, 1, 0, 0, 0, 0, 0, 0};
const uint8_t Boss_spews_bots_energy[NUM_BOSS_KINDS] = {1, 1, 0, 1, 0, 1, 1, 1};
const uint8_t Boss_spews_bots_matter[NUM_BOSS_KINDS] = {0, 0, 1, 1, 1, 1, 0, 1};
const uint8_t Boss_invulnerable_energy[NUM_BOSS_KINDS] = {0, 0, 1, 1, 0, 0, 0, 0};
const uint8_t Boss_invulnerable_matter[NUM_BOSS_KINDS] = {0, 0, 0, 0, 1, 1, 1, 0};
const uint8_t Boss_invulnerable_spot[NUM_BOSS_KINDS] = {0, 0, 0, 0, 0, 1, 0, 1};

fix Boss_invulnerable_dot = 0;
fix64 Last_gate_time = 0;
fix Gate_interval = 6 * F1_0;

void boss_spew_robot(object *objp, const vms_vector &)
{
	con_printf(CON_DEBUG, "boss_spew_robot %d\n", objnum_of(objp));
}

void start_boss_death_sequence(object *objp)
{
	con_printf(CON_DEBUG, "start_boss_death_sequence %d\n", objnum_of(objp));
}

void start_robot_death_sequence(object *objp)
{
	con_printf(CON_DEBUG, "start_robot_death_sequence %d\n", objnum_of(objp));
}
