#pragma once
// The composition of each game frame: the 3D view, the cockpit art, the gauges, the text
// overlays, the full-screen HUD and the cockpit windows, in that order; the boxed message of
// the pause screen and level loading; and the main view of a headless run.
#include <cstdint>
#include <string>

#include "math/fix.h"

// Which view is being drawn: 0 the main view, 16 x window + kind for a cockpit window, 255 a view
// that is not recorded.
extern uint8_t RenderingType;
// During demo playback, the view kinds the left and right cockpit windows show this frame.
extern uint8_t DemoDoingLeft, DemoDoingRight;
// The cockpit mode drawn last; -1 sets the gauges up again at the next frame.
extern int last_drawn_cockpit;
// Nonzero while the network players' sheet covers the view.
extern int netplayerinfo_on;
// The cruise speed, 0 to 100.0, which the controls use while no vertical input is given and the
// HUD shows.
extern fix Cruise_speed;

// Size of the canvas a headless view is worked out on.
constexpr int HEADLESS_VIEW_W = 320, HEADLESS_VIEW_H = 200;

// The main view from Viewer as a frame renders it, through the table that draws nothing, on a
// canvas of its own: a run without a window still learns what the view saw (the render lists,
// Window_rendered_data for homing and waking robots, the automap's visited segments). The
// canvas, screen and drawing table in use are restored afterwards.
void render_headless_view();

// The composition of one game frame.
void game_render_frame_mono();
// The cockpit art of the mode in effect; the gauges are set up again when the mode changed.
void update_cockpits();
// The text overlays over the view and the full-screen HUD.
void game_draw_hud_stuff();
void show_framerate();
// The demo banner as drawn: game texts never act as a format, "%%" shows as one '%'.
std::string demo_banner_text();
// The two cockpit windows.
void show_extra_views();
// A text in a menu box at the centre of the screen; the page is flipped unless keep_page is set.
void show_boxed_message(const char *msg, int keep_page);

// For tests: called with the name of each part of the frame as it is drawn; null in the program.
extern void (*Frame_draw_hook)(const char *part);
