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

// Least forms until the frame composition is built: the game window's frame (the view, the
// cockpit and the HUD), and what it reads or keeps between frames.
void game_render_frame();
// The cockpit mode drawn last; -1 redraws it in full.
extern int last_drawn_cockpit;
// 1 while the automap window is open: the game window draws nothing of its own.
extern int Automap_active;
// Forgets which segments the automap showed, at a level start.
void automap_clear_visited();
// 1 while the network players' list covers the view.
extern int netplayerinfo_on;
// Frames of the view window left to clear to black.
extern int Clear_window;
// The reactor's and the bombs' flashing of the palette, once a frame.
void flash_frame();
// A message in a box over the screen, such as the level's loading notice.
void show_boxed_message(const char *msg, int redraw);
