#pragma once
// Checkpoints and the segment specials of the side-scrolling mode.

// The specials of the segment the local ship was in at the start of its move: damage, flags and
// checkpoints. They come with the side-scrolling work; until then the call is logged.
void fuelcen_check_for_gradius_special(int segnum);
