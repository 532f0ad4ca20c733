/*
 * Holds an empty initialiser and a flag starting at 1.
 */
#include "game/variants.h"

void init_q1_stuff() {}

int q1_first_time = 1;
