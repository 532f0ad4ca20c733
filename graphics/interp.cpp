/*
 * Walks the byte code of polygon models to draw them, find their textures and colour, and check
 * their structure. A walk reads an opcode, acts on it and steps on by op_size until the end
 * opcode; sort normals and sub-objects recurse into other streams at signed offsets from their own
 * start. Point definitions rotate vertices into the buffer that g3_set_interp_points must supply
 * first, and later polygons pick from it by number, so the order within a stream matters. Drawing
 * also writes light into the model's bytes. g3_validate_polygon_model checks the offsets, sizes
 * and counts that the drawing walks take as given.
 */
#include "graphics/interp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "util/error.h"

// Stays -1 when a model has no textured polygon. Rod textures are not counted.
int highest_texture_num = -1;
// The glow waiting for a textured polygon, or -1 for none. A glow operation sets it and the next
// textured polygon that faces the viewer uses it up.
int glow_num = -1;

// Borrowed from the caller, who keeps it alive while models are drawn. All streams and sub-objects
// share it, so a later definition overwrites the slots of an earlier one.
static g3_point *Interp_point_list;
static int Interp_point_count;
// Scratch for one polygon's vertices. gather_vertices fills it without testing nv, which must be
// at most MAX_POINTS_PER_POLY, as check_polygon demands.
static g3_point *point_list[MAX_POINTS_PER_POLY];
static const vms_angles zero_angles{0, 0, 0};

// Field readers; the byte code is little-endian and need not be aligned.
static uint16_t u16_at(const uint8_t *p)
{
	return static_cast<uint16_t>(p[0] | p[1] << 8);
}

static int16_t s16_at(const uint8_t *p)
{
	// Stream offsets are read through this, so a sub-stream may lie before its operation: bytes F0
	// FF give -16.
	return static_cast<int16_t>(u16_at(p));
}

