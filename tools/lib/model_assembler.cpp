/*
 * Builds polygon-model byte code and a manifest of what it holds. The model_stream methods encode
 * single operations and keep sub-streams beside them as children with empty offset fields.
 * assemble then walks the tree through layout, which appends the bytes, fills in the offsets and
 * gathers counts and bounds as it goes. The box and pyramid shapes are made with the same stream
 * methods, so they can be nested or appended like hand-built streams.
 */
#include "model_assembler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qtools {

int32_t fx(double v)
{
	// 1.0 becomes 65536 and 0.5 becomes 32768; halves round away from zero. Inputs must lie within
	// -32768 up to just below 32768 to fit the result.
	return static_cast<int32_t>(std::lround(v * 65536.0));
}

namespace {

void add_u16(std::string &b, uint16_t v)
{
	b.push_back(static_cast<char>(v & 0xff));
	b.push_back(static_cast<char>(v >> 8));
}

void add_s32(std::string &b, int32_t v)
{
	// Shifting the unsigned form gives plain two's complement bytes: -2 is written as fe ff ff ff.
	const auto u = static_cast<uint32_t>(v);
	for (int shift = 0; shift < 32; shift += 8)
		b.push_back(static_cast<char>((u >> shift) & 0xff));
}

void add_vec(std::string &b, mvec v)
{
	add_s32(b, v.x);
	add_s32(b, v.y);
	add_s32(b, v.z);
}

// A width keeps its low 16 bits, followed by two unused bytes.
void add_width(std::string &b, int32_t w)
{
	add_u16(b, static_cast<uint16_t>(w & 0xffff));
	add_u16(b, 0);
}

uint16_t count_of(std::size_t n)
{
	// Counts are stored in 16 bits, so a larger one is refused here rather than wrapped to a small
	// number.
	if (n > 0xffff)
		throw std::length_error("more than 65535 entries in one model operation");
	return static_cast<uint16_t>(n);
}

std::string polygon(uint16_t opcode, mvec point, mvec normal, uint16_t value, const std::vector<uint16_t> &vertices)
{
	std::string b;
	add_u16(b, opcode);
	add_u16(b, count_of(vertices.size()));
	add_vec(b, point);
	add_vec(b, normal);
	add_u16(b, value);
	for (uint16_t v : vertices)
		add_u16(b, v);
	// The fixed part takes 30 bytes, so an even vertex count leaves the operation two short of a
	// multiple of four. Four vertices give 30 + 8 + 2 = 40 bytes; three give 36 without padding.
	if (vertices.size() % 2 == 0)
		add_u16(b, 0);
	return b;
}

uint16_t u16_of(const std::string &b, std::size_t at)
{
	return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

int32_t s32_of(const std::string &b, std::size_t at)
{
	// Starts from the highest byte, so each shift makes room for the next lower one.
	uint32_t u = 0;
	for (int i = 3; i >= 0; i--)
		u = u << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
	return static_cast<int32_t>(u);
}

mvec vec_of(const std::string &b, std::size_t at)
{
	return {s32_of(b, at), s32_of(b, at + 4), s32_of(b, at + 8)};
}

void widen(mvec &min, mvec &max, mvec v)
{
	min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
	max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
}

// The state of one assembly. Positions in the manifest are offsets into out, so bytes may be
// appended or patched in place but not inserted or removed.
struct layout {
	std::string out;
	model_manifest m;
	// Bounds start at zero, and without this flag the origin would be merged into a model that
	// does not reach it.
	bool model_bounds_set = false;

	// The points of a definition operation.
	static std::vector<mvec> definition_points(const model_op &op, uint16_t &first)
	{
		// Opcode 7 has a first point number and an unused word before its vectors, hence 8 header
		// bytes against 4 for opcode 1.
		const std::size_t n = u16_of(op.bytes, 2);
		const std::size_t at = op.opcode == 7 ? 8 : 4;
		first = op.opcode == 7 ? u16_of(op.bytes, 4) : 0;
		std::vector<mvec> points;
		for (std::size_t i = 0; i < n; i++)
			points.push_back(vec_of(op.bytes, at + 12 * i));
		return points;
	}

	void note_sub_object(int number, const model_stream &s)
	{
		// This reference holds because nothing is added to sub_objects within this method.
		sub_object_record &r = m.sub_objects[static_cast<std::size_t>(number)];
		// Points are taken from the first operation alone; a stream that begins with something
		// else keeps zero points and adds nothing to the model's bounds.
		if (s.ops().empty() || (s.ops()[0].opcode != 1 && s.ops()[0].opcode != 7))
			return;
		uint16_t first;
		const std::vector<mvec> points = definition_points(s.ops()[0], first);
		r.points = static_cast<int>(points.size());
		if (points.empty())
			return;
		r.min = r.max = points[0];
		for (mvec p : points)
			widen(r.min, r.max, p);
		const mvec lo{r.min.x + r.position.x, r.min.y + r.position.y, r.min.z + r.position.z};
		const mvec hi{r.max.x + r.position.x, r.max.y + r.position.y, r.max.z + r.position.z};
		if (!model_bounds_set) {
			m.min = lo;
			m.max = hi;
			model_bounds_set = true;
		}
		widen(m.min, m.max, lo);
		widen(m.min, m.max, hi);
	}

	void count(const model_op &op)
	{
		switch (op.opcode) {
		case 1:
		case 7: {
			uint16_t first;
			const std::size_t n = definition_points(op, first).size();
			// An empty definition leaves the total alone, however high its first number. Eight
			// points from number 8 raise it to 16.
			if (n)
				m.points = std::max(m.points, first + static_cast<int>(n));
			break;
		}
		case 2:
			m.flat_polygons++;
			break;
		case 3:
			m.textured_polygons++;
			// The texture number follows opcode, count and two vectors: 2 + 2 + 12 + 12 = 28.
			m.highest_texture = std::max(m.highest_texture, static_cast<int>(u16_of(op.bytes, 28)));
			break;
		case 4:
			m.sort_normals++;
			break;
		case 5:
			m.rods++;
			break;
		case 8:
			m.glows++;
			break;
		}
	}

	// Lays out a stream and, after it, its sub-streams; returns where it starts.
	std::size_t emit(const model_stream &s, int owner)
	{
		const std::size_t start = out.size();
		// An offset still to be filled in. The child pointer refers into the caller's stream,
		// which must stay unchanged while it is laid out.
		struct fixup {
			std::size_t op_at;
			const model_child *child;
			uint16_t opcode;
		};
		std::vector<fixup> fixups;
		// The whole stream goes out before any child, since a child can only be placed once the
		// end of its parent stream is known.
		for (const model_op &op : s.ops()) {
			const std::size_t at = out.size();
			m.ops.push_back({static_cast<uint32_t>(at), op.opcode, owner});
			count(op);
			out += op.bytes;
			for (const model_child &c : op.children)
				fixups.push_back({at, &c, op.opcode});
		}
		// The end marker is recorded like an operation, with opcode 0.
		m.ops.push_back({static_cast<uint32_t>(out.size()), 0, owner});
		add_u16(out, 0);

		for (const fixup &f : fixups) {
			int stream_owner = owner;
			// The halves of a sort normal stay with the current owner; a sub-object's body gets
			// the next free number.
			if (f.opcode == 6) {
				stream_owner = static_cast<int>(m.sub_objects.size());
				// Animation and position are read back from the bytes already in out. The record
				// must be pushed before emit runs: out.size() is then where the body will start,
				// and nested sub-objects get higher numbers than their parent.
				const std::string &op_bytes = out;
				m.sub_objects.push_back({static_cast<uint32_t>(out.size()), owner, u16_of(op_bytes, f.op_at + 2),
				                         vec_of(op_bytes, f.op_at + 4), 0, {0, 0, 0}, {0, 0, 0}});
				note_sub_object(stream_owner, f.child->stream);
			}
			const std::size_t child_at = emit(f.child->stream, stream_owner);
			// For a lone sort normal at 0, its 32 bytes and the 2-byte end marker put the front
			// half at 34. Earlier siblings and their descendants lie in between, so large models
			// can exceed the signed 16-bit limit.
			const std::size_t distance = child_at - f.op_at;
			if (distance > 0x7fff)
				throw std::length_error("model sub-stream beyond the reach of its offset");
			put_s16(out, f.op_at + f.child->field, static_cast<int16_t>(distance));
		}
		return start;
	}
};

} // namespace

model_stream &model_stream::define_points(const std::vector<mvec> &points)
{
	std::string b;
	add_u16(b, 1);
	add_u16(b, count_of(points.size()));
	for (mvec p : points)
		add_vec(b, p);
	ops_.push_back({1, b, {}});
	return *this;
}

model_stream &model_stream::define_points_from(uint16_t first, const std::vector<mvec> &points)
{
	std::string b;
	add_u16(b, 7);
	add_u16(b, count_of(points.size()));
	add_u16(b, first);
	add_u16(b, 0);
	for (mvec p : points)
		add_vec(b, p);
	ops_.push_back({7, b, {}});
	return *this;
}

model_stream &model_stream::flat_polygon(mvec point, mvec normal, uint16_t rgb15, const std::vector<uint16_t> &vertices)
{
	ops_.push_back({2, polygon(2, point, normal, rgb15, vertices), {}});
	return *this;
}

model_stream &model_stream::textured_polygon(mvec point, mvec normal, uint16_t texture,
                                             const std::vector<uint16_t> &vertices, const std::vector<muvl> &uvls)
{
	if (uvls.size() != vertices.size())
		throw std::invalid_argument("a textured polygon needs one uvl per vertex");
	std::string b = polygon(3, point, normal, texture, vertices);
	for (muvl t : uvls) {
		add_s32(b, t.u);
		add_s32(b, t.v);
		add_s32(b, t.l);
	}
	ops_.push_back({3, b, {}});
	return *this;
}

// The offset fields sit at 28 and 30, after the 4-byte head and two vectors. They hold zero until
// emit patches them, front first.
model_stream &model_stream::sort_normal(mvec normal, mvec point, model_stream front, model_stream back)
{
	std::string b;
	add_u16(b, 4);
	add_u16(b, 0);
	add_vec(b, normal);
	add_vec(b, point);
	add_u16(b, 0);
	add_u16(b, 0);
	model_op op{4, b, {}};
	op.children.push_back({28, std::move(front)});
	op.children.push_back({30, std::move(back)});
	ops_.push_back(std::move(op));
	return *this;
}

model_stream &model_stream::rod(uint16_t texture, mvec a, int32_t width_a, mvec b, int32_t width_b)
{
	std::string o;
	add_u16(o, 5);
	add_u16(o, texture);
	add_vec(o, a);
	// The widths are crossed on purpose: width_b follows point a, and width_a follows point b.
	add_width(o, width_b);
	add_vec(o, b);
	add_width(o, width_a);
	ops_.push_back({5, o, {}});
	return *this;
}

model_stream &model_stream::sub_object(uint16_t animation, mvec offset, model_stream body)
{
	std::string b;
	add_u16(b, 6);
	add_u16(b, animation);
	add_vec(b, offset);
	add_u16(b, 0);
	add_u16(b, 0);
	model_op op{6, b, {}};
	// The body's offset field comes after the head and the vector: 4 + 12 = 16.
	op.children.push_back({16, std::move(body)});
	ops_.push_back(std::move(op));
	return *this;
}

model_stream &model_stream::glow(uint16_t glow)
{
	std::string b;
	add_u16(b, 8);
	add_u16(b, glow);
	ops_.push_back({8, b, {}});
	return *this;
}

// No children are attached, so offsets inside rest stay as given. The opcode is still counted like
// that of a built operation.
model_stream &model_stream::raw(uint16_t opcode, const std::string &rest)
{
	std::string b;
	add_u16(b, opcode);
	ops_.push_back({opcode, b + rest, {}});
	return *this;
}

model_stream &model_stream::append(const model_stream &other)
{
	// other must be a different stream, since a vector may not insert a range of its own elements.
	ops_.insert(ops_.end(), other.ops_.begin(), other.ops_.end());
	return *this;
}

assembled_model assemble(const model_stream &root)
{
	// The root's record has to exist first: note_sub_object fills in entry 0, and emit numbers
	// further sub-objects from the list's size.
	layout l;
	l.m.sub_objects.push_back({0, -1, 0, {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}});
	l.note_sub_object(0, root);
	l.emit(root, 0);
	l.m.size = static_cast<uint32_t>(l.out.size());
	return {l.out, l.m};
}

void put_u16(std::string &bytes, std::size_t at, uint16_t v)
{
	// at() throws std::out_of_range when the field lies outside the string.
	bytes.at(at) = static_cast<char>(v & 0xff);
	bytes.at(at + 1) = static_cast<char>(v >> 8);
}

void put_s16(std::string &bytes, std::size_t at, int16_t v)
{
	put_u16(bytes, at, static_cast<uint16_t>(v));
}

namespace {

// Corner c of a box: x from bit 0, y from bit 1, z from bit 2.
mvec corner(mvec min, mvec max, int c)
{
	// Corner 5 is binary 101, so it has the largest x, the smallest y and the largest z.
	return {c & 1 ? max.x : min.x, c & 2 ? max.y : min.y, c & 4 ? max.z : min.z};
}

void add_face(model_stream &s, paint p, int face, mvec point, mvec normal, const std::vector<uint16_t> &vertices)
{
	// Without uniform, face 3 of a paint with value 10 gets 13.
	const auto value = static_cast<uint16_t>(p.uniform ? p.value : p.value + face);
	if (!p.textured) {
		s.flat_polygon(point, normal, value, vertices);
		return;
	}
	static const muvl corners[4] = {{0, 0, 0}, {0x10000, 0, 0}, {0x10000, 0x10000, 0}, {0, 0x10000, 0}};
	std::vector<muvl> uvls;
	// Texture corners follow vertex order; a triangle uses the first three.
	for (std::size_t i = 0; i < vertices.size(); i++)
		uvls.push_back(corners[i % 4]);
	s.textured_polygon(point, normal, value, vertices, uvls);
}

} // namespace

model_stream box(mvec min, mvec max, paint p, uint16_t first)
{
	model_stream s;
	std::vector<mvec> points;
	for (int c = 0; c < 8; c++)
		points.push_back(corner(min, max, c));
	if (first)
		s.define_points_from(first, points);
	else
		s.define_points(points);

	struct face {
		mvec normal;
		int corners[4];
	};
	// Corner order gives the winding, and the first corner doubles as the polygon's point. Face 0
	// uses 0, 2, 3 and 1, which all have bit 2 clear and so lie at the smallest z.
	static const face faces[6] = {
		{{0, 0, -0x10000}, {0, 2, 3, 1}}, {{0, 0, 0x10000}, {4, 5, 7, 6}}, {{-0x10000, 0, 0}, {0, 4, 6, 2}},
		{{0x10000, 0, 0}, {1, 3, 7, 5}},  {{0, -0x10000, 0}, {0, 1, 5, 4}}, {{0, 0x10000, 0}, {2, 6, 7, 3}},
	};
	for (int f = 0; f < 6; f++) {
		std::vector<uint16_t> vertices;
		for (int c : faces[f].corners)
			vertices.push_back(static_cast<uint16_t>(first + c));
		add_face(s, p, f, corner(min, max, faces[f].corners[0]), faces[f].normal, vertices);
	}
	return s;
}

model_stream pyramid(int32_t s, int32_t h, paint p, uint16_t first)
{
	model_stream m;
	// Base corners 0 to 3 going round from (-s, -s), the apex 4.
	const std::vector<mvec> points = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, h, 0}};
	if (first)
		m.define_points_from(first, points);
	else
		m.define_points(points);
	auto v = [first](int i) { return static_cast<uint16_t>(first + i); };
	add_face(m, p, 0, points[0], {0, -0x10000, 0}, {v(0), v(1), v(2), v(3)});
	// Side normals, unnormalised directions made unit by hand: (0, s, -h) / |(0, s, -h)| etc.
	const double len = std::sqrt(static_cast<double>(s) * s + static_cast<double>(h) * h);
	// The sides share two components by symmetry. With s equal to h both are 1/√2, or 46341 in
	// fixed point. s and h must not both be zero, as len divides here.
	const int32_t a = fx(s / len), b = fx(h / len);
	add_face(m, p, 1, points[0], {0, a, -b}, {v(0), v(4), v(1)});
	add_face(m, p, 2, points[1], {b, a, 0}, {v(1), v(4), v(2)});
	add_face(m, p, 3, points[2], {0, a, b}, {v(2), v(4), v(3)});
	add_face(m, p, 4, points[3], {-b, a, 0}, {v(3), v(4), v(0)});
	return m;
}

} // namespace qtools
