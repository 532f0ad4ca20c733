/*
 * Rebuilds segment fields from the level's records in the form the loader will hold them, and
 * feeds them byte by byte into two running sums. level_checksum first works out the head of each
 * object list, then walks the segments in order, asking side_normal for each side's normal.
 * Because the second sum accumulates the first, the order and width of each addition count as much
 * as its value. The level itself is only read.
 */
#include "level_checksum.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "grid_builder.h"

namespace qtools {

namespace {

// sum1 stays within 0 to 254, a total of 255 becoming 0, while sum2 adds up every intermediate
// sum1 and is reduced only at the end. This makes the result depend on position: bytes 1, 0 leave
// sum2 at 2, bytes 0, 1 leave it at 1.
struct sums {
	unsigned sum1 = 0;
	uint32_t sum2 = 0;
	void add(uint64_t v, int bytes)
	{
		// Takes the low byte first, so the result does not depend on the byte order of the machine
		// running it.
		for (int i = 0; i < bytes; ++i) {
			sum1 += static_cast<unsigned>((v >> (8 * i)) & 0xff);
			if (sum1 > 254)
				sum1 -= 255;
			sum2 += sum1;
		}
	}
};

using point = std::array<int64_t, 3>;

point vertex(const level_data &level, int v)
{
	const std::size_t at = static_cast<std::size_t>(v) * 3;
	if (v < 0 || at + 2 >= level.vertices.size())
		throw std::invalid_argument("vertex " + std::to_string(v) + " is not in the level");
	return {level.vertices[at], level.vertices[at + 1], level.vertices[at + 2]};
}

point sub(const point &a, const point &b)
{
	return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A side's unit normal into its segment, in fix: the plane through its corners (the corners a
// cell's vertices sit at tell which four make the side), turned toward the segment's centre.
std::array<int32_t, 3> side_normal(const level_data &level, const level_segment &seg, int side, int segnum)
{
	// Sides 0 and 2 lie across axis 0, 1 and 3 across axis 1, 4 and 5 across axis 2; corner then
	// picks which end of that axis.
	const int axis = side == 0 || side == 2 ? 0 : side == 1 || side == 3 ? 1 : 2;
	const int corner = side == 1 || side == 2 || side == 4 ? 1 : 0;
	std::vector<point> corners;
	// Holds the sum of the eight vertices, that is 8 times their mean, so no division rounds it.
	point centre{0, 0, 0};
	for (int k = 0; k < 8; ++k) {
		const point p = vertex(level, seg.verts[k]);
		for (int a = 0; a < 3; ++a)
			centre[a] += p[a];
		// Corners are gathered in vertex order, not around the side's edge, so the cross product
		// below may point either way until sign settles it.
		if (grid_vertex_corner[static_cast<std::size_t>(k)][static_cast<std::size_t>(axis)] == corner)
			corners.push_back(p);
	}
	const point u = sub(corners[1], corners[0]), w = sub(corners[2], corners[0]);
	// Exact in 128 bits: coordinates are 32-bit, their differences 33.
	const __int128 n[3] = {static_cast<__int128>(u[1]) * w[2] - static_cast<__int128>(u[2]) * w[1],
	                       static_cast<__int128>(u[2]) * w[0] - static_cast<__int128>(u[0]) * w[2],
	                       static_cast<__int128>(u[0]) * w[1] - static_cast<__int128>(u[1]) * w[0]};
	const point d = sub(corners[3], corners[0]);
	// The fourth corner lies in the plane of the other three exactly when this product is zero;
	// the integers allow the test without a tolerance.
	if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] != 0)
		throw std::invalid_argument("segment " + std::to_string(segnum) + " side " + std::to_string(side) +
		                            " is not flat");
	// Toward the centre: the mean of the eight vertices, scaled by 8 to stay whole.
	const point c = sub(centre, {corners[0][0] * 8, corners[0][1] * 8, corners[0][2] * 8});
	const double toward = static_cast<double>(n[0]) * c[0] + static_cast<double>(n[1]) * c[1] +
	                      static_cast<double>(n[2]) * c[2];
	const double sign = toward < 0 ? -1.0 : 1.0;
	const double len = std::sqrt(static_cast<double>(n[0]) * static_cast<double>(n[0]) +
	                             static_cast<double>(n[1]) * static_cast<double>(n[1]) +
	                             static_cast<double>(n[2]) * static_cast<double>(n[2]));
	if (len == 0)
		throw std::invalid_argument("segment " + std::to_string(segnum) + " side " + std::to_string(side) +
		                            " has no area");
	std::array<int32_t, 3> out{};
	// Fix has 16 fractional bits, so a unit normal along an axis has the component 65536 or
	// -65536.
	for (int a = 0; a < 3; ++a)
		out[static_cast<std::size_t>(a)] = static_cast<int32_t>(std::lround(sign * static_cast<double>(n[a]) / len * 65536.0));
	return out;
}

} // namespace

