#pragma once
// The exit sequence: the flight out of the mine after its reactor blew. For now whether it runs
// and the view it draws in place of the mine's; the sequence comes with the exit-sequence work.
#include "math/fix.h"

// Nonzero while the exit sequence runs.
extern int Endlevel_sequence;

// The exit sequence's view, drawn instead of the mine's while the sequence runs.
void render_endlevel_frame(fix eye_offset);
