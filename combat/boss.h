#pragma once
// Bosses: when the boss's cloak runs, what each boss kind does when hit (the tables by kind,
// boss flag minus 21), and the calls the collisions make into the bosses. The bosses' timers,
// gating and death rolls come with the bosses' own work; until then those calls are logged.
#include <cstdint>

#include "data/robot.h"
#include "math/fix.h"
#include "math/vecmat.h"

// Game times of the current or last boss cloak's start and end.
extern fix64 Boss_cloak_start_time, Boss_cloak_end_time;

struct object;

// By boss kind: spews a second robot half of the time; spews a robot when hit by energy or by
// matter weapons; takes no damage from energy or matter weapons; is hurt only from behind.
extern const uint8_t Boss_spew_more[NUM_BOSS_KINDS];
extern const uint8_t Boss_spews_bots_energy[NUM_BOSS_KINDS];
extern const uint8_t Boss_spews_bots_matter[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_energy[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_matter[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_spot[NUM_BOSS_KINDS];

// The front of a boss with an invulnerable spot: hits whose direction has a dot product with its
// forward vector above this come from the front.
extern fix Boss_invulnerable_dot;
// When the boss last gated in a robot, and the least time between two.
extern fix64 Last_gate_time;
extern fix Gate_interval;

// stand-in until the bosses are built: each call is logged.
void boss_spew_robot(object *objp, const vms_vector &pos);
void start_boss_death_sequence(object *objp);
void start_robot_death_sequence(object *objp);