uint16_t level_checksum(const level_data &level)
{
	if (level.header.version <= 1)
		throw std::invalid_argument("level version " + std::to_string(level.header.version) +
		                            ": the loader converts its texture numbers");
	// The head of each segment's object list: objects are linked in file order, each at the head.
	std::vector<int64_t> head(level.segments.size(), -1);
	// A later object replaces an earlier one: if objects 3 and 7 are both in segment 2, its head
	// is 7. An object without a segnum counts as in segment 0, and an empty segment keeps -1.
	for (std::size_t i = 0; i < level.game.objects.size(); ++i) {
		const int64_t seg = level.game.objects[i].values.count("segnum") ? level.game.objects[i].values.at("segnum").at(0) : 0;
		if (seg >= 0 && static_cast<std::size_t>(seg) < head.size())
			head[static_cast<std::size_t>(seg)] = static_cast<int64_t>(i);
	}
	const int64_t n_walls = static_cast<int64_t>(level.game.walls.size());
	sums s;
	for (std::size_t i = 0; i < level.segments.size(); ++i) {
		const level_segment &seg = level.segments[i];
		for (int k = 0; k < 6; ++k) {
			const level_side &sd = seg.sides[k];
			const bool textured = side_has_textures(level, seg, k);
			// A wall byte, where present, takes precedence over the wall number, and its values
			// 254 and 255 mean no wall.
			const int64_t wall = sd.wall_byte ? (*sd.wall_byte >= 254 ? -1 : *sd.wall_byte) : sd.wall;
			s.add(1, 1);  // a flat side is one quad
			s.add(0, 1);
			// A number outside the wall list is summed as -1, the bytes FF FF.
			s.add(static_cast<uint16_t>(wall >= 0 && wall < n_walls ? wall : -1), 2);
			s.add(textured ? static_cast<uint16_t>(sd.base & 0x7fff) : 0, 2);
			s.add(textured ? static_cast<uint16_t>(sd.overlay) : 0, 2);
			for (const level_uvl &c : sd.uvls) {
				// As stored: u and v in 16 bits shifted right 5, the light in 16 bits shifted right 1.
				const int32_t u = textured ? static_cast<int16_t>(c.u >> 5) * 32 : 0;
				// The shift drops the low five bits and the cast can wrap: 1000 becomes 31 * 32 =
				// 992, and 1048576 becomes -1048576.
				const int32_t v = textured ? static_cast<int16_t>(c.v >> 5) * 32 : 0;
				// The cast is unsigned here, so light stays non-negative and loses only its lowest
				// bit within 17 bits.
				const int32_t l = textured ? static_cast<uint16_t>(c.l >> 1) * 2 : 0;
				s.add(static_cast<uint32_t>(u), 4);
				s.add(static_cast<uint32_t>(v), 4);
				s.add(static_cast<uint32_t>(l), 4);
			}
			const std::array<int32_t, 3> n = side_normal(level, seg, k, static_cast<int>(i));
			// Both triangles of a flat side share one normal, so it is summed twice.
			for (int twice = 0; twice < 2; ++twice)
				for (const int32_t c : n)
					s.add(static_cast<uint32_t>(c), 4);
		}
		for (const int c : seg.children)
			s.add(static_cast<uint16_t>(c), 2);
		for (const int v : seg.verts)
			s.add(static_cast<uint16_t>(v), 2);
		s.add(static_cast<uint32_t>(static_cast<int32_t>(head[i])), 4);
	}
	// sum1 fills the high byte and the remainder the low one; at most 254 * 256 + 254 = 65278,
	// which fits 16 bits.
	return static_cast<uint16_t>(s.sum1 * 256 + s.sum2 % 255);
}

} // namespace qtools
