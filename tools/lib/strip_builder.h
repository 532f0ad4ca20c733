#pragma once
// The side-scrolling strip: two parallel lanes of cube cells along +x, the play lane at z = 0 and
// the camera lane beside it at z = -1, every cell joined to its neighbours in both lanes by open
// sides. The camera flies down the camera lane looking +z across at the play lane. Segment 2x is
// the play lane's cell x, segment 2x + 1 the camera lane's.
#include <array>
#include <string>
#include <vector>

#include "grid_builder.h"

namespace qtools {

enum class strip_lane { play = 0, camera = 1 };

// The textures of a lane's cells, per side in side order (-x, +y, +x, -y, +z, -z); an overlay
// value keeps its orientation bits.
struct strip_textures {
	std::array<int, 6> base{1, 1, 1, 1, 1, 1};
	std::array<int, 6> overlay{};
};

struct strip_object {
	strip_lane lane = strip_lane::play;
	int x = 0;  // the cell along the strip
	level_record record;  // grid_object() and its fields; placed at the cell's centre unless "pos" is set
};

struct strip_options {
	int length = 10;      // cells per lane
	int cell_size = 20;   // units
	strip_textures play, camera;
	std::vector<strip_object> objects;
};

// The strip as a grid level. Throws std::invalid_argument for a length below 1 or an object
// outside the strip.
grid_level strip_level(const strip_options &options);
// The segment of a lane's cell.
constexpr int strip_segment(strip_lane lane, int x)
{
	return 2 * x + static_cast<int>(lane);
}

// The level's file and manifest: the grid's, with "strip length L size S" and per cell along the
// strip "strip X play SEG camera SEG".
level_result write_strip(const strip_options &options, const level_options &level = {});

} // namespace qtools
