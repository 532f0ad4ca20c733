#pragma once
// Levels built from cells: axis-aligned boxes on an integer grid whose edge is `size` units.
// Cell (x, y, z) spans x * size to (x + 1) * size on each axis. Cells that touch share their
// vertices and become each other's neighbours through the sides that face. Sides are named by
// direction: -x is side 0, +y side 1, +x side 2, -y side 3, +z side 4, -z side 5; a cell's
// vertex k sits at the corner that the sides holding it share.
//
// A description is one statement per line ("#" starts a comment). Cells are given as three
// coordinates, each a number or a range "A..B" (every cell of the box); numbers in units may
// have a fraction; a field value written "#N" is taken raw. grid_words() lists the words with
// their usage; later needs add words there.
//
//     cells 0..9 0 0
//     door 3 0 0 +x clip 2 keys blue
//     exit 9 0 0 +x
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "level_writer.h"

namespace qtools {

enum class grid_dir { neg_x, pos_y, pos_x, neg_y, pos_z, neg_z };  // in side order

// The side number of a direction and back; "+x", "-y" ... Throws for another name.
int grid_side(const std::string &direction);
const char *grid_side_name(int side);
int grid_opposite_side(int side);
// The grid corner (0 or 1 per axis) of each of a cell's eight vertices.
extern const std::array<std::array<int, 3>, 8> grid_vertex_corner;

struct grid_cell {
	int x, y, z;
	auto operator<=>(const grid_cell &) const = default;
};

class grid_level {
public:
	explicit grid_level(int size = 20);

	int size;           // the cell edge, whole units
	uint32_t seed = 0;  // nonzero: vertex numbers shuffled by it
	// Everything but the vertices, the segments' vertex numbers and their children: header,
	// mine form, game data. The segments come from add_cell and are completed by build().
	level_data level;

	// The new cell's segment number (the next one); throws when the cell exists.
	int add_cell(grid_cell c);
	// The segment of a cell, -1 when there is none.
	int segment_at(grid_cell c) const;
	grid_cell cell_of(int segment) const;
	// The segment beyond a side, from the cells (-1 none); exits do not change it.
	int neighbour(int segment, int side) const;
	level_segment &segment(int segment);
	level_side &side(int segment, int side) { return this->segment(segment).sides[side]; }

	// The side leads outside the mine (child -2).
	void set_exit(int segment, int side);
	// A wall on the side (its segment and side filled in); returns its number.
	int add_wall(int segment, int side, level_record wall);
	// The same wall on the side and, when a neighbour faces it, on the neighbour's side too.
	std::vector<int> add_wall_pair(int segment, int side, const level_record &wall);
	// A trigger on the side's wall (an open wall is made when the side has none).
	int add_trigger(int segment, int side, level_record trigger);
	// An object in the segment: its segment number and, unless given, its position at the centre.
	int add_object(int segment, level_record object);
	// A robot maker: special 4 on the segment and its record; numbers are given by build().
	void add_matcen(int segment, level_record matcen);
	// Moves a grid point's vertex by an offset (fix), for sides that are not planar.
	void move_vertex(grid_cell point, const std::array<int32_t, 3> &offset);
	// The offset a grid point's vertex has so far (zero when it was not moved).
	std::array<int32_t, 3> vertex_offset(grid_cell point) const;
	// The grid points of the cells present, each once.
	std::vector<grid_cell> grid_points() const;

	// The level to write: vertices numbered in order of first use (shuffled by the seed),
	// children from the cells, station and robot-maker numbers in segment order.
	level_data build() const;
	// The grid's answer to where a point (fix) lies: the segment of cell floor(p / size), -1.
	int locate(const std::array<int32_t, 3> &point) const;
	// The centre of a segment's cell (fix).
	std::array<int32_t, 3> centre(int segment) const;

	// The level's file and manifest; the manifest adds "grid size S seed N" and per segment
	// "cell SEG X Y Z neighbours N0..N5".
	level_result write(const level_options &options = {}) const;

private:
	std::map<grid_cell, int> cells_;
	std::vector<grid_cell> order_;
	std::map<grid_cell, std::array<int32_t, 3>> moves_;
	std::map<int, level_record> matcens_;
};

// Fields of new records with the values a level normally holds (identity orientation,
// movement, control and render by object type, walls closed).
level_record grid_object(int type);
level_record grid_wall(int type);
level_record grid_trigger(int type, int gamedata_version);

struct grid_word {
	std::string name;
	std::string usage;
	std::function<void(grid_level &, const std::vector<std::string> &args)> apply;
};
// The words of descriptions. Throws std::invalid_argument for arguments that do not fit.
const std::vector<grid_word> &grid_words();

// A description made into a level; throws std::invalid_argument("line N: ...") for a statement
// that cannot be built.
grid_level parse_grid(const std::string &description);

// A value in units (fix), "#N" raw.
int32_t grid_units(const std::string &text);

} // namespace qtools
