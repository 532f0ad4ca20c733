#pragma once
// The exit sequence: the flight out of the mine after its reactor blew. For now whether it runs
// and the view it draws in place of the mine's; the sequence comes with the exit-sequence work.
#include "math/fix.h"
#include "world/game_mode.h"


// The exit sequence's view, drawn instead of the mine's while the sequence runs.
void render_endlevel_frame(fix eye_offset);

// Stand-ins until the exit sequence is built: its frame, in place of the frame's moves, and
// the level's data for it (the outside terrain and the flight path).
void do_endlevel_frame();
void load_endlevel_data(int level_num);
