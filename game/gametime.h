#pragma once
// Game time: how long the current level has been played, in fix seconds on 64 bits.
#include "math/fix.h"

extern fix64 GameTime64;
