#pragma once
// The exit sequence: the flight out of the mine after the level's exit. It comes with its own
// work; until then no sequence runs.

// Nonzero while the exit sequence runs.
extern int Endlevel_sequence;
// The sequence's frame, in place of the frame's moves.
void do_endlevel_frame();
// The level's exit-sequence data (the outside terrain and the flight path).
void load_endlevel_data(int level_num);
