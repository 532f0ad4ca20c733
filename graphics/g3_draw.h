#pragma once
// The drawing functions behind the 3D layer and the model interpreter. Both call them only
// through g3_draw, so that a headless caller or a test can put its own table in place of the
// OpenGL one.
// Its OpenGL entries read the view of the 3D layer that calls them.
#include "graphics/3d.h"
#include "graphics/ogl_draw.h"

struct grs_bitmap;

struct g3_draw_ops {
	void (*draw_poly)(int nv, g3_point **pointlist);
	void (*draw_tmap)(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
	                  grs_bitmap *bm);
	// A base texture with an overlay over it, turned by orient quarter turns.
	void (*draw_tmap_2)(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
	                    grs_bitmap *bmbot, grs_bitmap *bm, int orient);
	void (*draw_line)(g3_point *p0, g3_point *p1);
	void (*draw_sphere)(g3_point *pnt, fix rad);
	void (*draw_bitmap)(const vms_vector &pos, fix width, fix height, grs_bitmap *bm);
	void (*start_frame)();
	void (*end_frame)();
	// The alpha test passes texels of at least this alpha: 0.02 normally, 0.8 around see-through
	// walls.
	void (*set_alpha_ref)(float ref);
	// The current canvas's fade level and blend mode take effect (gr_settransblend).
	void (*set_blending)();
};

// The OpenGL primitives.
extern const g3_draw_ops g3_ogl_draw_ops;
// A table that draws nothing, for headless runs: the renderer still decides what is seen.
extern const g3_draw_ops g3_null_draw_ops;
// The table in use; g3_ogl_draw_ops unless replaced.
extern g3_draw_ops g3_draw;

// Installs a table; null puts the OpenGL one back. The OpenGL primitives themselves are in
// graphics/ogl_draw.h.
void g3_set_draw_ops(const g3_draw_ops *ops);

// Texture drawers for tmap_drawer_ptr: textured, or untextured for cloaked objects. They only
// serve as values of the slot, as does the flat drawer gr_upoly_tmap.
void draw_tmap(grs_bitmap *bm, int nv, g3_point **vertlist);
void draw_tmap_flat(grs_bitmap *bm, int nv, g3_point **vertlist);
void gr_upoly_tmap(int nv, const int *vertlist);
