#include "game/sidescroll.h"

void skarnation_init() {}
void skarnation_frame() {}
