#pragma once
// The screen modes (menus, game, movies) with their video modes, and the game screen's 3D view
// area (view/cockpit.h) by the cockpit mode in effect.
#include <cstdint>

#include "graphics/gr.h"
#include "view/cockpit.h"

// Screen_mode values.
enum : int {
	SCREEN_MENU = 0,
	SCREEN_GAME = 1,
	SCREEN_MOVIE = 3,
};

// How a video mode is set: gr_set_mode in the program; tests count the changes through it.
// Returns 0 on success.
extern int (*screen_set_video_mode)(uint32_t mode);

void game_init_render_sub_buffers(int x, int y, int w, int h);
void game_init_render_buffers(int w, int h);
// The mode becomes the one in effect when it differs from it, and the view follows.
void select_cockpit(int mode);
// The cockpit and the view are rebuilt before the next frame is drawn.
void reset_cockpit();
