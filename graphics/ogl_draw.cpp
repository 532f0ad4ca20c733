/*
 * Draws 2D primitives and 3D polygons through OpenGL client arrays. Inside a 3D frame, polygon
 * corners are turned to floats, filled into one shared fan buffer and gathered as triangles, which
 * ogl_flush_polys later draws in one call. Gathered triangles take whatever OpenGL state is in
 * force at that moment, so the state setters here flush before they change anything.
 * ogl_start_frame and ogl_end_frame bracket the 3D state, and outside them fans are drawn at once.
 * The 2D functions work in a 0 to 1 box and divide by the size of the last viewport, so a viewport
 * must be set before them.
 */
#include "graphics/ogl_draw.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <vector>

#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"

// No viewport has a size of -1, so the first ogl_set_viewport call always gets through to OpenGL.
// After that these are the divisors of the 2D coordinates.
int last_width = -1;
int last_height = -1;
// Where the viewport starts, with last_width and last_height its size.
static int last_x = 0, last_y = 0;
// Neither 0 nor 1 at first, so the first ogl_set_texturing call issues its OpenGL call whichever
// way it goes.
int GL_TEXTURE_2D_enabled = -1;
int r_polyc, r_tpolyc, r_bitmapc, r_ubitbltc, r_upixelc;

// Calls OpenGL only when the setting changes. The flush comes first because polygons already
// gathered must be drawn with the old setting, and skipping it for an unchanged setting lets a run
// of similar polygons stay in one batch.
void ogl_set_texturing(bool on)
{
	if (on && GL_TEXTURE_2D_enabled != 1) {
		ogl_flush_polys();
		dglEnable(GL_TEXTURE_2D);
		GL_TEXTURE_2D_enabled = 1;
	} else if (!on && GL_TEXTURE_2D_enabled != 0) {
		ogl_flush_polys();
		dglDisable(GL_TEXTURE_2D);
		GL_TEXTURE_2D_enabled = 0;
	}
}

// Maps the viewport to a box from 0 to 1 with y pointing up, which is the space screen_x and
// screen_y produce.
void ogl_ortho_2d()
{
	ogl_flush_polys();
	dglMatrixMode(GL_PROJECTION);
	dglLoadIdentity();
	dglOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
	dglMatrixMode(GL_MODELVIEW);
	dglLoadIdentity();
}

// Set while a 3D frame's projection and viewport are in force.
static bool in_3d_frame = false;
// The blend function and alpha reference a 3D frame has set, which only the functions below
// change while it lasts; outside a frame others set them directly.
static GLenum frame_blend_src = 0, frame_blend_dst = 0;
static float frame_alpha_ref = -1.0f;

// Skips a call that would change nothing, but only inside a frame, where the remembered values can
// be relied on. Outside one it always sets the function and remembers it.
static void blend_func(GLenum src, GLenum dst)
{
	if (in_3d_frame && src == frame_blend_src && dst == frame_blend_dst)
		return;
	ogl_flush_polys();
	dglBlendFunc(src, dst);
	frame_blend_src = src;
	frame_blend_dst = dst;
}

