#include "game/endlevel.h"

int Endlevel_sequence = 0;

// Least form until the exit sequence is built.
void do_endlevel_frame() {}
void load_endlevel_data(int) {}
