#pragma once
// Checkpoints and the segment specials of the side-scrolling mode.

// The specials of the segment the local ship was in at the start of its move: damage, flags and
// checkpoints. They come with the side-scrolling work; until then the call is logged.
void fuelcen_check_for_gradius_special(int segnum);

#include <cstdint>
// Stand-ins until the checkpoints are built: the start the ship restarts from, and the camera
// state and scroll rate kept with it.
extern uint8_t last_checkpoint;
extern int last_checkpoint_cam_state;
extern int last_checkpoint_cam_speed;
