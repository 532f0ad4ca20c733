#pragma once
// The composition of each game frame. For now which view is being drawn, for the demo's records;
// the composition comes with the frame work.
#include <cstdint>

// Which view is being drawn: 0 the main view, 16 x window + kind for a cockpit window, 255 a view
// that is not recorded.
extern uint8_t RenderingType;
// During demo playback, the view kinds the left and right cockpit windows show this frame.
extern uint8_t DemoDoingLeft, DemoDoingRight;
