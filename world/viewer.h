#pragma once
// What the views saw: the object the 3D view is drawn from and what each view window drew last.
// The renderer sets them; the world's sounds, lights and robots read them.
#include <cstdint>

#include "math/fix.h"

struct object;

// The object the 3D view is drawn from: the local ship unless a camera or missile view is on.
// The sound layer hears from it.
extern object *Viewer;

constexpr int MAX_RENDERED_WINDOWS = 3;
constexpr int MAX_RENDERED_OBJECTS = 50;

// What one view window drew last: 0 the main view, 1 and 2 the cockpit windows.
struct window_rendered_data {
	fix64 time;  // the run-time clock when it was set up
	object *viewer;
	int rear_view;
	int user;  // what the view shows: 0 the main view, else the cockpit window's view kind
	int num_objects;
	int16_t rendered_objects[MAX_RENDERED_OBJECTS];  // the robots and players drawn
};

extern window_rendered_data Window_rendered_data[MAX_RENDERED_WINDOWS];
