#include "combat/boss.h"

fix64 Boss_cloak_start_time = 0, Boss_cloak_end_time = 0;