// ogl_start_frame calls this while in_3d_frame is still false, so the blend function is really set
// and the remembered pair matches OpenGL from the start of the frame.
void ogl_blend_normal()
{
	ogl_flush_polys();
	dglEnable(GL_BLEND);
	blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ogl_set_blending()
{
	if (!gl_initialized)
		return;
	switch (grd_curcanv->cv_blend_func) {
	case GR_BLEND_ADDITIVE_A:
		blend_func(GL_SRC_ALPHA, GL_ONE);
		break;
	case GR_BLEND_ADDITIVE_C:
		blend_func(GL_SRC_COLOR, GL_ONE);
		break;
	default:
		blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		break;
	}
}

// Fragments pass when their alpha is at least ref. The skip inside a frame also spares the flush,
// which would otherwise split a batch.
void ogl_set_alpha_ref(float ref)
{
	if (!gl_initialized)
		return;
	if (in_3d_frame && ref == frame_alpha_ref)
		return;
	ogl_flush_polys();
	dglAlphaFunc(GL_GEQUAL, ref);
	frame_alpha_ref = ref;
}

// A 2D primitive inside a 3D frame (the renderer blackening windows) draws in the 2D box over
// the whole screen, untested against depth and uncut, and the frame's state comes back after.
class frame_2d_scope {
public:
	frame_2d_scope()
	{
		if (!in_3d_frame)
			return;
		// Gathered polygons need the frame's projection, depth test and culling, so they go out
		// before any of these change.
		ogl_flush_polys();
		saved_x = last_x;
		saved_y = last_y;
		saved_w = last_width;
		saved_h = last_height;
		// This also changes last_width and last_height, so screen_x and screen_y divide by the
		// whole screen while the scope lives. Coordinates have to be computed after the scope is
		// made.
		ogl_set_viewport(0, 0, SWIDTH, SHEIGHT);
		dglMatrixMode(GL_PROJECTION);
		dglPushMatrix();
		dglLoadIdentity();
		dglOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
		dglMatrixMode(GL_MODELVIEW);
		dglPushMatrix();
		dglLoadIdentity();
		dglDisable(GL_DEPTH_TEST);
		// ogl_urect lists its corners counter-clockwise on screen, a winding the frame's culling
		// would drop.
		dglDisable(GL_CULL_FACE);
	}
	// Undoes the constructor's changes. It tests in_3d_frame again, so a frame must not start or
	// end while a scope lives, or the matrix pushes and pops would not pair up.
	~frame_2d_scope()
	{
		if (!in_3d_frame)
			return;
		ogl_flush_polys();
		dglEnable(GL_CULL_FACE);
		dglEnable(GL_DEPTH_TEST);
		dglMatrixMode(GL_PROJECTION);
		dglPopMatrix();
		dglMatrixMode(GL_MODELVIEW);
		dglPopMatrix();
		ogl_set_viewport(saved_x, saved_y, saved_w, saved_h);
	}
	frame_2d_scope(const frame_2d_scope &) = delete;
	frame_2d_scope &operator=(const frame_2d_scope &) = delete;

private:
	int saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0;
};

void ogl_toggle_depth_test(int enable)
{
	if (!gl_initialized)
		return;
	ogl_flush_polys();
	if (enable)
		dglEnable(GL_DEPTH_TEST);
	else
		dglDisable(GL_DEPTH_TEST);
}

// Indices outside the palette are taken as the byte they would be stored in.
static ogl_rgba palette_color(const uint8_t *pal, int index, GLfloat alpha)
{
	// An index of -1 becomes 255 and 256 becomes 0. Entries are three bytes, and a component of 63
	// gives full intensity, 1.0.
	const uint8_t *c = pal + (index & 0xFF) * 3;
	return {c[0] / 63.0f, c[1] / 63.0f, c[2] / 63.0f, alpha};
}

// Level 0 is opaque and the alpha falls evenly to 0 at GR_FADE_LEVELS - 1. Any level above that
// means no fading and is opaque again.
static GLfloat fade_alpha(const grs_canvas &cv)
{
	return cv.cv_fade_level > GR_FADE_LEVELS - 1 ? 1.0f
	                                             : 1.0f - static_cast<GLfloat>(cv.cv_fade_level) / (GR_FADE_LEVELS - 1);
}

// Screen position of a canvas pixel corner, in the 0 to 1 box.
static GLfloat screen_x(float x)
{
	// With a canvas starting at 100 and a viewport 640 wide, x = 60 gives 160 / 640 = 0.25.
	return (x + static_cast<float>(grd_curcanv->cv_bitmap.bm_x)) / static_cast<float>(last_width);
}

// Canvas rows count downwards while the box points up, so the top row's upper edge lands at 1.
static GLfloat screen_y(float y)
{
	return 1.0f - (y + static_cast<float>(grd_curcanv->cv_bitmap.bm_y)) / static_cast<float>(last_height);
}

// Draws at once from the caller's arrays, which OpenGL has finished reading when dglDrawArrays
// returns, so they may be locals. The flush keeps drawing order: polygons gathered earlier reach
// the screen before this primitive. Null texcoords draw without texture coordinates.
void ogl_draw_arrays(GLenum mode, int count, int vsize, const GLfloat *vertices, const ogl_rgba *colors,
                     const GLfloat *texcoords)
{
	ogl_flush_polys();
	dglEnableClientState(GL_VERTEX_ARRAY);
	dglEnableClientState(GL_COLOR_ARRAY);
	dglVertexPointer(vsize, GL_FLOAT, 0, vertices);
	dglColorPointer(4, GL_FLOAT, 0, colors);
	if (texcoords) {
		dglEnableClientState(GL_TEXTURE_COORD_ARRAY);
		dglTexCoordPointer(2, GL_FLOAT, 0, texcoords);
	}
	dglDrawArrays(mode, 0, count);
	if (texcoords)
		dglDisableClientState(GL_TEXTURE_COORD_ARRAY);
	dglDisableClientState(GL_COLOR_ARRAY);
	dglDisableClientState(GL_VERTEX_ARRAY);
}

void ogl_upixelc(int x, int y, int color)
{
	if (!gl_initialized)
		return;
	ogl_set_texturing(false);
	// Centred on the pixel, a point of size n covers it and the pixels to its right and below.
	const float half = static_cast<float>(linedotscale) / 2.0f;
	const GLfloat vertex[2] = {screen_x(static_cast<float>(x) + half), screen_y(static_cast<float>(y) + half)};
	const ogl_rgba c = palette_color(gr_current_pal, color, 1.0f);
	dglPointSize(static_cast<GLfloat>(linedotscale));
	ogl_draw_arrays(GL_POINTS, 1, 2, vertex, &c);
	++r_upixelc;
}

void ogl_urect(int left, int top, int right, int bot)
{
	if (!gl_initialized)
		return;
	// Must come before the coordinates below, since it may replace the viewport size they are
	// divided by.
	const frame_2d_scope scope;
	ogl_set_texturing(false);
	// right and bot are the last pixels covered, so their far edges are one further on: left 0 and
	// right 9 cover 10 pixels.
	const GLfloat x0 = screen_x(static_cast<float>(left)), x1 = screen_x(static_cast<float>(right + 1));
	const GLfloat y0 = screen_y(static_cast<float>(top)), y1 = screen_y(static_cast<float>(bot + 1));
	const GLfloat vertices[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
	const ogl_rgba c = palette_color(gr_current_pal, grd_curcanv->cv_color, fade_alpha(*grd_curcanv));
	const ogl_rgba colors[4] = {c, c, c, c};
	ogl_draw_arrays(GL_TRIANGLE_FAN, 4, 2, vertices, colors);
}

void ogl_invert_rect(int left, int top, int right, int bot)
{
	// Tests the function pointers themselves, so the call does nothing when one of them is
	// missing.
	if (!dglLogicOp || !dglEnable || !dglDisable)
		return;
	// Without this, polygons gathered earlier could be drawn later under the invert operation.
	ogl_flush_polys();
	// The fill colour does not matter under the invert operation.
	dglLogicOp(GL_INVERT);
	dglEnable(GL_COLOR_LOGIC_OP);
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	gr_rect(left, top, right, bot);
	dglDisable(GL_COLOR_LOGIC_OP);
}

void ogl_ulinec(int x0, int y0, int x1, int y1, int color)
{
	if (!gl_initialized)
		return;
	ogl_set_texturing(false);
	const GLfloat vertices[4] = {screen_x(static_cast<float>(x0) + 0.5f), screen_y(static_cast<float>(y0) + 0.5f),
	                             screen_x(static_cast<float>(x1) + 1.0f), screen_y(static_cast<float>(y1) + 1.0f)};
	const ogl_rgba c = palette_color(gr_current_pal, color, fade_alpha(*grd_curcanv));
	const ogl_rgba colors[2] = {c, c};
	dglLineWidth(static_cast<GLfloat>(linedotscale));
	ogl_draw_arrays(GL_LINES, 2, 2, vertices, colors);
}

void ogl_ubitmapm_cs(int x, int y, int dw, int dh, grs_bitmap *bm, int color, int scale)
{
	if (!gl_initialized)
		return;
	const grs_canvas &cv = *grd_curcanv;
	if (dw < 0)
		dw = cv.cv_bitmap.bm_w;
	else if (dw == 0)
		dw = bm->bm_w;
	if (dh < 0)
		dh = cv.cv_bitmap.bm_h;
	else if (dh == 0)
		dh = bm->bm_h;
	const float s = static_cast<float>(scale) / 65536.0f;
	const float sw = s * static_cast<float>(last_width), sh = s * static_cast<float>(last_height);
	const GLfloat xo = (static_cast<float>(x + cv.cv_bitmap.bm_x)) / sw;
	const GLfloat xs = static_cast<float>(dw) / sw;
	const GLfloat yo = 1.0f - static_cast<float>(y + cv.cv_bitmap.bm_y) / sh;
	const GLfloat ys = static_cast<float>(dh) / sh;

	ogl_set_texturing(true);
	ogl_texture *t = ogl_bindbmtex(bm);
	ogl_texwrap(t, GL_CLAMP_TO_EDGE);

	// A view into a larger picture takes its own part of the root's texture.
	GLfloat u1, u2, v1, v2;
	// Texture coordinates count in the texture's allocated size, tw by th. A part 32 wide at bm_x
	// 64 of a texture with tw 128 runs from 0.5 to 0.75. When the width is the texture's own, its
	// stored extent t->u is used instead.
	if (bm->bm_x == 0) {
		u1 = 0;
		u2 = bm->bm_w == t->w ? t->u : static_cast<float>(bm->bm_w) / static_cast<float>(t->tw);
	} else {
		u1 = static_cast<float>(bm->bm_x) / static_cast<float>(t->tw);
		u2 = static_cast<float>(bm->bm_x + bm->bm_w) / static_cast<float>(t->tw);
	}
	if (bm->bm_y == 0) {
		v1 = 0;
		v2 = bm->bm_h == t->h ? t->v : static_cast<float>(bm->bm_h) / static_cast<float>(t->th);
	} else {
		v1 = static_cast<float>(bm->bm_y) / static_cast<float>(t->th);
		v2 = static_cast<float>(bm->bm_y + bm->bm_h) / static_cast<float>(t->th);
	}

	const ogl_rgba c = color < 0 ? ogl_rgba{1.0f, 1.0f, 1.0f, 1.0f} : palette_color(gr_current_pal, color, 1.0f);
	const ogl_rgba colors[4] = {c, c, c, c};
	const GLfloat vertices[8] = {xo, yo, xo + xs, yo, xo + xs, yo - ys, xo, yo - ys};
	const GLfloat texcoords[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
	ogl_draw_arrays(GL_TRIANGLE_FAN, 4, 2, vertices, colors, texcoords);
}

// A white, opaque quad of a texture's picture at (dx, dy) of dest, dw by dh.
static void draw_texture_quad(const ogl_texture &tex, int dw, int dh, int dx, int dy, const grs_bitmap *dest)
{
	// The offset comes from dest, not from the current canvas, so the two may differ.
	const GLfloat xo = static_cast<float>(dx + dest->bm_x) / static_cast<float>(last_width);
	const GLfloat xs = static_cast<float>(dw) / static_cast<float>(last_width);
	const GLfloat yo = 1.0f - static_cast<float>(dy + dest->bm_y) / static_cast<float>(last_height);
	const GLfloat ys = static_cast<float>(dh) / static_cast<float>(last_height);

	ogl_flush_polys();
	ogl_set_texturing(true);
	ogl_bind_texture(tex.handle);
	// Clamping keeps filtering at the quad's border from blending in texels of the opposite edge.
	dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	const ogl_rgba white{1.0f, 1.0f, 1.0f, 1.0f};
	const ogl_rgba colors[4] = {white, white, white, white};
	const GLfloat vertices[8] = {xo, yo, xo + xs, yo, xo + xs, yo - ys, xo, yo - ys};
	const GLfloat texcoords[8] = {0, 0, tex.u, 0, tex.u, tex.v, 0, tex.v};
	ogl_draw_arrays(GL_TRIANGLE_FAN, 4, 2, vertices, colors, texcoords);
}

// Builds a texture for this one call from the sw by sh part at (sx, sy), draws it stretched to dw
// by dh and frees it again. Freeing right after is possible because draw_texture_quad draws at
// once instead of gathering.
void ogl_ubitblt_i(int dw, int dh, int dx, int dy, int sw, int sh, int sx, int sy, grs_bitmap *src,
                   grs_bitmap *dest, int texfilt)
{
	if (!gl_initialized)
		return;
	// Reading outside the source picture is never right.
	if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0 || sx + sw > src->bm_w || sy + sh > src->bm_h)
		return;
	ogl_texture tex;
	ogl_init_texture(&tex, sw, sh, OGL_FLAG_ALPHA);
	tex.prio = 0.0f;
	// The source's row length, not sw, since the part copied may be narrower than the picture it
	// lies in.
	tex.lw = src->bm_rowsize;
	ogl_loadtexture(src->bm_data, sx, sy, &tex, src->bm_flags, texfilt, gr_current_pal);
	draw_texture_quad(tex, dw, dh, dx, dy, dest);
	ogl_freetexture(&tex);
	++r_ubitbltc;
}

// Draws the whole source like ogl_ubitblt_i, but through a texture the caller keeps between calls,
// which is updated here and not freed.
void ogl_ubitblt_kept(int dw, int dh, int dx, int dy, grs_bitmap *src, grs_bitmap *dest, int texfilt,
                      ogl_texture *kept)
{
	if (!gl_initialized || !src->bm_data)
		return;
	// A BM_RGB15 row size is in bytes at two bytes per pixel, so halving it gives pixels: 640
	// bytes are 320 pixels.
	const bool rgb15 = src->bm_type == BM_RGB15;
	ogl_update_texture(src->bm_data, src->bm_w, src->bm_h, rgb15 ? src->bm_rowsize / 2 : src->bm_rowsize, rgb15, kept,
	                   texfilt, gr_current_pal);
	// Without a texture handle there is nothing to bind, so the picture is left out and not
	// counted.
	if (!kept->handle)
		return;
	draw_texture_quad(*kept, dw, dh, dx, dy, dest);
	++r_ubitbltc;
}

// x and y count from the lower left corner, as OpenGL does. The remembered values must match
// OpenGL's, so a viewport set directly elsewhere would make this skip calls that are needed.
void ogl_set_viewport(int x, int y, int w, int h)
{
	if (x == last_x && y == last_y && w == last_width && h == last_height)
		return;
	ogl_flush_polys();
	dglViewport(x, y, w, h);
	last_x = x;
	last_y = y;
	last_width = w;
	last_height = h;
}

// The unit circle of the spheres, made on first use.
static std::vector<GLfloat> sphere_va;

// Emptying the array is enough to have the next g3_draw_sphere build it again, as that tests for
// an empty one.
void ogl_drop_vertex_caches()
{
	sphere_va.clear();
	sphere_va.shrink_to_fit();
}

// Turns 16.16 fixed point into a float: 65536 becomes 1.0 and 32768 becomes 0.5.
static GLfloat f2fl(fix f)
{
	return static_cast<GLfloat>(f) / 65536.0f;
}

// View-space points as vertices: z points into the screen, OpenGL's the other way.
static void view_vertex(std::vector<GLfloat> &out, const vms_vector &p)
{
	out.push_back(f2fl(p.x));
	out.push_back(f2fl(p.y));
	out.push_back(-f2fl(p.z));
}

// Polygons waiting to be drawn, as the triangles of their fans, and whether they are textured.
// The arrays keep their room from frame to frame, so a steady frame allocates nothing here.
static std::vector<GLfloat> gathered_vertices, gathered_texcoords;
static std::vector<ogl_rgba> gathered_colors;
// Holds for the whole batch, so textured and plain polygons cannot share one: texture coordinates
// must exist for each gathered corner or for none.
static bool gathered_textured = false;
static bool gathering = true;

// Flushes first, so polygons gathered before the switch are still drawn ahead of those that
// follow.
void ogl_set_gathering(bool on)
{
	ogl_flush_polys();
	gathering = on;
}

void ogl_flush_polys()
{
	// Colours are the measure because each gathered corner adds exactly one, textured or not. With
	// nothing waiting, no OpenGL function is touched, so flushing is cheap and can be repeated
	// freely.
	if (gathered_colors.empty())
		return;
	const int count = static_cast<int>(gathered_colors.size());
	dglEnableClientState(GL_VERTEX_ARRAY);
	dglEnableClientState(GL_COLOR_ARRAY);
	dglVertexPointer(3, GL_FLOAT, 0, gathered_vertices.data());
	dglColorPointer(4, GL_FLOAT, 0, gathered_colors.data());
	if (gathered_textured) {
		dglEnableClientState(GL_TEXTURE_COORD_ARRAY);
		dglTexCoordPointer(2, GL_FLOAT, 0, gathered_texcoords.data());
	}
	dglDrawArrays(GL_TRIANGLES, 0, count);
	if (gathered_textured)
		dglDisableClientState(GL_TEXTURE_COORD_ARRAY);
	dglDisableClientState(GL_COLOR_ARRAY);
	dglDisableClientState(GL_VERTEX_ARRAY);
	gathered_vertices.clear();
	gathered_texcoords.clear();
	gathered_colors.clear();
}

// One polygon's corners in fan order: positions, colours and (when textured) texture
// coordinates. Kept between draws.
struct fan_corners {
	std::vector<GLfloat> vertex_array, texcoord_array;
	std::vector<ogl_rgba> color_array;
	GLfloat *vertices = nullptr, *texcoords = nullptr;
	ogl_rgba *colors = nullptr;
	// Must run before the corners are written. Resizing may move the arrays, so the three pointers
	// are taken afresh and ones copied earlier may no longer be valid. Old contents can remain, so
	// the caller fills in what it draws.
	void size_for(int nv)
	{
		vertex_array.resize(static_cast<std::size_t>(nv) * 3);
		texcoord_array.resize(static_cast<std::size_t>(nv) * 2);
		color_array.resize(static_cast<std::size_t>(nv));
		vertices = vertex_array.data();
		texcoords = texcoord_array.data();
		colors = color_array.data();
	}
};
// Shared by the polygon functions below. Reusing it at once is fine because draw_fan has copied or
// drawn the corners by the time it returns.
static fan_corners fan;

// A fan of nv corners, gathered or drawn at once. Its triangles are (0, i, i + 1), the order in
// which OpenGL takes a fan apart, so that clipping and interpolation give the same pixels.
static void draw_fan(int nv, const fan_corners &c, bool textured)
{
	// Outside a frame nothing is gathered, as the 2D state there may be changed directly by others
	// without a flush.
	if (!gathering || !in_3d_frame) {
		ogl_draw_arrays(GL_TRIANGLE_FAN, nv, 3, c.vertices, c.colors, textured ? c.texcoords : nullptr);
		return;
	}
	if (textured != gathered_textured)
		ogl_flush_polys();
	gathered_textured = textured;
	auto corner = [&](int i) {
		gathered_vertices.insert(gathered_vertices.end(), c.vertices + 3 * i, c.vertices + 3 * i + 3);
		gathered_colors.push_back(c.colors[i]);
		if (textured)
			gathered_texcoords.insert(gathered_texcoords.end(), c.texcoords + 2 * i, c.texcoords + 2 * i + 2);
	};
	// Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4), nine gathered corners in all. Fewer
	// than three corners add nothing.
	for (int i = 1; i + 1 < nv; ++i) {
		corner(0);
		corner(i);
		corner(i + 1);
	}
}

static void put_vertex(GLfloat *out, const vms_vector &p)
{
	out[0] = f2fl(p.x);
	out[1] = f2fl(p.y);
	out[2] = -f2fl(p.z);
}

// Per-line buffer, kept between draws.
static std::vector<GLfloat> poly_vertices;

// Takes the points' pos as view-space positions, so they must have been rotated already. The line
// is drawn at once, after any gathered polygons.
void g3_draw_line(g3_point *p0, g3_point *p1)
{
	if (!gl_initialized)
		return;
	ogl_set_texturing(false);
	poly_vertices.clear();
	view_vertex(poly_vertices, p0->pos);
	view_vertex(poly_vertices, p1->pos);
	const ogl_rgba c = palette_color(gr_palette, grd_curcanv->cv_color, 1.0f);
	const ogl_rgba colors[2] = {c, c};
	ogl_draw_arrays(GL_LINES, 2, 3, poly_vertices.data(), colors);
}

void g3_draw_poly(int nv, g3_point **pointlist)
{
	if (!gl_initialized || nv < 1)
		return;
	++r_polyc;
	ogl_set_texturing(false);
	fan_corners &c = fan;
	c.size_for(nv);
	const ogl_rgba color = palette_color(gr_palette, grd_curcanv->cv_color, fade_alpha(*grd_curcanv));
	for (int i = 0; i < nv; ++i) {
		put_vertex(c.vertices + 3 * i, pointlist[i]->pos);
		c.colors[i] = color;
	}
	draw_fan(nv, c, false);
}

// The colour of a textured polygon's corner: its light, or full bright.
static ogl_rgba corner_light(const grs_bitmap *bm, const g3_lrgb &light, GLfloat alpha)
{
	if (bm->bm_flags & BM_FLAG_NO_LIGHTING)
		return {1.0f, 1.0f, 1.0f, alpha};
	return {f2fl(light.r), f2fl(light.g), f2fl(light.b), alpha};
}

// The drawer chosen in tmap_drawer_ptr decides the result: draw_tmap gives a lit, textured
// polygon, draw_tmap_flat a black one that only darkens what lies behind it, and any other drawer
// nothing. The flat case reads neither bm, uvl_list nor light_rgb.
void g3_draw_tmap(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb, grs_bitmap *bm)
{
	if (!gl_initialized || nv < 1)
		return;
	const bool textured = tmap_drawer_ptr == draw_tmap;
	if (textured) {
		ogl_set_texturing(true);
		ogl_texwrap(ogl_bindbmtex(bm), GL_REPEAT);
		++r_tpolyc;
	} else if (tmap_drawer_ptr == draw_tmap_flat) {
		ogl_set_texturing(false);
	} else {
		return;
	}
	// The flat case fades over a fixed 32 levels, so level 16 gives an alpha of 0.5.
	const GLfloat alpha = textured ? fade_alpha(*grd_curcanv)
	                               : 1.0f - static_cast<GLfloat>(grd_curcanv->cv_fade_level) / 32.0f;
	fan_corners &c = fan;
	c.size_for(nv);
	for (int i = 0; i < nv; ++i) {
		put_vertex(c.vertices + 3 * i, pointlist[i]->pos);
		if (textured) {
			c.colors[i] = corner_light(bm, light_rgb[i], alpha);
			c.texcoords[2 * i] = f2fl(uvl_list[i].u);
			c.texcoords[2 * i + 1] = f2fl(uvl_list[i].v);
		} else {
			c.colors[i] = {0.0f, 0.0f, 0.0f, alpha};
		}
	}
	draw_fan(nv, c, textured);
}

// Draws the base polygon first and then the overlay bm over the same corners, turned by orient
// quarter turns. The order matters, because the overlay blends with what the base left.
void g3_draw_tmap_2(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
                    grs_bitmap *bmbot, grs_bitmap *bm, int orient)
{
	g3_draw_tmap(nv, pointlist, uvl_list, light_rgb, bmbot);
	if (!gl_initialized || nv < 1)
		return;
	ogl_set_texturing(true);
	ogl_texwrap(ogl_bindbmtex(bm), GL_REPEAT);
	++r_tpolyc;
	const GLfloat alpha = fade_alpha(*grd_curcanv);
	fan_corners &c = fan;
	c.size_for(nv);
	for (int i = 0; i < nv; ++i) {
		put_vertex(c.vertices + 3 * i, pointlist[i]->pos);
		c.colors[i] = corner_light(bm, light_rgb[i], alpha);
		const GLfloat u = f2fl(uvl_list[i].u), v = f2fl(uvl_list[i].v);
		GLfloat *t = c.texcoords + 2 * i;
		// Only the low two bits count, so 5 acts as 1. The corner (0.25, 0) becomes (1, 0.25) for
		// 1, (0.75, 1) for 2 and (0, 0.75) for 3. Results outside 0 to 1 are fine because the
		// texture repeats.
		switch (orient & 3) {
		case 1:
			t[0] = 1.0f - v;
			t[1] = u;
			break;
		case 2:
			t[0] = 1.0f - u;
			t[1] = 1.0f - v;
			break;
		case 3:
			t[0] = v;
			t[1] = 1.0f - u;
			break;
		default:
			t[0] = u;
			t[1] = v;
			break;
		}
	}
	// Same depth as the base: the frame's less-or-equal test lets the overlay through.
	draw_fan(nv, c, true);
}

// Only the centre is rotated into view space; the corners are then set off along the view's own
// axes, so the picture stays upright and parallel to the screen however the viewer turns. width
// and height are half sizes: a scaled width of 1.0 gives a quad two units wide.
void g3_draw_bitmap(const vms_vector &pos, fix width, fix height, grs_bitmap *bm)
{
	if (!gl_initialized)
		return;
	width = fixmul(width, Matrix_scale.x);
	height = fixmul(height, Matrix_scale.y);
	vms_vector delta, centre;
	vm_vec_sub(delta, pos, View_position);
	vm_vec_rotate(centre, delta, View_matrix);
	const GLfloat x = f2fl(centre.x), y = f2fl(centre.y), z = -f2fl(centre.z);
	const GLfloat w = f2fl(width), h = f2fl(height);

	ogl_set_texturing(true);
	ogl_texture *t = ogl_bindbmtex(bm);
	ogl_texwrap(t, GL_CLAMP_TO_EDGE);
	++r_bitmapc;
	const GLfloat vertices[12] = {x - w, y + h, z, x + w, y + h, z, x + w, y - h, z, x - w, y - h, z};
	const GLfloat texcoords[8] = {0, 0, t->u, 0, t->u, t->v, 0, t->v};
	const ogl_rgba white{1.0f, 1.0f, 1.0f, fade_alpha(*grd_curcanv)};
	fan_corners &c = fan;
	c.size_for(4);
	std::copy(std::begin(vertices), std::end(vertices), c.vertices);
	std::copy(std::begin(texcoords), std::end(texcoords), c.texcoords);
	std::fill(c.colors, c.colors + 4, white);
	draw_fan(4, c, true);
}

void g3_draw_sphere(g3_point *pnt, fix rad)
{
	if (!gl_initialized)
		return;
	constexpr int SPHERE_POINTS = 20;
	// Twenty points 18 degrees apart with no z make a flat disc facing the viewer. The fan starts
	// at a rim point, which still fills the disc because its outline is convex.
	if (sphere_va.empty())
		for (int i = 0; i < SPHERE_POINTS; ++i) {
			const double a = 6.28318 * i / SPHERE_POINTS;
			sphere_va.push_back(static_cast<GLfloat>(std::cos(a)));
			sphere_va.push_back(static_cast<GLfloat>(std::sin(a)));
		}
	ogl_set_texturing(false);
	// ogl_set_texturing flushes only on a change, and the flush inside ogl_draw_arrays would come
	// too late: polygons gathered earlier would be moved and scaled by the sphere's matrix and
	// lose their culling.
	ogl_flush_polys();
	// Culling stays off until the next frame start.
	dglDisable(GL_CULL_FACE);
	dglPushMatrix();
	dglTranslatef(f2fl(pnt->pos.x), f2fl(pnt->pos.y), -f2fl(pnt->pos.z));
	// The projection is square whatever the canvas shape, so a wide canvas stretches the picture
	// sideways. With a = 2 and a radius of 1.0, x is scaled by 0.5 and y by 1.0, which looks round
	// on screen. A tall canvas shrinks y in the same way.
	const float a = static_cast<float>(grd_curcanv->cv_bitmap.bm_w) / static_cast<float>(grd_curcanv->cv_bitmap.bm_h);
	if (a >= 1.0f) {
		const float r = std::trunc(static_cast<float>(rad) / a);
		dglScalef(r / 65536.0f, a * r / 65536.0f, r / 65536.0f);
	} else {
		const float r = std::trunc(a * static_cast<float>(rad));
		dglScalef(r / a / 65536.0f, r / 65536.0f, r / 65536.0f);
	}
	std::array<ogl_rgba, SPHERE_POINTS> colors;
	colors.fill(palette_color(gr_current_pal, grd_curcanv->cv_color, 1.0f));
	ogl_draw_arrays(GL_TRIANGLE_FAN, SPHERE_POINTS, 2, sphere_va.data(), colors.data());
	dglPopMatrix();
}

// Sets up the 3D state for the current canvas. in_3d_frame stays false until the end, so that the
// setters called here do not skip work because of values remembered from the last frame.
void ogl_start_frame()
{
	if (!gl_initialized)
		return;
	ogl_flush_polys();
	in_3d_frame = false;
	r_polyc = r_tpolyc = r_bitmapc = r_ubitbltc = r_upixelc = 0;
	// Two canvases of one size at different places need their own viewports: the place counts too.
	const grs_bitmap &cv = grd_curcanv->cv_bitmap;
	// OpenGL counts from the bottom: on a screen 480 high, a canvas at row 100 with height 200
	// starts at 480 - 100 - 200 = 180.
	ogl_set_viewport(cv.bm_x, SHEIGHT - cv.bm_y - cv.bm_h, cv.bm_w, cv.bm_h);
	dglClearColor(0.0f, 0.0f, 0.0f, 0.0f);
	dglLineWidth(static_cast<GLfloat>(linedotscale));
	ogl_blend_normal();
	dglEnable(GL_ALPHA_TEST);
	// Drops nearly transparent fragments, which would otherwise still write depth and hide what is
	// drawn behind them later.
	dglAlphaFunc(GL_GEQUAL, 0.02f);
	frame_alpha_ref = 0.02f;
	dglEnable(GL_DEPTH_TEST);
	dglDepthFunc(GL_LEQUAL);
	// Only depth is cleared, so the colours already on the screen stay. The clear is not limited
	// to the viewport.
	dglClear(GL_DEPTH_BUFFER_BIT);
	dglEnable(GL_CULL_FACE);
	// With OpenGL's default winding, counter-clockwise faces are the front, so polygons appearing
	// clockwise on screen are the ones kept. g3_draw_bitmap lists its corners that way.
	dglCullFace(GL_FRONT);
	dglShadeModel(GL_SMOOTH);
	dglMatrixMode(GL_PROJECTION);
	dglLoadIdentity();
	// At 90 degrees and aspect 1, a point reaches the edge of the view when its x or y equals its
	// distance in depth.
	gluPerspective(90.0, 1.0, 0.1, 5000.0);
	dglMatrixMode(GL_MODELVIEW);
	dglLoadIdentity();
	in_3d_frame = true;
}

void ogl_end_frame()
{
	if (!gl_initialized)
		return;
	// The last gathered polygons still need the frame's viewport, projection and depth test, so
	// they are drawn before these are replaced.
	ogl_flush_polys();
	in_3d_frame = false;
	// Returns to the whole screen, so the 2D functions that follow divide by the full size again.
	ogl_set_viewport(0, 0, SWIDTH, SHEIGHT);
	ogl_ortho_2d();
	dglDisable(GL_CULL_FACE);
	dglDisable(GL_DEPTH_TEST);
}
