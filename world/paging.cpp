#include "world/paging.h"

// What a level needs is worked out with the level-paging work; until then nothing is touched.
void paging_touch_all() {}
