#pragma once
// Explosions. For now a plain explosion: the object that shows a clip for the clip's play time.
#include "math/vecmat.h"

// An explosion of the clip at the position; its object number, or -1 when none could be made.
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type);
