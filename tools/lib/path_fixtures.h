#pragma once
// Levels for tests of distances along the mine's passages: small layouts of 20-unit cells with
// named spots (cells where listeners and sounds go), named doors and a player start, alone or
// inside a mine of many segments. The grid's own walk (grid_path_steps) says how far apart two cells are along
// the passages, as an oracle that shares nothing with a reader of the level.
//
//   bent_corridor: a U of eleven cells; its two ends ("near", "far") lie 6 cells apart in a
//                  straight line and 10 along the corridor.
//   side_room:     a corridor of twelve cells along +z ("start" to "end"), and a room ("room")
//                  beside cell 6 through a door ("door", on the corridor's +x side); a detour of
//                  four cells joins the room's far side to corridor cell 8 ("detour"), so with
//                  the door closed the room is 5 steps from cell 8.
//   long_hall:     a hall five cells wide (x -2..2) and twenty long (z 0..19); "centre" is
//                  (0, 0, 5), with "right" (+x), "left", "ahead" (+z) and "behind" around it.
#include <map>
#include <string>
#include <vector>

#include "grid_builder.h"

namespace qtools {

struct grid_side_ref {
	grid_cell cell;
	int side;
};

struct path_fixture {
	std::string name;
	grid_level grid{20};
	std::map<std::string, grid_cell> spots;
	std::map<std::string, grid_side_ref> doors;  // each a door pair, closed as built
	grid_cell anchor;  // where a surrounding mine joins the layout, away from its spots
	std::string player_start;  // the spot of the level's one object, a player start
};

path_fixture bent_corridor();
path_fixture side_room();
path_fixture long_hall();
// The fixture by its name; throws std::invalid_argument for another.
path_fixture path_fixture_named(const std::string &name);

// The fixture inside a mine of `segments` segments: filler cells first (so the layout's segments
// come last), one square layer of them centred under the layout's anchor with an empty layer
// between, joined to the anchor by one cell. Throws when the count leaves no room for a filler
// under the anchor.
path_fixture in_mine(const path_fixture &fixture, int segments);

// Steps between the centres of the shortest way from one cell to another through sides that
// join cells, none of the blocked ones (given from either side); 0 for the same cell, -1 none.
int grid_path_steps(const grid_level &grid, grid_cell from, grid_cell to,
                    const std::vector<grid_side_ref> &blocked = {});

} // namespace qtools
