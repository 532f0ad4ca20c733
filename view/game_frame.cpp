#include "view/game_frame.h"

#include "game/game.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "view/render.h"

uint8_t RenderingType = 0;
uint8_t DemoDoingLeft = 0, DemoDoingRight = 0;

void render_headless_view()
{
	// Pixels of its own, since the never-seen windows are blackened in memory.
	static uint8_t pixels[HEADLESS_VIEW_W * HEADLESS_VIEW_H];
	static grs_canvas canvas;
	static grs_screen screen;
	if (!Viewer)
		return;
	gr_init_canvas(&canvas, pixels, BM_LINEAR, HEADLESS_VIEW_W, HEADLESS_VIEW_H);
	screen.sc_w = HEADLESS_VIEW_W;
	screen.sc_h = HEADLESS_VIEW_H;
	screen.sc_aspect = fixdiv(HEADLESS_VIEW_W * 3, HEADLESS_VIEW_H * 4);
	grs_canvas *const saved_canvas = grd_curcanv;
	grs_screen *const saved_screen = grd_curscreen;
	const g3_draw_ops saved_ops = g3_draw;
	grd_curcanv = &canvas;
	grd_curscreen = &screen;
	g3_set_draw_ops(&g3_null_draw_ops);

	update_rendered_data(0, Viewer, Rear_view, 0);
	render_frame(0, 0);

	g3_draw = saved_ops;
	grd_curcanv = saved_canvas;
	grd_curscreen = saved_screen;
}