static fix fix_at(const uint8_t *p)
{
	// The bytes are widened to unsigned first, because shifting a top byte of 0x80 or more by 24
	// would not fit a signed int.
	return static_cast<fix>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

static void put_fix(uint8_t *p, fix v)
{
	const auto u = static_cast<uint32_t>(v);
	p[0] = static_cast<uint8_t>(u);
	p[1] = static_cast<uint8_t>(u >> 8);
	p[2] = static_cast<uint8_t>(u >> 16);
	p[3] = static_cast<uint8_t>(u >> 24);
}

static vms_vector vec_at(const uint8_t *p)
{
	return {fix_at(p), fix_at(p + 4), fix_at(p + 8)};
}

static g3_uvl uvl_at(const uint8_t *p)
{
	return {fix_at(p), fix_at(p + 4), fix_at(p + 8)};
}

// Where a polygon's vertex numbers end, padded to four bytes: the uvls of a textured one
// follow.
static std::size_t poly_uvl_offset(int nv)
{
	// Vertex numbers start at byte 30, two bytes each. Three end at 36, already aligned, and 32 +
	// 2 * 2 = 36; four end at 38 and are padded to 32 + 2 * 4 = 40.
	return 32 + 2 * static_cast<std::size_t>(nv & ~1);
}

static constexpr std::size_t uvl_bytes = 12;

// The palette index a flat polygon's 15-bit colour is drawn with.
static int flat_polygon_color(uint16_t rgb15)
{
	return gr_find_closest_color_15bpp(rgb15);
}

static grs_bitmap *model_texture(std::span<grs_bitmap *const> textures, int n)
{
	if (static_cast<std::size_t>(n) >= textures.size())
		Error("polygon model texture %d beyond the %zu given\n", n, textures.size());
	return textures[static_cast<std::size_t>(n)];
}

static g3_point *model_point(int n)
{
	// With no buffer set the count is 0, so every point number ends here and the null list is
	// never indexed.
	if (n >= Interp_point_count)
		Error("polygon model point %d beyond the buffer of %d\n", n, Interp_point_count);
	return &Interp_point_list[n];
}

static void gather_vertices(const uint8_t *p, int nv)
{
	for (int i = 0; i < nv; i++)
		point_list[i] = model_point(u16_at(p + 30 + 2 * i));
}

static const vms_angles &model_angles(std::span<const vms_angles> anim_angles, int n)
{
	// With no angles given, every sub-object is drawn unturned, whatever its animation number.
	if (anim_angles.empty())
		return zero_angles;
	if (static_cast<std::size_t>(n) >= anim_angles.size())
		Error("polygon model animation %d beyond the %zu angles given\n", n, anim_angles.size());
	return anim_angles[static_cast<std::size_t>(n)];
}

static void check_point_range(int first, int n)
{
	if (first + n > Interp_point_count)
		Error("polygon model points %d to %d beyond the buffer of %d\n", first, first + n - 1, Interp_point_count);
}

// The light of a textured polygon facing the viewer: a quarter always, three quarters more as
// it turns to face the view head on.
static g3_lrgb view_light(const vms_vector &normal, const g3_lrgb &light)
{
	// View direction and normal oppose each other on a facing polygon. Head on, d is -0x10000 and
	// l is 0xC000 + 0x4000 = 0x10000, full light; edge on, d is 0 and l is 0x4000, a quarter.
	const int64_t d = vm_vec_dotprod(View_matrix.fvec, normal);
	const auto l = static_cast<fix>(-3 * d / 4 + 0x4000);
	return {fixmul(l, light.r), fixmul(l, light.g), fixmul(l, light.b)};
}

static fix light_average(const g3_lrgb &c)
{
	// Summed in 64 bits, since three large fix values could overflow 32.
	return static_cast<fix>((int64_t{c.r} + c.g + c.b) / 3);
}

// The size of the operation at p, its fields being there.
static std::size_t op_size(const uint8_t *p)
{
	// Read before the opcode is known, so four bytes must be there even for operations that keep
	// no count here. A textured triangle takes 36 + 3 * 12 = 72 bytes.
	const int n = u16_at(p + 2);
	switch (u16_at(p)) {
	case MODEL_OP_DEFINE_POINTS:
		return 4 + 12 * static_cast<std::size_t>(n);
	case MODEL_OP_FLAT_POLYGON:
		return poly_uvl_offset(n);
	case MODEL_OP_TEXTURED_POLYGON:
		return poly_uvl_offset(n) + uvl_bytes * static_cast<std::size_t>(n);
	case MODEL_OP_SORT_NORMAL:
		return 32;
	case MODEL_OP_ROD_BITMAP:
		return 36;
	case MODEL_OP_SUB_OBJECT:
		return 20;
	case MODEL_OP_DEFINE_POINTS_FROM:
		return 8 + 12 * static_cast<std::size_t>(n);
	case MODEL_OP_GLOW:
		return 4;
	default:
		// The end opcode and unknown ones have no size. A walk must leave on them before it steps,
		// or it would stay on the same operation for ever.
		return 0;
	}
}

[[noreturn]] static void invalid_model()
{
	Error("invalid polygon model\n");
}

static bool sort_normal_faces(const uint8_t *p)
{
	// A sort normal stores its normal at byte 4 and its point at 16, the reverse of a polygon,
	// hence the swapped arguments.
	return g3_check_normal_facing(vec_at(p + 16), vec_at(p + 4));
}

// A sort normal's halves by the viewer's side of its plane: near on that side, far beyond.
static void sort_halves(uint8_t *p, uint8_t *&near, uint8_t *&far)
{
	// Both offsets count from the start of this operation, not from the start of the stream or the
	// model.
	uint8_t *front = p + s16_at(p + 28), *back = p + s16_at(p + 30);
	const bool faces = sort_normal_faces(p);
	near = faces ? front : back;
	far = faces ? back : front;
}

void g3_set_interp_points(g3_point *buffer, int count)
{
	Interp_point_list = buffer;
	Interp_point_count = buffer ? count : 0;
}

static void rotate_points(const uint8_t *src, int first, int n)
{
	// The whole range is tested before the first write, so a definition that does not fit changes
	// no point.
	check_point_range(first, n);
	for (int i = 0; i < n; i++)
		g3_rotate_point(Interp_point_list[first + i], vec_at(src + 12 * i));
}

static void draw_rod(const uint8_t *p, std::span<grs_bitmap *const> textures)
{
	g3_point rod_bot_p{}, rod_top_p{};
	g3_rotate_point(rod_bot_p, vec_at(p + 20));
	g3_rotate_point(rod_top_p, vec_at(p + 4));
	// Rods are drawn at full light; the model's light and any waiting glow do not affect them.
	g3_draw_rod_tmap(model_texture(textures, u16_at(p + 2)), rod_bot_p, s16_at(p + 16), rod_top_p, s16_at(p + 32),
	                 F1_0, F1_0, F1_0);
}

static void draw_sub_object(uint8_t *p, std::span<grs_bitmap *const> textures, std::span<const vms_angles> anim_angles,
                            const g3_lrgb &light, std::span<const fix> glow_values)
{
	// The instance must be closed again by g3_done_instance, or the operations after this one
	// would be drawn in the sub-object's frame.
	g3_start_instance_angles(vec_at(p + 4), &model_angles(anim_angles, u16_at(p + 2)));
	g3_draw_polygon_model(p + s16_at(p + 16), textures, anim_angles, light, glow_values);
	g3_done_instance();
}

int g3_draw_polygon_model(uint8_t *model, std::span<grs_bitmap *const> textures,
                          std::span<const vms_angles> anim_angles, const g3_lrgb &light, std::span<const fix> glow_values)
{
	// This also runs on entry to every sub-stream and sub-object, so a glow waiting in the outer
	// stream does not reach into them.
	glow_num = -1;
	for (uint8_t *p = model;; p += op_size(p)) {
		switch (u16_at(p)) {
		case MODEL_OP_END:
			return 1;
		case MODEL_OP_DEFINE_POINTS:
			rotate_points(p + 4, 0, u16_at(p + 2));
			break;
		case MODEL_OP_DEFINE_POINTS_FROM:
			// The count is at byte 2, the first slot at 4 and the vectors from 8. A first slot of
			// 10 with a count of 3 fills slots 10 to 12.
			rotate_points(p + 8, u16_at(p + 4), u16_at(p + 2));
			break;
		case MODEL_OP_FLAT_POLYGON: {
			const int nv = u16_at(p + 2);
			if (g3_check_normal_facing(vec_at(p + 4), vec_at(p + 16))) {
				gr_setcolor(flat_polygon_color(u16_at(p + 28)));
				gather_vertices(p, nv);
				g3_draw.draw_poly(nv, point_list);
			}
			break;
		}
		case MODEL_OP_TEXTURED_POLYGON: {
			const int nv = u16_at(p + 2);
			// Leaving here keeps glow_num set, so a glow passes over polygons that face away.
			if (!g3_check_normal_facing(vec_at(p + 4), vec_at(p + 16)))
				break;
			g3_lrgb c;
			if (glow_num >= 0) {
				// The index was tested against this same span when the glow operation set it.
				const fix glow = glow_values[static_cast<std::size_t>(glow_num)];
				c = {glow, glow, glow};
				glow_num = -1;
			} else {
				c = view_light(vec_at(p + 16), light);
			}
			// The renderer gets the light twice: per colour in lrgb_list, and as this average in
			// the third word of each uvl.
			const fix l = light_average(c);
			uint8_t *uvls = p + poly_uvl_offset(nv);
			g3_uvl uvl_list[MAX_POINTS_PER_POLY];
			g3_lrgb lrgb_list[MAX_POINTS_PER_POLY];
			for (int i = 0; i < nv; i++) {
				// Stored in the model itself, which must therefore be writable. It has to come
				// before uvl_at, which reads the word back. Sizes and offsets are untouched, so
				// op_size still holds afterwards.
				put_fix(uvls + uvl_bytes * i + 8, l);
				uvl_list[i] = uvl_at(uvls + uvl_bytes * i);
				lrgb_list[i] = c;
			}
			gather_vertices(p, nv);
			g3_draw.draw_tmap(nv, point_list, uvl_list, lrgb_list, model_texture(textures, u16_at(p + 28)));
			break;
		}
		case MODEL_OP_SORT_NORMAL: {
			uint8_t *near, *far;
			sort_halves(p, near, far);
			// The far half goes first so that the near half is painted over it.
			g3_draw_polygon_model(far, textures, anim_angles, light, glow_values);
			g3_draw_polygon_model(near, textures, anim_angles, light, glow_values);
			break;
		}
		case MODEL_OP_ROD_BITMAP:
			draw_rod(p, textures);
			break;
		case MODEL_OP_SUB_OBJECT:
			draw_sub_object(p, textures, anim_angles, light, glow_values);
			break;
		case MODEL_OP_GLOW:
			// Without glow values the operation is ignored and the next polygon takes its light
			// from the view.
			if (!glow_values.empty()) {
				glow_num = u16_at(p + 2);
				if (static_cast<std::size_t>(glow_num) >= glow_values.size())
					Error("polygon model glow %d beyond the %zu values given\n", glow_num, glow_values.size());
			}
			break;
		default:
			invalid_model();
		}
	}
}

// The caller's points in place of a definition's own.
static void rotate_new_points(std::span<const vms_vector> new_points, int first, int n)
{
	check_point_range(first, n);
	// new_points is read from its beginning for each definition, while first only chooses the
	// slots written. If it holds fewer than n points, the remaining slots keep what they had.
	const int count = std::min(n, static_cast<int>(new_points.size()));
	for (int i = 0; i < count; i++)
		g3_rotate_point(Interp_point_list[first + i], new_points[static_cast<std::size_t>(i)]);
}

void g3_draw_morphing_model(uint8_t *model, std::span<grs_bitmap *const> textures,
                            std::span<const vms_angles> anim_angles, const g3_lrgb &light,
                            std::span<const vms_vector> new_points)
{
	glow_num = -1;
	for (uint8_t *p = model;; p += op_size(p)) {
		switch (u16_at(p)) {
		case MODEL_OP_END:
			return;
		case MODEL_OP_DEFINE_POINTS:
			rotate_new_points(new_points, 0, u16_at(p + 2));
			break;
		case MODEL_OP_DEFINE_POINTS_FROM:
			rotate_new_points(new_points, u16_at(p + 4), u16_at(p + 2));
			break;
		case MODEL_OP_FLAT_POLYGON: {
			const int nv = u16_at(p + 2);
			gr_setcolor(flat_polygon_color(u16_at(p + 28)));
			// Moved points need not lie in one plane, so the polygon is split into a fan around
			// its first vertex: five vertices give 0-1-2, 0-2-3 and 0-3-4. The stored normal is
			// not passed on, as it may no longer fit.
			g3_point *tri[3];
			tri[0] = model_point(u16_at(p + 30));
			for (int k = 2; k < nv; k++) {
				tri[1] = model_point(u16_at(p + 30 + 2 * (k - 1)));
				tri[2] = model_point(u16_at(p + 30 + 2 * k));
				g3_check_and_draw_poly(3, tri, nullptr, nullptr);
			}
			break;
		}
		case MODEL_OP_TEXTURED_POLYGON: {
			const int nv = u16_at(p + 2);
			// The light still comes from the stored normal, once for the whole polygon, so the
			// triangles of a fan do not differ in shade.
			const g3_lrgb c = view_light(vec_at(p + 16), light);
			const g3_lrgb lrgb_list[3] = {c, c, c};
			const uint8_t *uvls = p + poly_uvl_offset(nv);
			grs_bitmap *bm = model_texture(textures, u16_at(p + 28));
			g3_point *tri[3];
			g3_uvl tri_uvls[3];
			tri[0] = model_point(u16_at(p + 30));
			tri_uvls[0] = uvl_at(uvls);
			for (int k = 2; k < nv; k++) {
				tri[1] = model_point(u16_at(p + 30 + 2 * (k - 1)));
				tri[2] = model_point(u16_at(p + 30 + 2 * k));
				tri_uvls[1] = uvl_at(uvls + uvl_bytes * (k - 1));
				tri_uvls[2] = uvl_at(uvls + uvl_bytes * k);
				g3_check_and_draw_tmap(3, tri, tri_uvls, lrgb_list, bm, nullptr, nullptr);
			}
			break;
		}
		case MODEL_OP_SORT_NORMAL: {
			uint8_t *near, *far;
			sort_halves(p, near, far);
			g3_draw_morphing_model(far, textures, anim_angles, light, new_points);
			g3_draw_morphing_model(near, textures, anim_angles, light, new_points);
			break;
		}
		case MODEL_OP_ROD_BITMAP:
			draw_rod(p, textures);
			break;
		case MODEL_OP_SUB_OBJECT:
			// Sub-objects go through the ordinary drawing walk with their own stored points, so
			// only the main object morphs. The empty glow list turns off their glow operations.
			draw_sub_object(p, textures, anim_angles, light, {});
			break;
		case MODEL_OP_GLOW:
			break;
		default:
			invalid_model();
		}
	}
}

static void scan_textures(const uint8_t *model)
{
	for (const uint8_t *p = model;; p += op_size(p)) {
		switch (u16_at(p)) {
		case MODEL_OP_END:
			return;
		case MODEL_OP_TEXTURED_POLYGON:
			highest_texture_num = std::max(highest_texture_num, static_cast<int>(u16_at(p + 28)));
			break;
		case MODEL_OP_SORT_NORMAL:
			// Both halves are scanned, since either may be drawn. A stream reached twice does no
			// harm to a maximum.
			scan_textures(p + s16_at(p + 28));
			scan_textures(p + s16_at(p + 30));
			break;
		case MODEL_OP_SUB_OBJECT:
			scan_textures(p + s16_at(p + 16));
			break;
		case MODEL_OP_DEFINE_POINTS:
		case MODEL_OP_FLAT_POLYGON:
		case MODEL_OP_ROD_BITMAP:
		case MODEL_OP_DEFINE_POINTS_FROM:
		case MODEL_OP_GLOW:
			break;
		default:
			invalid_model();
		}
	}
}

void g3_init_polygon_model(const uint8_t *model)
{
	// Reset here and not in scan_textures, which calls itself and must keep the maximum found so
	// far.
	highest_texture_num = -1;
	scan_textures(model);
}

int g3_poly_get_color(const uint8_t *model)
{
	// The last flat polygon facing the viewer decides, so the answer depends on the current view.
	// It stays 0 when there is none.
	int color = 0;
	for (const uint8_t *p = model;; p += op_size(p)) {
		switch (u16_at(p)) {
		case MODEL_OP_END:
			return color;
		case MODEL_OP_FLAT_POLYGON:
			if (g3_check_normal_facing(vec_at(p + 4), vec_at(p + 16)))
				color = flat_polygon_color(u16_at(p + 28));
			break;
		case MODEL_OP_SORT_NORMAL:
			// Only the half on the viewer's side counts, and its answer replaces the colour found
			// so far, even when it is 0.
			color = g3_poly_get_color(sort_normal_faces(p) ? p + s16_at(p + 28) : p + s16_at(p + 30));
			break;
		case MODEL_OP_DEFINE_POINTS:
		case MODEL_OP_TEXTURED_POLYGON:
		case MODEL_OP_ROD_BITMAP:
		case MODEL_OP_SUB_OBJECT:
		case MODEL_OP_DEFINE_POINTS_FROM:
		case MODEL_OP_GLOW:
			break;
		default:
			invalid_model();
		}
	}
}

namespace {

// The structural walk behind g3_validate_polygon_model: every path the other walks can take,
// each operation checked against the bytes that remain before it is read.
struct model_checker {
	const uint8_t *data;
	std::size_t size;
	g3_model_limits limits;
	g3_model_check &result;
	// Counts operations across all nested streams. Shared sub-streams are walked again at each
	// visit, so a small model could otherwise take a huge number of steps.
	int ops = 0;
	std::size_t path[MAX_MODEL_STREAM_DEPTH + 1] = {};  // starts of the streams being walked
	// Per byte: 0 in no operation, 1 in one, 2 the start of one. Drawing rewrites the light of
	// textured polygons in place, so no byte may be read as part of two different operations.
	std::vector<uint8_t> claimed;

	model_checker(const uint8_t *d, std::size_t n, const g3_model_limits &l, g3_model_check &r)
		: data(d), size(n), limits(l), result(r), claimed(n)
	{
	}

	// The range must already be known to lie inside the data. A 32-byte operation at 0 marks byte
	// 0 with 2 and bytes 1 to 31 with 1, so a later jump to byte 4 fails.
	bool claim(std::size_t at, std::size_t bytes)
	{
		if (claimed[at] == 2)
			return true;  // the same operation, reached again through a shared sub-stream
		for (std::size_t i = at; i < at + bytes; i++)
			if (claimed[i])
				return fail("polygon model operations overlap at byte %zu\n", i);
		std::fill(claimed.begin() + static_cast<std::ptrdiff_t>(at), claimed.begin() + static_cast<std::ptrdiff_t>(at + bytes), 1);
		claimed[at] = 2;
		return true;
	}

	// Returns false so that a check can report and leave in one statement. The format is argument
	// 2 because the object itself counts as the first.
	bool fail(const char *fmt, ...) Q_PRINTF(2, 3)
	{
		va_list args;
		va_start(args, fmt);
		std::vsnprintf(result.message, sizeof result.message, fmt, args);
		va_end(args);
		return false;
	}

	// Written as a subtraction because at + bytes could wrap; the first test keeps size - at from
	// going below zero.
	bool has(std::size_t at, std::size_t bytes) const { return at <= size && bytes <= size - at; }

	bool check_points(std::size_t at, int first, int n)
	{
		if (first + n > limits.n_points)
			return fail("polygon model operation at byte %zu defines points %d to %d beyond its %d\n", at, first,
			            first + n - 1, limits.n_points);
		return true;
	}

	bool check_index(std::size_t at, int n, int limit, const char *what)
	{
		if (n >= limit)
			return fail("polygon model operation at byte %zu uses %s %d of %d\n", at, what, n, limit);
		return true;
	}

	bool check_polygon(std::size_t at)
	{
		const int nv = u16_at(data + at + 2);
		// The upper limit protects the fixed arrays of the drawing walk, which are filled by this
		// count.
		if (nv < 3 || nv > MAX_POINTS_PER_POLY)
			return fail("polygon model polygon at byte %zu has %d vertices, not 3 to %d\n", at, nv, MAX_POINTS_PER_POLY);
		for (int i = 0; i < nv; i++)
			if (!check_index(at, u16_at(data + at + 30 + 2 * i), limits.n_points, "point"))
				return false;
		return true;
	}

	bool sub_stream(std::size_t at, std::size_t field, int depth, int sub_depth)
	{
		// Signed, so that a target before the data shows as negative: byte 10 with offset -16
		// gives -6.
		const long target = static_cast<long>(at) + s16_at(data + at + field);
		if (target < 0 || static_cast<std::size_t>(target) >= size)
			return fail("polygon model operation at byte %zu leads to byte %ld, outside its %zu\n", at, target, size);
		return stream(static_cast<std::size_t>(target), depth + 1, sub_depth);
	}

	bool stream(std::size_t start, int depth, int sub_depth)
	{
		// Must come before path[depth] is written, as path has room for depths up to the limit
		// only.
		if (depth > MAX_MODEL_STREAM_DEPTH)
			return fail("polygon model sub-streams nested deeper than %d\n", MAX_MODEL_STREAM_DEPTH);
		if (sub_depth > MAX_MODEL_SUBOBJECT_DEPTH)
			return fail("polygon model sub-objects nested deeper than %d\n", MAX_MODEL_SUBOBJECT_DEPTH);
		// Only streams still being walked are compared, so two operations may share a sub-stream
		// but none may lead back into its own ancestors.
		for (int i = 0; i < depth; i++)
			if (path[i] == start)
				return fail("polygon model sub-streams loop back to byte %zu\n", start);
		path[depth] = start;

		for (std::size_t at = start;;) {
			if (++ops > MAX_MODEL_WALK_OPS)
				return fail("polygon model walk longer than %d operations\n", MAX_MODEL_WALK_OPS);
			if (!has(at, 2))
				return fail("polygon model stream runs past its end at byte %zu of %zu\n", at, size);
			const uint16_t op = u16_at(data + at);
			// The end opcode is two bytes long and may be the last thing in the data, so it is
			// handled before the four-byte header test.
			if (op == MODEL_OP_END)
				return claim(at, 2);
			if (op > MODEL_OP_GLOW)
				return fail("invalid polygon model\n");
			const std::size_t header = op == MODEL_OP_DEFINE_POINTS_FROM ? 8 : 4;
			// The order matters: op_size reads the count, so the header must be known to be there
			// first. claim in turn relies on both tests.
			if (!has(at, header) || !has(at, op_size(data + at)))
				return fail("polygon model operation %u at byte %zu runs past its end at %zu\n", op, at, size);
			if (!claim(at, op_size(data + at)))
				return false;
			switch (op) {
			case MODEL_OP_DEFINE_POINTS:
				if (!check_points(at, 0, u16_at(data + at + 2)))
					return false;
				break;
			case MODEL_OP_DEFINE_POINTS_FROM:
				if (!check_points(at, u16_at(data + at + 4), u16_at(data + at + 2)))
					return false;
				break;
			case MODEL_OP_FLAT_POLYGON:
				if (!check_polygon(at))
					return false;
				break;
			case MODEL_OP_TEXTURED_POLYGON: {
				const int texture = u16_at(data + at + 28);
				if (!check_polygon(at) || !check_index(at, texture, limits.n_textures, "texture"))
					return false;
				// Rod textures are checked against the limit but not recorded here, which matches
				// scan_textures.
				result.highest_texture = std::max(result.highest_texture, texture);
				break;
			}
			case MODEL_OP_SORT_NORMAL:
				// Both halves are followed whatever the view, since drawing visits both. They add
				// to the stream depth but not to the sub-object depth.
				if (!sub_stream(at, 28, depth, sub_depth) || !sub_stream(at, 30, depth, sub_depth))
					return false;
				break;
			case MODEL_OP_ROD_BITMAP:
				if (!check_index(at, u16_at(data + at + 2), limits.n_textures, "texture"))
					return false;
				break;
			case MODEL_OP_SUB_OBJECT:
				if (!check_index(at, u16_at(data + at + 2), limits.n_angles, "animation") ||
				    !sub_stream(at, 16, depth, sub_depth + 1))
					return false;
				break;
			case MODEL_OP_GLOW:
				if (!check_index(at, u16_at(data + at + 2), limits.n_glows, "glow"))
					return false;
				break;
			}
			at += op_size(data + at);
		}
	}
};

} // namespace

bool g3_validate_polygon_model(const uint8_t *data, std::size_t size, std::size_t start, const g3_model_limits &limits,
                               g3_model_check &result)
{
	return g3_validate_polygon_model(data, size, std::span<const std::size_t>(&start, 1), limits, result);
}

bool g3_validate_polygon_model(const uint8_t *data, std::size_t size, std::span<const std::size_t> starts,
                               const g3_model_limits &limits, g3_model_check &result)
{
	result.highest_texture = -1;
	result.message[0] = 0;
	// One checker serves all starts, so operations reached from different starts may be shared but
	// may not partly overlap.
	model_checker checker(data, size, limits, result);
	for (std::size_t start : starts) {
		// Data of size 0 fails here for any start, before claimed is indexed.
		if (start >= size)
			return checker.fail("polygon model stream at byte %zu outside its %zu\n", start, size);
		checker.ops = 0;  // the budget is per walk
		if (!checker.stream(start, 0, 0))
			return false;
	}
	return true;
}
