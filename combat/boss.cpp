#include "combat/boss.h"

fix64 Boss_cloak_start_time = 0, Boss_cloak_end_time = 0;

const uint8_t Boss_teleports[NUM_D2_BOSSES] = {1, 1, 1, 1, 1, 1, 1, 1};
const uint8_t Boss_spew_more[NUM_D2_BOSSES] = {0, 1, 0, 0, 0, 0, 0, 0};
const uint8_t Boss_spews_bots_energy[NUM_D2_BOSSES] = {1, 1, 0, 1, 0, 1, 1, 1};
const uint8_t Boss_spews_bots_matter[NUM_D2_BOSSES] = {0, 0, 1, 1, 1, 1, 0, 1};
const uint8_t Boss_invulnerable_energy[NUM_D2_BOSSES] = {0, 0, 1, 1, 0, 0, 0, 0};
const uint8_t Boss_invulnerable_matter[NUM_D2_BOSSES] = {0, 0, 0, 0, 1, 1, 1, 0};
const uint8_t Boss_invulnerable_spot[NUM_D2_BOSSES] = {0, 0, 0, 0, 0, 1, 0, 1};

int boss_kind(int boss_flag)
{
	return boss_flag >= BOSS_D2 && boss_flag < BOSS_D2 + NUM_D2_BOSSES ? boss_flag - BOSS_D2 : -1;
}
