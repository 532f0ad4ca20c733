#pragma once
// The OpenGL 2D primitives the screen canvas draws with. Until the OpenGL back end lands they
// draw nothing.

// Sets the blend function from the current canvas's blend mode.
void ogl_set_blending();
void ogl_upixelc(int x, int y, int color);
void ogl_urect(int left, int top, int right, int bot);
void ogl_ulinec(int x0, int y0, int x1, int y1, int color);
