#include "game/gametime.h"

fix64 GameTime64 = 0;
int d_tick_count = 0;
fix FrameTime = 0x1000;
