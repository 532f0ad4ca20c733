#pragma once
// The video mode and the window: start-up of the graphics layer, mode changes, full screen.
#include <cstdint>

int gr_init();
void gr_close();
int gr_set_mode(uint32_t mode);
int gr_check_fullscreen();
int gr_toggle_fullscreen();
// Keeps the "-tmap" choice; it has no effect on drawing.
void select_tmap(const char *type);
