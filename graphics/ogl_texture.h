#pragma once
// The OpenGL texture records behind bitmaps. Until the OpenGL back end lands no texture is ever
// made, so releasing one only drops the bitmap's link.
struct grs_bitmap;

void ogl_freebmtexture(grs_bitmap *bm);
