#pragma once
// The composition of each game frame. For now which view is being drawn, for the demo's records,
// and the main view of a headless run; the composition comes with the frame work.
#include <cstdint>

// Which view is being drawn: 0 the main view, 16 x window + kind for a cockpit window, 255 a view
// that is not recorded.
extern uint8_t RenderingType;
// During demo playback, the view kinds the left and right cockpit windows show this frame.
extern uint8_t DemoDoingLeft, DemoDoingRight;

// Size of the canvas a headless view is worked out on.
constexpr int HEADLESS_VIEW_W = 320, HEADLESS_VIEW_H = 200;

// The main view from Viewer as a frame renders it, through the table that draws nothing, on a
// canvas of its own: a run without a window still learns what the view saw (the render lists,
// Window_rendered_data for homing and waking robots, the automap's visited segments). The
// canvas, screen and drawing table in use are restored afterwards.
void render_headless_view();
