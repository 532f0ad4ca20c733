#include "game/endlevel.h"

int Endlevel_sequence = 0;

// Nothing starts the sequence yet, so there is no outside view to draw.
void render_endlevel_frame(fix) {}
