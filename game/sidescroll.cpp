#include "game/sidescroll.h"

void skarnation_init() {}
void skarnation_frame() {}

int last_hit_by = 0;
