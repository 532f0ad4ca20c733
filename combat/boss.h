#pragma once
// Bosses. For now when the boss's cloak runs; the bosses come with the boss work.
#include "math/fix.h"

// Game times of the current or last boss cloak's start and end.
extern fix64 Boss_cloak_start_time, Boss_cloak_end_time;
