#pragma once
// Powerups: the frame (the clip's animation, the flare's life) comes with the powerup work; until then it is logged.
struct object;

void do_powerup_frame(object *obj);

// least form until the powerup drawing is built: draws nothing.
void draw_powerup(object *obj);
