#pragma once
// The mine renderer's settings and records that the world reads.
#include <cstdint>

#include "math/fix.h"

struct object;

// A model farther than this many times its radius (more for each further step) is drawn as its
// simpler model.
extern int Simple_model_threshhold_scale;

// The object the 3D view is drawn from: the local ship unless a camera or missile view is on.
// The sound layer hears from it.
extern object *Viewer;

constexpr int MAX_RENDERED_WINDOWS = 3;
constexpr int MAX_RENDERED_OBJECTS = 50;

// What one view window drew last: 0 the main view, 1 and 2 the cockpit windows.
struct window_rendered_data {
	fix64 time;  // the run-time clock when it was drawn
	object *viewer;
	int rear_view;
	int num_objects;
	int16_t rendered_objects[MAX_RENDERED_OBJECTS];  // the robots and players drawn
};

extern window_rendered_data Window_rendered_data[MAX_RENDERED_WINDOWS];

constexpr int MAX_RENDER_SEGS = 500;
// The segments the current view renders (-1 entries stand for none) and how many entries are
// used; the dynamic lighting lights their vertices.
extern int16_t Render_list[MAX_RENDER_SEGS];
extern int N_render_segs;
