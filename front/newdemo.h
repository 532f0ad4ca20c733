#pragma once
// Demos: recording and playback of a game. The demo state and the events the layers below
// record are in world/demo_hooks.h; recording and playback come with the demo work, and until
// then each event is logged.
#include "world/demo_hooks.h"

// Fills demo_hooks with the demo code's answers; once at start-up.
void newdemo_install_hooks();
