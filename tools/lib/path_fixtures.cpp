/*
 * Builds small test levels from grid cells and counts steps through them. A layout function fills
 * a path_fixture; made finds it by name, lays filler cells first if asked, runs it, then adds the
 * player start. in_mine does not extend the fixture it gets but rebuilds it by name.
 * grid_path_steps takes the sides to treat as closed from its caller, in the form that doors
 * stores them.
 */
#include "path_fixtures.h"

#include <cmath>
#include <deque>
#include <functional>
#include <stdexcept>

namespace qtools {

namespace {

using layout = std::function<void(path_fixture &)>;

void cells(grid_level &g, int x0, int x1, int z0, int z1)
{
	for (int z = z0; z <= z1; ++z)
		for (int x = x0; x <= x1; ++x)
			g.add_cell({x, 0, z});
}

void door(path_fixture &f, const std::string &name, grid_cell cell, const std::string &direction)
{
	const int side = grid_side(direction);
	f.grid.add_wall_pair(f.grid.segment_at(cell), side, grid_wall(2));
	// Kept as seen from this cell; grid_path_steps also matches it from the cell behind.
	f.doors[name] = {cell, side};
}

void bent_corridor_layout(path_fixture &f)
{
	cells(f.grid, 0, 2, 0, 0);
	for (int z = 1; z <= 5; ++z)
		f.grid.add_cell({2, 0, z});
	cells(f.grid, 0, 2, 6, 6);
	f.spots = {{"near", {0, 0, 0}}, {"far", {0, 0, 6}}, {"corner", {2, 0, 0}}};
	f.anchor = {2, 0, 3};
	f.player_start = "near";
}

void side_room_layout(path_fixture &f)
{
	cells(f.grid, 0, 0, 0, 11);
	f.grid.add_cell({1, 0, 6});
	// The long way from the room, in x and z: (1,6), (2,6), (2,7), (2,8), (1,8), (0,8), five
	// steps. Cell (1,7) stays empty, as it would be a shortcut.
	for (const grid_cell c : {grid_cell{2, 0, 6}, {2, 0, 7}, {2, 0, 8}, {1, 0, 8}})
		f.grid.add_cell(c);
	door(f, "door", {0, 0, 6}, "+x");
	f.spots = {{"start", {0, 0, 0}}, {"beside", {0, 0, 6}}, {"detour", {0, 0, 8}}, {"end", {0, 0, 11}},
	           {"room", {1, 0, 6}}};
	f.anchor = {0, 0, 0};
	f.player_start = "start";
}

void long_hall_layout(path_fixture &f)
{
	cells(f.grid, -2, 2, 0, 19);
	f.spots = {{"centre", {0, 0, 5}}, {"right", {2, 0, 5}},   {"left", {-2, 0, 5}}, {"ahead", {0, 0, 8}},
	           {"behind", {0, 0, 2}}, {"start", {0, 0, 0}},  {"far", {0, 0, 19}}};
	f.anchor = {0, 0, 19};
	f.player_start = "start";
}

const std::map<std::string, layout> &layouts()
{
	static const std::map<std::string, layout> all = {
		{"bent_corridor", bent_corridor_layout},
		{"side_room", side_room_layout},
		{"long_hall", long_hall_layout},
	};
	return all;
}

path_fixture made(const std::string &name, int filler)
{
	auto it = layouts().find(name);
	if (it == layouts().end())
		throw std::invalid_argument("no path fixture " + name);
	path_fixture f;
	f.name = name;
	if (filler > 0) {
		// One layer, as square as the count allows, centred under the layout's anchor: the
		// mine around a layout looks the same whatever its size.
		path_fixture probe;
		// The anchor is known only once a layout has run, but the filler has to go in before the
		// layout, so a throwaway fixture is built first.
		it->second(probe);
		const int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(filler))));
		const int rows = (filler + width - 1) / width;
		const int x0 = probe.anchor.x - width / 2, z0 = probe.anchor.z - rows / 2;
		// The filler cell in row rows / 2 and column width / 2 lies under the anchor and must
		// exist. A filler of 3 gives width 2 and rows 2, so that is cell 1 * 2 + 1 = 3, one past
		// the last.
		if ((rows / 2) * width + width / 2 >= filler)
			throw std::invalid_argument("a mine too small for " + name);
		for (int n = 0; n < filler; ++n)
			f.grid.add_cell({x0 + n % width, -2, z0 + n / width});
		// The only cell at height -1, linking the filler at -2 to the layout at 0.
		f.grid.add_cell({probe.anchor.x, -1, probe.anchor.z});
	}
	it->second(f);
	f.grid.add_object(f.grid.segment_at(f.spots.at(f.player_start)), grid_object(4));
	return f;
}

} // namespace

path_fixture bent_corridor()
{
	return made("bent_corridor", 0);
}

path_fixture side_room()
{
	return made("side_room", 0);
}

path_fixture long_hall()
{
	return made("long_hall", 0);
}

path_fixture path_fixture_named(const std::string &name)
{
	return made(name, 0);
}

path_fixture in_mine(const path_fixture &fixture, int segments)
{
	const int layout_cells = static_cast<int>(fixture.grid.level.segments.size());
	// The 1 is the joining cell: 1000 segments around the 100 cells of long_hall leave 899. The
	// fixture must be a bare layout, since all its segments are counted as layout.
	const int filler = segments - layout_cells - 1;
	if (filler <= 0)
		throw std::invalid_argument("no room for a filler around " + fixture.name);
	return made(fixture.name, filler);
}

int grid_path_steps(const grid_level &grid, grid_cell from, grid_cell to, const std::vector<grid_side_ref> &blocked)
{
	const int start = grid.segment_at(from), goal = grid.segment_at(to);
	if (start < 0 || goal < 0)
		return -1;
	auto is_blocked = [&](int seg, int side, int other) {
		for (const grid_side_ref &b : blocked) {
			const int at = grid.segment_at(b.cell);
			if ((at == seg && b.side == side) || (at == other && b.side == grid_opposite_side(side)))
				return true;
		}
		return false;
	};
	std::vector<int> steps(grid.level.segments.size(), -1);
	std::deque<int> queue{start};
	// steps also marks visited cells, with -1 for unvisited. Breadth-first order makes the first
	// count a cell gets its shortest.
	steps[static_cast<std::size_t>(start)] = 0;
	while (!queue.empty()) {
		const int seg = queue.front();
		queue.pop_front();
		if (seg == goal)
			return steps[static_cast<std::size_t>(seg)];
		for (int side = 0; side < 6; ++side) {
			const int next = grid.neighbour(seg, side);
			if (next < 0 || steps[static_cast<std::size_t>(next)] >= 0 || is_blocked(seg, side, next))
				continue;
			steps[static_cast<std::size_t>(next)] = steps[static_cast<std::size_t>(seg)] + 1;
			queue.push_back(next);
		}
	}
	return -1;
}

} // namespace qtools
