#pragma once
// Support for the 3D layer and model tests: a drawing table that records every call it gets, and
// a fixture with a canvas, a screen and an open frame.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "graphics/3d.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"

inline bool operator==(const vms_vector &a, const vms_vector &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator==(const g3_uvl &a, const g3_uvl &b)
{
	return a.u == b.u && a.v == b.v && a.l == b.l;
}
inline bool operator==(const g3_lrgb &a, const g3_lrgb &b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline void PrintTo(const vms_vector &v, std::ostream *os)
{
	*os << std::hex << "(" << v.x << ", " << v.y << ", " << v.z << ")" << std::dec;
}
inline void PrintTo(const g3_uvl &t, std::ostream *os)
{
	*os << std::hex << "uvl(" << t.u << ", " << t.v << ", " << t.l << ")" << std::dec;
}
inline void PrintTo(const g3_lrgb &c, std::ostream *os)
{
	*os << std::hex << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")" << std::dec;
}

namespace g3_test {

enum class call_kind { poly, tmap, tmap_2, line, sphere, bitmap, start_frame, end_frame, alpha_ref, blending };

struct draw_call {
	call_kind kind;
	std::vector<vms_vector> points{};  // view-space positions, in the order given
	std::vector<g3_uvl> uvls{};
	std::vector<g3_lrgb> lights{};
	grs_bitmap *bm = nullptr;
	int color = -1;  // the canvas colour when a flat polygon was drawn
	grs_bitmap *overlay = nullptr;  // an overlay drawn over bm, turned by orient quarter turns
	int orient = 0;
	// The state each call met: the canvas's fade level and blend mode, the alpha test's
	// reference (the value set, for alpha_ref), and whether textured drawing was flat.
	int fade = GR_FADE_OFF;
	int blend = GR_BLEND_NORMAL;
	float alpha = 0.02f;
	bool flat = false;
	fix width = 0, height = 0;  // a sprite's half sizes
};

inline std::vector<draw_call> calls;
// The alpha test's reference as last set through the table.
inline float alpha_ref = 0.02f;

inline void record(draw_call c)
{
	if (grd_curcanv) {
		c.fade = grd_curcanv->cv_fade_level;
		c.blend = grd_curcanv->cv_blend_func;
	}
	c.alpha = alpha_ref;
	c.flat = tmap_drawer_ptr == draw_tmap_flat;
	calls.push_back(std::move(c));
}

inline std::vector<vms_vector> positions(int n, g3_point **list)
{
	std::vector<vms_vector> r;
	for (int i = 0; i < n; i++)
		r.push_back(list[i]->pos);
	return r;
}

inline const g3_draw_ops recording_ops = {
	[](int nv, g3_point **list) {
		record({call_kind::poly, positions(nv, list), {}, {}, nullptr, grd_curcanv->cv_color});
	},
	[](int nv, g3_point **list, const g3_uvl *uvls, const g3_lrgb *lights, grs_bitmap *bm) {
		record({call_kind::tmap, positions(nv, list), {uvls, uvls + nv}, {lights, lights + nv}, bm});
	},
	[](int nv, g3_point **list, const g3_uvl *uvls, const g3_lrgb *lights, grs_bitmap *bmbot, grs_bitmap *bm, int orient) {
		record({call_kind::tmap_2, positions(nv, list), {uvls, uvls + nv}, {lights, lights + nv}, bmbot, -1, bm, orient});
	},
	[](g3_point *p0, g3_point *p1) {
		record({call_kind::line, {p0->pos, p1->pos}, {}, {}, nullptr, grd_curcanv->cv_color});
	},
	[](g3_point *p, fix) { record({call_kind::sphere, {p->pos}}); },
	[](const vms_vector &pos, fix w, fix h, grs_bitmap *bm) {
		draw_call c{call_kind::bitmap, {pos}, {}, {}, bm};
		c.width = w;
		c.height = h;
		record(std::move(c));
	},
	[] { record({call_kind::start_frame}); },
	[] { record({call_kind::end_frame}); },
	[](float ref) {
		alpha_ref = ref;
		record({call_kind::alpha_ref});
	},
	[] { record({call_kind::blending}); },
};

// A square canvas of 400 x 400 on a screen of aspect 1.0, so that the window scale is 1; an open
// frame with the view at the origin looking along +z; every drawing call recorded. For fixtures
// of another base: start() in SetUp, stop() in TearDown.
struct recording_canvas {
	grs_canvas canvas{};
	grs_screen screen{};

	void start()
	{
		calls.clear();
		alpha_ref = 0.02f;
		g3_set_draw_ops(&recording_ops);
		open(400, 400, F1_0);
		g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
		calls.clear();
	}

	void stop()
	{
		g3_set_draw_ops(nullptr);
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
	}

	void open(int w, int h, fix aspect)
	{
		canvas.cv_bitmap.bm_w = static_cast<int16_t>(w);
		canvas.cv_bitmap.bm_h = static_cast<int16_t>(h);
		canvas.cv_fade_level = GR_FADE_OFF;
		canvas.cv_blend_func = GR_BLEND_NORMAL;
		screen.sc_aspect = aspect;
		grd_curcanv = &canvas;
		grd_curscreen = &screen;
		g3_start_frame();
	}

	std::vector<draw_call> drawn(call_kind k) const
	{
		std::vector<draw_call> r;
		for (const draw_call &c : calls)
			if (c.kind == k)
				r.push_back(c);
		return r;
	}
};

class frame : public ::testing::Test, public recording_canvas {
protected:
	void SetUp() override { start(); }
	void TearDown() override { stop(); }
};

} // namespace g3_test
