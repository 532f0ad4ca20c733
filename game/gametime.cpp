#include "game/gametime.h"

fix64 GameTime64 = 0;
