#pragma once
// The OpenGL drawing primitives and the OpenGL state of a frame. Outside a 3D frame the
// projection is an orthographic box from 0 to 1 with y up: canvas pixel (x, y) lies at
// ((x + canvas x) / W, 1 - (y + canvas y) / H), W and H being the viewport's size. The 2D
// primitives take their colours from the screen palette. Without a window nothing is drawn.
// One back end spread over the OpenGL modules (video, textures, drawing, screen), which call
// one another and the 2D library they draw for.
#include <GL/gl.h>

#include "graphics/3d.h"

struct grs_bitmap;

// The size of the current viewport.
extern int last_width;
extern int last_height;
// What texturing was last set to: 0 off, 1 on, -1 unknown (a new context).
extern int GL_TEXTURE_2D_enabled;
// Counters of one 3D frame: flat and textured polygons, sprites, movie-frame blits, points.
extern int r_polyc, r_tpolyc, r_bitmapc, r_ubitbltc, r_upixelc;

struct ogl_rgba {
	GLfloat r, g, b, a;
};

// One array draw: 2D or 3D positions (vsize floats each), a colour per vertex, and texture
// coordinates when given.
void ogl_draw_arrays(GLenum mode, int count, int vsize, const GLfloat *vertices, const ogl_rgba *colors,
                     const GLfloat *texcoords = nullptr);

// Turns texturing on or off unless it is known to be so already.
void ogl_set_texturing(bool on);
// Projection identity with the 0 to 1 box, model-view identity.
void ogl_ortho_2d();
// Blending on, with source alpha and one minus source alpha.
void ogl_blend_normal();
// Sets the blend function from the current canvas's blend mode.
void ogl_set_blending();
// The alpha test's reference value (GL_GEQUAL).
void ogl_set_alpha_ref(float ref);
void ogl_toggle_depth_test(int enable);

void ogl_upixelc(int x, int y, int color);
void ogl_urect(int left, int top, int right, int bot);
// Inverts every colour already drawn in the rectangle of the current canvas, bounds included;
// the canvas colour is left at the palette's black. Nothing without the logic operation.
void ogl_invert_rect(int left, int top, int right, int bot);
void ogl_ulinec(int x0, int y0, int x1, int y1, int color);
// The bitmap as a textured quad at (x, y), dw by dh (below 0: the canvas's size; 0: the
// bitmap's), tinted with a palette colour, or white for a colour below 0; scale 0x10000 is 1.0.
void ogl_ubitmapm_cs(int x, int y, int dw, int dh, grs_bitmap *bm, int color, int scale);
// A sw by sh rectangle of src from (sx, sy), through a texture made for this one draw, at
// (dx, dy) of dest, dw by dh; colours from the screen palette.
void ogl_ubitblt_i(int dw, int dh, int dx, int dy, int sw, int sh, int sx, int sy, grs_bitmap *src,
                   grs_bitmap *dest, int texfilt);
// The whole of src the same way, through a texture the caller keeps from draw to draw and that
// is updated in place (movie frames); a BM_RGB15 source gives 5-5-5 colours of its own.
struct ogl_texture;
void ogl_ubitblt_kept(int dw, int dh, int dx, int dy, grs_bitmap *src, grs_bitmap *dest, int texfilt,
                      ogl_texture *kept);

// 3D primitives, on view-space points inside a 3D frame. A point (x, y, z) becomes the vertex
// (x, y, -z); lines and flat polygons take the canvas colour from the game palette.
void g3_draw_line(g3_point *p0, g3_point *p1);
void g3_draw_poly(int nv, g3_point **pointlist);
// Textured with tmap_drawer_ptr at draw_tmap; black, untextured, at draw_tmap_flat; else nothing.
void g3_draw_tmap(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb, grs_bitmap *bm);
// The base, then the overlay over it turned by orient quarter turns (0 to 3).
void g3_draw_tmap_2(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
                    grs_bitmap *bmbot, grs_bitmap *bm, int orient);
// A sprite facing the viewer at a world position, of half width and half height.
void g3_draw_bitmap(const vms_vector &pos, fix width, fix height, grs_bitmap *bm);
// A filled disc facing the viewer, in the canvas colour of the screen palette.
void g3_draw_sphere(g3_point *pnt, fix rad);
// The OpenGL state of a 3D frame on the current canvas, and back to 2D.
void ogl_start_frame();
void ogl_end_frame();

// Sets the viewport unless it already is so.
void ogl_set_viewport(int x, int y, int w, int h);

// Inside a 3D frame, polygons that follow one another under the same state (texture, wrap,
// texturing, blending, alpha test) are gathered and drawn with one call, in the order they came,
// when the state next changes or the frame ends: every pixel is as if each had been drawn alone.
// Whatever changes OpenGL state in a frame calls ogl_flush_polys first.
void ogl_flush_polys();
// Off, each polygon is drawn at once, alone, as a fan (the measure the gathered frames are held to).
void ogl_set_gathering(bool on);
// Frees the cached vertex arrays; done whenever every texture is dropped.
void ogl_drop_vertex_caches();
