#pragma once
// Bosses: when the boss's cloak runs and the properties of each boss kind. The boss behaviour
// comes with the boss work.
#include <cstdint>

#include "math/fix.h"

// Game times of the current or last boss cloak's start and end.
extern fix64 Boss_cloak_start_time, Boss_cloak_end_time;

// Boss flags 21 to 28 name the kinds of the tables (index = boss flag - BOSS_D2).
constexpr int BOSS_D2 = 21;
constexpr int NUM_D2_BOSSES = 8;

extern const uint8_t Boss_teleports[NUM_D2_BOSSES];
extern const uint8_t Boss_spew_more[NUM_D2_BOSSES];
extern const uint8_t Boss_spews_bots_energy[NUM_D2_BOSSES];
extern const uint8_t Boss_spews_bots_matter[NUM_D2_BOSSES];
extern const uint8_t Boss_invulnerable_energy[NUM_D2_BOSSES];
// Takes a quarter of blast damage and none from solid weapons.
extern const uint8_t Boss_invulnerable_matter[NUM_D2_BOSSES];
extern const uint8_t Boss_invulnerable_spot[NUM_D2_BOSSES];

// The kind's row for a boss flag, -1 for a flag outside 21 to 28.
int boss_kind(int boss_flag);
