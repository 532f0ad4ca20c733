#include "game/variants.h"

void init_q1_stuff() {}
