#pragma once
// Polygon-model byte code: a little-endian stream of 16-bit operations that define points, draw
// flat and textured polygons, order the halves of a model by planes (sort normals) and descend
// into moving sub-objects. Offsets inside an operation count from the operation's start.
//
// Byte code comes from files: g3_validate_polygon_model must accept a model before any of the
// walks below sees it. They trust its structure (operation sizes, sub-stream offsets, nesting)
// and check only the indices into what their caller passes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/3d.h"

struct grs_bitmap;

enum polymodel_opcode : uint16_t {
	MODEL_OP_END = 0,
	MODEL_OP_DEFINE_POINTS = 1,
	MODEL_OP_FLAT_POLYGON = 2,
	MODEL_OP_TEXTURED_POLYGON = 3,
	MODEL_OP_SORT_NORMAL = 4,
	MODEL_OP_ROD_BITMAP = 5,
	MODEL_OP_SUB_OBJECT = 6,
	MODEL_OP_DEFINE_POINTS_FROM = 7,
	MODEL_OP_GLOW = 8,
};

constexpr int MAX_POINTS_PER_POLY = 25;
// A model is drawn inside its object's instance, so its sub-objects may use the rest.
constexpr int MAX_MODEL_SUBOBJECT_DEPTH = MAX_INSTANCE_DEPTH - 1;
// Sort normals and sub-objects together.
constexpr int MAX_MODEL_STREAM_DEPTH = 200;
// Operations one walk of a model may visit; bounds the cost of sub-streams shared by several
// operations.
constexpr int MAX_MODEL_WALK_OPS = 65536;

// What a model's indices may reach: the point buffer and the caller's textures, animation
// angles and glow values. Each must be at most what the draws of the model will pass.
struct g3_model_limits {
	int n_points;
	int n_textures;
	int n_angles;
	int n_glows;
};

struct g3_model_check {
	int highest_texture;  // as g3_init_polygon_model finds it, -1 for none
	char message[160];    // why the model was refused, ending in a new line
};

// Checks the stream at byte start of a model of size bytes and everything it reaches. Returns
// true when the walks may run on it; otherwise false with the reason in result.message
// ("invalid polygon model\n" for an unknown opcode).
bool g3_validate_polygon_model(const uint8_t *data, std::size_t size, std::size_t start, const g3_model_limits &limits,
                               g3_model_check &result);
// The same for several streams of one model that are drawn each on its own (a model and its
// sub-objects): an operation reached from two of them must be the same operation, since
// drawing one rewrites bytes the others would read.
bool g3_validate_polygon_model(const uint8_t *data, std::size_t size, std::span<const std::size_t> starts,
                               const g3_model_limits &limits, g3_model_check &result);

// The highest texture number of the last g3_init_polygon_model, -1 for none.
extern int highest_texture_num;
// The glow number waiting for the next textured polygon, -1 for none.
extern int glow_num;

// The buffer points are rotated into; vertex numbers index it.
void g3_set_interp_points(g3_point *buffer, int count);

// Draws the model in the current instance. Empty angles draw every sub-object unturned; empty
// glow values ignore the glow operations. Returns 1. The l values of the model's textured
// polygons are rewritten with the light they were drawn with.
int g3_draw_polygon_model(uint8_t *model, std::span<grs_bitmap *const> textures,
                          std::span<const vms_angles> anim_angles, const g3_lrgb &light, std::span<const fix> glow_values);

// The same with new_points in place of the points each definition holds (each definition takes
// them from the first one on), every polygon drawn as a fan of triangles that each face the
// viewer on their own, and no glow. Sub-objects are drawn whole, unmorphed.
void g3_draw_morphing_model(uint8_t *model, std::span<grs_bitmap *const> textures,
                            std::span<const vms_angles> anim_angles, const g3_lrgb &light,
                            std::span<const vms_vector> new_points);

// Sets highest_texture_num from the model's textured polygons.
void g3_init_polygon_model(const uint8_t *model);

// Palette index of the last flat polygon found facing the viewer, 0 for none; a sort normal
// looks only into its half on the viewer's side.
int g3_poly_get_color(const uint8_t *model);
