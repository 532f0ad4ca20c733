#pragma once
// The screen modes (menus, game, movies) with their video modes, and the game screen's 3D view
// area by the cockpit mode in effect.
#include <cstdint>

#include "graphics/gr.h"

// Screen_mode values.
enum : int {
	SCREEN_MENU = 0,
	SCREEN_GAME = 1,
	SCREEN_MOVIE = 3,
};

// The cockpit modes (the pilot's CockpitMode entries).
enum cockpit_mode : int {
	COCKPIT_MODE_FULL = 0,
	COCKPIT_MODE_REAR = 1,
	COCKPIT_MODE_STATUS_BAR = 2,
	COCKPIT_MODE_FULL_SCREEN = 3,
	COCKPIT_MODE_LETTERBOX = 4,
};

// The 3D view: a sub-canvas of the screen canvas.
extern grs_canvas Screen_3d_window;

// How a video mode is set: gr_set_mode in the program; tests count the changes through it.
// Returns 0 on success.
extern int (*screen_set_video_mode)(uint32_t mode);

// Whether the high-resolution layout and art are used at this screen size.
bool screen_is_hires(int w, int h);
// The cockpit picture of a mode at this screen size, null when the game data has none for it
// (logged once per mode).
grs_bitmap *cockpit_picture(int mode, int w, int h);

void game_init_render_sub_buffers(int x, int y, int w, int h);
void game_init_render_buffers(int w, int h);
// The mode becomes the one in effect when it differs from it, and the view follows.
void select_cockpit(int mode);
// The cockpit and the view are rebuilt before the next frame is drawn.
void reset_cockpit();
