#include "graphics/ogl_draw.h"

void ogl_set_blending() {}
void ogl_upixelc(int, int, int) {}
void ogl_urect(int, int, int, int) {}
void ogl_ulinec(int, int, int, int, int) {}
