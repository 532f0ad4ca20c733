#pragma once
// The cockpit: its modes, the 3D view's area of the screen, and the art each mode draws round the
// view at a screen size.
#include "graphics/gr.h"

// The cockpit modes (the pilot's CockpitMode entries).
enum cockpit_mode : int {
	COCKPIT_MODE_FULL = 0,
	COCKPIT_MODE_REAR = 1,
	COCKPIT_MODE_STATUS_BAR = 2,
	COCKPIT_MODE_FULL_SCREEN = 3,
	COCKPIT_MODE_LETTERBOX = 4,
};

// The 3D view: a sub-canvas of the screen canvas, placed by the game's screen set-up.
extern grs_canvas Screen_3d_window;

// Whether the high-resolution layout and art are used at this screen size.
bool screen_is_hires(int w, int h);
// The cockpit picture of a mode at this screen size, null when the game data has none for it
// (logged once per mode).
grs_bitmap *cockpit_picture(int mode, int w, int h);
