#pragma once
// The fixed-point 3D layer: one view per frame fitted to the current canvas and the screen's
// aspect, points rotated into view space (x right, y up, z forward, the viewer at the origin),
// clip codes, projection to canvas coordinates, nested object frames (instances), facing tests
// and rods. Polygons go to the drawing table of graphics/g3_draw.h; nothing here rasterises.
// Draws through the g3_draw table, whose OpenGL entries read the view of this module.
#include <cstdint>

#include "math/vecmat.h"

struct grs_bitmap;

// Clip codes.
enum : uint8_t {
	CC_OFF_LEFT = 0x01,   // x < -z
	CC_OFF_RIGHT = 0x02,  // x > z
	CC_OFF_BOT = 0x04,    // y < -z
	CC_OFF_TOP = 0x08,    // y > z
	CC_BEHIND = 0x80,     // z < 0
};

// Point flags.
enum : uint8_t {
	PF_PROJECTED = 0x01,
	PF_OVERFLOW = 0x02,
	PF_TEMP_POINT = 0x04,
};

struct g3_point {
	vms_vector pos;  // view space
	fix u, v, l;     // for callers that fill them
	fix sx, sy;      // canvas position, valid when PF_PROJECTED is set
	uint8_t codes;
	uint8_t flags;
};

// Per-corner texture coordinates and light of a polygon.
struct g3_uvl {
	fix u, v, l;
};

// Per-corner light colour, 1.0 being full.
struct g3_lrgb {
	fix r, g, b;
};

constexpr int MAX_INSTANCE_DEPTH = 5;

struct g3_instance_context {
	vms_matrix m;
	vms_vector p;
};

// The view of the current frame.
extern vms_vector View_position;
// The view orientation with its rows scaled by Matrix_scale.
extern vms_matrix View_matrix;
// The orientation as given to g3_set_view_matrix.
extern vms_matrix Unscaled_matrix;
extern fix View_zoom;
// Aspect correction of the current canvas, and that with the zoom folded in.
extern vms_vector Window_scale, Matrix_scale;
// Size of the current canvas, whole and halved in fix.
extern int Canvas_width, Canvas_height;
extern fix Canv_w2, Canv_h2;

// Saved views of the enclosing instances, and how many are saved.
extern g3_instance_context instance_stack[MAX_INSTANCE_DEPTH];
extern int instance_depth;

using tmap_drawer_fn = void (*)(grs_bitmap *bm, int nv, g3_point **vertlist);
using flat_drawer_fn = void (*)(int nv, const int *vertlist);
using line_drawer_fn = int (*)(fix x0, fix y0, fix x1, fix y1);

// Which drawer textured polygons use: draw_tmap, or draw_tmap_flat for untextured (cloaked)
// drawing. The other two slots are kept for callers that set them; nothing reads them.
extern tmap_drawer_fn tmap_drawer_ptr;
extern flat_drawer_fn flat_drawer_ptr;
extern line_drawer_fn line_drawer_ptr;

void g3_start_frame();
void g3_end_frame();
void g3_set_view_matrix(const vms_vector &view_pos, const vms_matrix &view_matrix, fix zoom);

// dest = (src - View_position) rotated into view space; flags cleared; returns the clip codes.
uint8_t g3_rotate_point(g3_point &dest, const vms_vector &src);
uint8_t g3_code_point(g3_point &p);
// Sets PF_PROJECTED and sx, sy, or PF_OVERFLOW when the division would not fit. Points behind
// the viewer or already projected are left alone.
void g3_project_point(g3_point &p);
void g3_rotate_delta_vec(vms_vector &dest, const vms_vector &src);
uint8_t g3_add_delta_vec(g3_point &dest, const g3_point &src, const vms_vector &delta);
fix g3_calc_point_depth(const vms_vector &pnt);

// Instances nest at most MAX_INSTANCE_DEPTH deep; deeper is fatal, as is leaving one that was
// not entered. A null orientation translates only.
void g3_start_instance_matrix(const vms_vector &pos, const vms_matrix *orient);
void g3_start_instance_angles(const vms_vector &pos, const vms_angles *angles);
void g3_done_instance();

// 1 when the side of the plane the normal points to holds the viewer.
int g3_check_normal_facing(const vms_vector &v, const vms_vector &norm);

// Draw only when the polygon faces the viewer, judged by the plane (norm and pnt) when both are
// given, else by the winding of the first three points. Return 0 when drawn, 255 when not.
int g3_check_and_draw_poly(int nv, g3_point **pointlist, const vms_vector *norm, const vms_vector *pnt);
int g3_check_and_draw_tmap(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
                           grs_bitmap *bm, const vms_vector *norm, const vms_vector *pnt);

// Null restores a slot's default.
void g3_set_special_render(tmap_drawer_fn tmap_drawer, flat_drawer_fn flat_drawer, line_drawer_fn line_drawer);

// A viewer-facing textured quad from a rotated bottom point to a rotated top point. Returns 0
// when drawn, 1 when it lies wholly off screen.
int g3_draw_rod_tmap(grs_bitmap *bm, const g3_point &bot_point, fix bot_width, const g3_point &top_point,
                     fix top_width, fix r, fix g, fix b);
