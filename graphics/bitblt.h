#pragma once
// Whole bitmaps on canvases: the software scalers that memory canvases use (full-screen
// pictures scaled by pixel repetition, the saved-game thumbnail stretched into a 16.16
// rectangle) and the search for a bitmap's transparent area.
#include "graphics/gr.h"
#include "math/fix.h"

struct grs_point {
	fix x, y;
};

// Copies src into dst scaled to dst's size by repeating pixels: each source row is written
// H / h times, one more whenever a row accumulator of H mod h reaches h; columns alike, with
// the column accumulator starting at W mod w. Run-length coded sources are expanded first.
void gr_bitmap_scale_to(const grs_bitmap *src, grs_bitmap *dst);

// The bounding box of the pixels of index 255 of a bitmap with BM_FLAG_TRANSPARENT (plain or
// run-length coded); the outputs are left alone without the flag, and come out with
// minx > maxx when no pixel is 255.
void gr_bitblt_find_transparent_area(const grs_bitmap *bm, int *minx, int *miny, int *maxx, int *maxy);

// Draws bm (plain or run-length coded) into the 16.16 rectangle from corners[0] (top left) to
// corners[2] (bottom right, inclusive) of the current memory canvas, clipped to it. Enlarging
// stretches rows in runs; otherwise pixels are sampled and index 255 is skipped. corners[1] and
// the orientation (mirroring, never asked for) are not used.
void scale_bitmap(const grs_bitmap *bm, const grs_point corners[3], int orientation);

// Draws bm at its own size at (x, y) of the current canvas when any of it overlaps the canvas;
// on the screen and its sub-canvases only.
void gr_bitmap(int x, int y, grs_bitmap *bm);
// Shows bm over the whole current canvas: one stretched quad when it is a plain bitmap no larger
// than the screen, a scaled copy on a memory canvas, else through a scaled copy of the canvas's
// size.
void show_fullscr(grs_bitmap *bm);
