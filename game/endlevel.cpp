#include "game/endlevel.h"

// Stand-ins until the exit sequence is built.
void do_endlevel_frame() {}
void load_endlevel_data(int) {}
