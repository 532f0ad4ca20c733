#pragma once
// The exit sequence: the flight out of the mine after its reactor blew. For now whether it runs;
// the sequence comes with the exit-sequence work. Its view is the renderer's (view/render.h).
#include "math/fix.h"
#include "world/game_mode.h"

// Stand-ins until the exit sequence is built: its frame, in place of the frame's moves, and
// the level's data for it (the outside terrain and the flight path).
void do_endlevel_frame();
void load_endlevel_data(int level_num);
// Esc during the exit sequence: the sequence ends and the level with it; refused (logged) until
// the sequence is built.
void stop_endlevel_sequence();
