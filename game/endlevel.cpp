#include "game/endlevel.h"


// Nothing starts the sequence yet, so there is no outside view to draw.
void render_endlevel_frame(fix) {}

// Stand-ins until the exit sequence is built.
void do_endlevel_frame() {}
void load_endlevel_data(int) {}
