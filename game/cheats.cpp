#include "game/cheats.h"

cheat_flags cheats{};
