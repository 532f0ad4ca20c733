#pragma once
// Flickering lights and sliding textures in the frame. The level's flickering lights and their
// switches are the world's.
#include "world/flickering_light.h"

// Stand-ins until the flickering and sliding textures run: their frame steps.
void flicker_lights();
void slide_textures();
