#pragma once
// Drawing for the fuzz targets: a table whose calls touch everything they are handed, so that
// the sanitizers see a bad pointer, and a canvas and screen to draw on.
#include <cstdint>

#include "graphics/3d.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"

namespace fuzz_draw {

inline volatile fix sink;

inline void touch(int nv, g3_point **list)
{
	for (int i = 0; i < nv; i++)
		sink = list[i]->pos.x ^ list[i]->pos.y ^ list[i]->pos.z;
}

inline const g3_draw_ops touching_ops = {
	[](int nv, g3_point **list) { touch(nv, list); },
	[](int nv, g3_point **list, const g3_uvl *uvls, const g3_lrgb *lights, grs_bitmap *bm) {
		touch(nv, list);
		for (int i = 0; i < nv; i++)
			sink = uvls[i].u ^ uvls[i].l ^ lights[i].r ^ lights[i].b;
		sink = bm->bm_w;
	},
	[](int nv, g3_point **list, const g3_uvl *uvls, const g3_lrgb *lights, grs_bitmap *bmbot, grs_bitmap *bm, int orient) {
		touch(nv, list);
		for (int i = 0; i < nv; i++)
			sink = uvls[i].u ^ uvls[i].l ^ lights[i].r ^ lights[i].b;
		sink = bmbot->bm_w ^ bm->bm_w ^ orient;
	},
	[](g3_point *a, g3_point *b) { sink = a->pos.x ^ b->pos.x; },
	[](g3_point *p, fix) { sink = p->pos.x; },
	[](const vms_vector &p, fix, fix, grs_bitmap *bm) { sink = p.x ^ bm->bm_w; },
	[] {},
	[] {},
	[](float) {},
	[] {},
};

inline grs_canvas canvas;
inline grs_screen screen;

// A 320 x 200 canvas of a screen of aspect 1.0 and the touching table in place.
inline void init()
{
	canvas.cv_bitmap.bm_w = 320;
	canvas.cv_bitmap.bm_h = 200;
	screen.sc_aspect = F1_0;
	grd_curcanv = &canvas;
	grd_curscreen = &screen;
	g3_set_draw_ops(&touching_ops);
}

} // namespace fuzz_draw

#include <cstdlib>

#include "data/polyobj.h"

namespace fuzz_draw {

// Draws the model whole, as every one of its sub-objects, near and far (so that simpler models
// are chosen), with and without angles and glow values. No drawing may fail.
inline void draw_every_way(int model_num)
{
	static vms_angles angles[MAX_SUBMODELS];
	static const fix glows[POLYOBJ_GLOW_VALUES] = {0x8000, 0x12345};
	for (int i = 0; i < MAX_SUBMODELS; i++)
		angles[i] = {static_cast<fixang>(i * 0x1000), static_cast<fixang>(i * 0x300), static_cast<fixang>(-i * 0x800)};
	g3_start_frame();
	g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
	for (fix depth : {20 * F1_0, 4000 * F1_0}) {
		const vms_vector pos{0, 0, depth};
		draw_polygon_model(pos, &vmd_identity_matrix, angles, model_num, 0, {F1_0, F1_0, F1_0}, glows, nullptr);
		draw_polygon_model(pos, &vmd_identity_matrix, nullptr, model_num, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	}
	for (int k = 0; k < MAX_SUBMODELS; k++)
		draw_polygon_model({0, 0, 20 * F1_0}, nullptr, angles, model_num, 1 << k, {F1_0, F1_0, F1_0}, glows, nullptr);
	g3_end_frame();
	if (instance_depth != 0)
		std::abort();
}

} // namespace fuzz_draw
