#include "world/segment_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "world/gameseg.h"
#include "world/segment.h"

namespace {

struct box {
	int64_t lo[3], hi[3];
};

struct grid {
	bool valid = false;
	bool usable = false;
	int segments = 0;  // the segment count it was made for
	int64_t origin[3] = {};
	int64_t cell = 1;
	int dims[3] = {};
	std::vector<uint32_t> first;     // per cell, its run in `members`; one more at the end
	std::vector<int16_t> members;    // segment numbers, ascending within a cell
	std::vector<int16_t> everywhere; // segments tried for every point, ascending
};

grid Grid;

// Beyond this the face tests' 32-bit differences could wrap, and a point far off could test as
// inside: the scan answers there.
constexpr int64_t SPAN = int64_t{1} << 29;

// Whether the segment's centre lies clearly in front of every face: then its inside is the
// closed region its faces fence off around the centre, within its box and the margin.
bool bounded_by_box(int segnum)
{
	const segment &seg = Segments[segnum];
	vms_vector centre;
	compute_segment_center(centre, &seg);
	for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn) {
		const side &s = seg.sides[sn];
		const int faces = s.type == SIDE_IS_QUAD ? 1 : 2;
		const vms_vector &point = side_plane_point(segnum, sn);
		for (int f = 0; f < faces; ++f)
			if (vm_dist_to_plane(centre, s.normals[f], point) <= F1_0 / 16)
				return false;
	}
	return true;
}

int64_t cell_of(int64_t v, int axis)
{
	return (v - Grid.origin[axis]) / Grid.cell;
}

} // namespace

void segment_grid_forget()
{
	Grid.valid = false;
}

void segment_grid_build()
{
	Grid = {};
	Grid.valid = true;
	const int n = Highest_segment_index + 1;
	Grid.segments = n;
	if (n <= 0)
		return;
	std::vector<box> boxes(static_cast<std::size_t>(n));
	box all{{INT64_MAX, INT64_MAX, INT64_MAX}, {INT64_MIN, INT64_MIN, INT64_MIN}};
	std::vector<char> indexed(static_cast<std::size_t>(n), 0);
	for (int s = 0; s < n; ++s) {
		const segment &seg = Segments[s];
		box b{{INT64_MAX, INT64_MAX, INT64_MAX}, {INT64_MIN, INT64_MIN, INT64_MIN}};
		bool in_range = true;
		for (int32_t v : seg.verts) {
			if (v < 0 || v >= MAX_VERTICES) {
				in_range = false;
				break;
			}
			const fix c[3] = {Vertices[v].x, Vertices[v].y, Vertices[v].z};
			for (int a = 0; a < 3; ++a) {
				b.lo[a] = std::min<int64_t>(b.lo[a], c[a]);
				b.hi[a] = std::max<int64_t>(b.hi[a], c[a]);
				if (c[a] <= -SPAN || c[a] >= SPAN)
					in_range = false;
			}
		}
		// A mine the face tests cannot span is left to the scan.
		if (!in_range)
			return;
		// The margin covers the faces' tolerance and sides that bulge past the corners.
		const int64_t size = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
		const int64_t margin = size / 4 + F1_0;
		for (int a = 0; a < 3; ++a) {
			b.lo[a] -= margin;
			b.hi[a] += margin;
			all.lo[a] = std::min(all.lo[a], b.lo[a]);
			all.hi[a] = std::max(all.hi[a], b.hi[a]);
		}
		boxes[static_cast<std::size_t>(s)] = b;
		if (bounded_by_box(s))
			indexed[static_cast<std::size_t>(s)] = 1;
		else
			Grid.everywhere.push_back(static_cast<int16_t>(s));
	}
	// Cubic cells, about two per segment, at most 64 a side.
	const double volume = static_cast<double>(all.hi[0] - all.lo[0] + 1) * static_cast<double>(all.hi[1] - all.lo[1] + 1) *
	                      static_cast<double>(all.hi[2] - all.lo[2] + 1);
	int64_t cell = std::max<int64_t>(F1_0, static_cast<int64_t>(std::cbrt(volume / (2.0 * n))));
	for (int a = 0; a < 3; ++a)
		cell = std::max(cell, (all.hi[a] - all.lo[a]) / 64 + 1);
	Grid.cell = cell;
	for (int a = 0; a < 3; ++a) {
		Grid.origin[a] = all.lo[a];
		Grid.dims[a] = static_cast<int>((all.hi[a] - all.lo[a]) / cell + 1);
	}
	const std::size_t cells = static_cast<std::size_t>(Grid.dims[0]) * Grid.dims[1] * Grid.dims[2];
	std::vector<uint32_t> count(cells + 1, 0);
	const auto each_cell = [&](const box &b, auto &&visit) {
		int64_t lo[3], hi[3];
		for (int a = 0; a < 3; ++a) {
			lo[a] = cell_of(b.lo[a], a);
			hi[a] = cell_of(b.hi[a], a);
		}
		for (int64_t z = lo[2]; z <= hi[2]; ++z)
			for (int64_t y = lo[1]; y <= hi[1]; ++y)
				for (int64_t x = lo[0]; x <= hi[0]; ++x)
					visit(static_cast<std::size_t>((z * Grid.dims[1] + y) * Grid.dims[0] + x));
	};
	for (int s = 0; s < n; ++s)
		if (indexed[static_cast<std::size_t>(s)])
			each_cell(boxes[static_cast<std::size_t>(s)], [&](std::size_t c) { ++count[c + 1]; });
	for (std::size_t c = 0; c < cells; ++c)
		count[c + 1] += count[c];
	Grid.first = count;
	Grid.members.resize(count[cells]);
	// Segments in ascending order, so each cell's list is ascending.
	for (int s = 0; s < n; ++s)
		if (indexed[static_cast<std::size_t>(s)])
			each_cell(boxes[static_cast<std::size_t>(s)],
			          [&](std::size_t c) { Grid.members[count[c]++] = static_cast<int16_t>(s); });
	Grid.usable = true;
}

int segment_grid_find(const vms_vector &p)
{
	if (!Grid.valid || Grid.segments != Highest_segment_index + 1)
		segment_grid_build();
	if (!Grid.usable)
		return -2;
	const int64_t c[3] = {p.x, p.y, p.z};
	int64_t at[3];
	for (int a = 0; a < 3; ++a) {
		if (c[a] < Grid.origin[a])
			return -2;
		at[a] = cell_of(c[a], a);
		if (at[a] >= Grid.dims[a])
			return -2;
	}
	const std::size_t cell = static_cast<std::size_t>((at[2] * Grid.dims[1] + at[1]) * Grid.dims[0] + at[0]);
	// The cell's segments and those tried everywhere, merged in ascending order: the first that
	// holds the point is the scan's answer.
	const int16_t *a = Grid.members.data() + Grid.first[cell], *a_end = Grid.members.data() + Grid.first[cell + 1];
	const int16_t *b = Grid.everywhere.data(), *b_end = b + Grid.everywhere.size();
	while (a != a_end || b != b_end) {
		const int s = (b == b_end || (a != a_end && *a < *b)) ? *a++ : *b++;
		if (get_seg_masks(p, s, 0, __FILE__, __LINE__).centermask == 0)
			return s;
	}
	return -1;
}
