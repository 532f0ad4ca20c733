#pragma once
// Powerups: the frame (the clip's animation, the flare's life) comes with the powerup work; until then it is logged.
struct object;

void do_powerup_frame(object *obj);
