#pragma once
// The end of a frame: the flip, the screen tint, and screenshots.

void gr_flip();
void save_screen_shot(int automap_flag);
