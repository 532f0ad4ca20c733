#pragma once
// Explosions. For now a plain explosion: the object that shows a clip for the clip's play time.
#include "math/vecmat.h"

// An explosion of the clip at the position; its object number, or -1 when none could be made.
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type);

// The side's wall explodes (a blasted wall whose clip explodes). The explosion itself comes with
// the explosion work; until then the wall ends as the explosion leaves it, blasted at once.
void explode_wall(int segnum, int sidenum);
