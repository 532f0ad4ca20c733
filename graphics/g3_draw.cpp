/*
 * Holds the live table of drawing functions, g3_draw, which starts as the OpenGL table and can be
 * swapped as a whole at run time.
 */
#include "graphics/g3_draw.h"

void draw_tmap(grs_bitmap *, int, g3_point **) {}
void draw_tmap_flat(grs_bitmap *, int, g3_point **) {}
void gr_upoly_tmap(int, const int *) {}

// constexpr, so that the table is in place before any static initialiser draws or blends.
static constexpr g3_draw_ops ogl_ops = {
	g3_draw_poly,   g3_draw_tmap,    g3_draw_tmap_2, g3_draw_line,      g3_draw_sphere,
	g3_draw_bitmap, ogl_start_frame, ogl_end_frame,  ogl_set_alpha_ref, ogl_set_blending,
};
const g3_draw_ops g3_ogl_draw_ops = ogl_ops;

// No entry is null, so a caller can call through the table without checking it first.
const g3_draw_ops g3_null_draw_ops = {
	[](int, g3_point **) {},
	[](int, g3_point **, const g3_uvl *, const g3_lrgb *, grs_bitmap *) {},
	[](int, g3_point **, const g3_uvl *, const g3_lrgb *, grs_bitmap *, grs_bitmap *, int) {},
	[](g3_point *, g3_point *) {},
	[](g3_point *, fix) {},
	[](const vms_vector &, fix, fix, grs_bitmap *) {},
	[] {},
	[] {},
	[](float) {},
	[] {},
};

g3_draw_ops g3_draw = ogl_ops;

// The table is copied, so the caller's own may go out of scope, and later changes to it have no
// effect.
void g3_set_draw_ops(const g3_draw_ops *ops)
{
	g3_draw = ops ? *ops : g3_ogl_draw_ops;
}
