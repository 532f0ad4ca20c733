#include "game/flicker.h"

// Stand-ins until the flickering and sliding textures run.
void flicker_lights() {}
void slide_textures() {}
