/*
 * Turns a text description of cells on a whole-number grid into level data. parse_grid looks up
 * the first word of each line in a table and runs its function at once on one grid_level, so a
 * statement sees just what earlier lines made. A cell's segment number is its place in the order
 * of adding, and walls, triggers and objects refer to it by that number. What depends on the whole
 * grid (shared vertices, joined sides, station numbers) is left to build, which works it out on a
 * copy; write hands that copy to write_level and adds the grid to the manifest.
 */
#include "grid_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qtools {

namespace {

// One unit in 16.16 fixed point; 5 units are 327680.
constexpr int32_t F1 = 0x10000;

// These three tables share the side number as index and must stay in step: side 1 is "+y", so axis
// 1 and step 1. grid_side returns the index of the name, so the order here is also the order of
// sides in a segment.
const char *const side_names[6] = {"-x", "+y", "+x", "-y", "+z", "-z"};
const int side_axis[6] = {0, 1, 0, 1, 2, 2};
const int side_step[6] = {-1, 1, 1, -1, 1, -1};

} // namespace

// Offsets from a cell's own grid point to its eight corners, in the order of a segment's verts.
// Entries 4 to 7 repeat the x and y of 0 to 3 one step up in z. Vertex 0 of cell 2 0 0 is grid
// point 3 1 0.
const std::array<std::array<int, 3>, 8> grid_vertex_corner = {{
	{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1},
}};

// The sign is part of the name, so "x" alone throws.
int grid_side(const std::string &direction)
{
	for (int s = 0; s < 6; ++s)
		if (direction == side_names[s])
			return s;
	throw std::invalid_argument("no direction " + direction + " (+x, -x, +y, -y, +z, -z)");
}

const char *grid_side_name(int side)
{
	return side >= 0 && side < 6 ? side_names[side] : "?";
}

// Sides 0 and 2, 1 and 3, 4 and 5 face each other. The side must be 0 to 5, as it indexes the
// table directly.
int grid_opposite_side(int side)
{
	static const int opposite[6] = {2, 3, 0, 1, 5, 4};
	return opposite[side];
}

grid_level::grid_level(int cell_size) : size(cell_size)
{
	if (size <= 0 || size > 1000)
		throw std::invalid_argument("cell size " + std::to_string(size) + " is not 1 to 1000");
}

// Gives the new cell the next segment number. cells_, order_ and level.segments grow together
// here, so one number is valid in all three; adding to one alone would break every lookup between
// them.
int grid_level::add_cell(grid_cell c)
{
	// Checked before anything is stored, so a duplicate leaves the level as it was.
	if (cells_.count(c))
		throw std::invalid_argument("cell " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z) +
		                            " exists");
	const int n = static_cast<int>(order_.size());
	cells_[c] = n;
	order_.push_back(c);
	level_segment s;
	s.static_light = F1;
	for (level_side &side : s.sides) {
		side.base = 1;
		// Each side shows its texture once, whatever the cell size: the corners run (0,0), (0,1),
		// (1,1), (1,0) in u and v, and every corner starts at light F1.
		const int32_t uv[4][2] = {{0, 0}, {0, F1}, {F1, F1}, {F1, 0}};
		for (int k = 0; k < 4; ++k)
			side.uvls[k] = {uv[k][0], uv[k][1], F1};
	}
	level.segments.push_back(s);
	return n;
}

// The -1 for an empty grid point is also what build stores as the child of a side that leads
// nowhere.
int grid_level::segment_at(grid_cell c) const
{
	auto it = cells_.find(c);
	return it == cells_.end() ? -1 : it->second;
}

// at() throws std::out_of_range for a number too high, and for a negative one too, since the cast
// makes it huge.
grid_cell grid_level::cell_of(int seg) const
{
	return order_.at(static_cast<std::size_t>(seg));
}

// Steps from the cell's grid point across the side and looks up what lies there. Side 0 of cell 3
// 0 0 asks for 2 0 0. It reads the grid and not the children, so it works before build has filled
// those in.
int grid_level::neighbour(int seg, int side) const
{
	grid_cell c = cell_of(seg);
	// Lets the axis number pick which coordinate of the local copy to change.
	int *axis[3] = {&c.x, &c.y, &c.z};
	*axis[side_axis[side]] += side_step[side];
	return segment_at(c);
}

level_segment &grid_level::segment(int seg)
{
	if (seg < 0 || seg >= static_cast<int>(level.segments.size()))
		throw std::invalid_argument("no segment " + std::to_string(seg));
	return level.segments[static_cast<std::size_t>(seg)];
}

// The -2 is stored in the level itself, and build leaves such a child alone when it joins the
// cells. The test knows only the cells added so far, so exits belong after the cells.
void grid_level::set_exit(int seg, int side)
{
	if (neighbour(seg, side) != -1)
		throw std::invalid_argument("an exit needs a side without a neighbour");
	segment(seg).children[side] = -2;
}

// The record is taken by value: the caller's one may serve many sides, while each stored copy gets
// its own segment and side. The index returned is what the side keeps, so walls must not be
// reordered or removed later.
int grid_level::add_wall(int seg, int side, level_record wall)
{
	level_side &s = this->side(seg, side);
	if (s.wall != -1)
		throw std::invalid_argument("segment " + std::to_string(seg) + " side " + grid_side_name(side) + " has a wall");
	wall.set("segnum", seg).set("sidenum", side);
	const int n = static_cast<int>(level.game.walls.size());
	level.game.walls.push_back(wall);
	s.wall = n;
	return n;
}

// Returns the wall of the named side first, then that of the facing side. At the edge of the grid
// there is no facing side and the result has one entry.
std::vector<int> grid_level::add_wall_pair(int seg, int side, const level_record &wall)
{
	std::vector<int> made{add_wall(seg, side, wall)};
	if (const int other = neighbour(seg, side); other != -1)
		made.push_back(add_wall(other, grid_opposite_side(side), wall));
	return made;
}

// A trigger is reached through a wall, so a bare side first gets an open one (type 4), on this
// side only. Because s is a reference, its wall number is already the new one when the trigger
// number is written below.
int grid_level::add_trigger(int seg, int side, level_record trigger)
{
	level_side &s = this->side(seg, side);
	if (s.wall == -1)
		add_wall(seg, side, grid_wall(4));
	const int n = static_cast<int>(level.game.triggers.size());
	level.game.triggers.push_back(trigger);
	level.game.walls[static_cast<std::size_t>(s.wall)].set("trigger", n);
	return n;
}

int grid_level::add_object(int seg, level_record object)
{
	// Called just for its throw on an unknown segment, before the object is stored.
	segment(seg);
	object.set("segnum", seg);
	if (!object.values.count("pos")) {
		const std::array<int32_t, 3> c = centre(seg);
		object.set("pos", {c[0], c[1], c[2]});
	}
	// An object that is not told otherwise starts at rest: its last position equals its position,
	// be that the given one or the centre.
	if (!object.values.count("last_pos"))
		object.values["last_pos"] = object.values["pos"];
	const int n = static_cast<int>(level.game.objects.size());
	level.game.objects.push_back(object);
	return n;
}

// The record waits under its segment number, because its place in the list and its station number
// are known only once all cells and specials are set. Special 4 is what makes build look for it. A
// second call for the segment replaces the first record.
void grid_level::add_matcen(int seg, level_record matcen)
{
	segment(seg).special = 4;
	matcens_[seg] = std::move(matcen);
}

// Replaces any earlier offset of the point. To add to one, read it with vertex_offset first, as
// the slope word does.
void grid_level::move_vertex(grid_cell point, const std::array<int32_t, 3> &offset)
{
	moves_[point] = offset;
}

std::array<int32_t, 3> grid_level::vertex_offset(grid_cell point) const
{
	auto m = moves_.find(point);
	return m == moves_.end() ? std::array<int32_t, 3>{0, 0, 0} : m->second;
}

// The set merges corners that cells share: two cells side by side give 12 points, not 16.
std::vector<grid_cell> grid_level::grid_points() const
{
	std::set<grid_cell> points;
	for (const grid_cell &c : order_)
		for (const auto &k : grid_vertex_corner)
			points.insert({c.x + k[0], c.y + k[1], c.z + k[2]});
	return {points.begin(), points.end()};
}

// The centre of the regular cell, without regard to moved vertices. With size 20 a unit step is
// 1310720, so cell 1 has its centre at 1310720 + 655360 = 1966080, which is 30 units.
std::array<int32_t, 3> grid_level::centre(int seg) const
{
	const grid_cell c = cell_of(seg);
	const int64_t unit = static_cast<int64_t>(size) * F1;
	return {static_cast<int32_t>(c.x * unit + unit / 2), static_cast<int32_t>(c.y * unit + unit / 2),
	        static_cast<int32_t>(c.z * unit + unit / 2)};
}

// Finds the cell around a point by the regular grid; moved vertices do not count. A point on the
// face between two cells belongs to the one with the higher coordinate.
int grid_level::locate(const std::array<int32_t, 3> &p) const
{
	const int64_t unit = static_cast<int64_t>(size) * F1;
	int q[3];
	for (int a = 0; a < 3; ++a) {
		int64_t v = p[static_cast<std::size_t>(a)];
		int64_t d = v / unit;
		// C++ division rounds toward zero, but cells need rounding down. With size 20, -5 units
		// divides to 0 and must be cell -1; -20 units divides exactly to -1 and stays.
		if (v % unit != 0 && v < 0)
			--d;
		q[a] = static_cast<int>(d);
	}
	return segment_at({q[0], q[1], q[2]});
}

// Derives what depends on the whole grid and leaves this object untouched, so it can be called
// again after more changes. Vertices come first, then the joined sides, then the stations.
level_data grid_level::build() const
{
	level_data out = level;
	// Vertices in order of first use.
	std::map<grid_cell, int> numbers;
	std::vector<grid_cell> points;
	for (std::size_t s = 0; s < order_.size(); ++s)
		for (int k = 0; k < 8; ++k) {
			const grid_cell p{order_[s].x + grid_vertex_corner[k][0], order_[s].y + grid_vertex_corner[k][1],
			                  order_[s].z + grid_vertex_corner[k][2]};
			// The number offered is the next free one. For a corner already met, try_emplace keeps
			// the old number, which is how neighbouring cells come to share vertices.
			auto [it, fresh] = numbers.try_emplace(p, static_cast<int>(points.size()));
			if (fresh)
				points.push_back(p);
			out.segments[s].verts[k] = it->second;
		}
	// Maps first-use numbers to final ones; without a seed both are the same.
	std::vector<int> renumber(points.size());
	for (std::size_t i = 0; i < renumber.size(); ++i)
		renumber[i] = static_cast<int>(i);
	// A xorshift generator drives a Fisher-Yates shuffle from the last entry down. Spelling it out
	// makes a seed give the same numbering with each standard library, which std::shuffle does not
	// promise. Only numbers change, not the shape of the mine.
	if (seed) {
		uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
		for (std::size_t i = renumber.size(); i > 1; --i) {
			state ^= state << 13;
			state ^= state >> 7;
			state ^= state << 17;
			std::swap(renumber[i - 1], renumber[static_cast<std::size_t>(state % i)]);
		}
	}
	// A move may be stated before the cells it concerns, so whether its point is the corner of a
	// cell can be judged only now.
	for (const auto &[p, offset] : moves_)
		if (!numbers.count(p))
			throw std::invalid_argument("no vertex at grid point " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
			                            std::to_string(p.z));
	// A flat list of x, y, z: vertex n starts at index 3 * n.
	out.vertices.assign(points.size() * 3, 0);
	const int64_t unit = static_cast<int64_t>(size) * F1;
	for (std::size_t i = 0; i < points.size(); ++i) {
		const grid_cell p = points[i];
		std::array<int32_t, 3> off{};
		if (auto m = moves_.find(p); m != moves_.end())
			off = m->second;
		// Computed in 64 bits so that the range test below sees the true value. With size 20 grid
		// point 1638 (32760 units) still fits and 1639 (32780) does not.
		const int64_t v[3] = {p.x * unit + off[0], p.y * unit + off[1], p.z * unit + off[2]};
		for (int a = 0; a < 3; ++a) {
			if (v[a] < INT32_MIN || v[a] > INT32_MAX)
				throw std::invalid_argument("a vertex lies beyond the range of fix");
			out.vertices[static_cast<std::size_t>(renumber[i]) * 3 + static_cast<std::size_t>(a)] = static_cast<int32_t>(v[a]);
		}
	}
	// The segments held first-use numbers until now. They pass through the same map that placed
	// the coordinates, so each corner still means the same point.
	for (level_segment &s : out.segments)
		for (int &v : s.verts)
			v = renumber[static_cast<std::size_t>(v)];
	// Exits (-2) are kept; every other child is set from the grid, to the neighbour's number or
	// -1. Values put there by hand, other than -2, are therefore overwritten.
	for (std::size_t s = 0; s < out.segments.size(); ++s)
		for (int k = 0; k < 6; ++k)
			if (out.segments[s].children[k] != -2)
				out.segments[s].children[k] = neighbour(static_cast<int>(s), k);

	// Stations and robot makers are numbered in segment order, as the reader activates them.
	int station = 0;
	// The list is rebuilt from matcens_, so the records in it come from add_matcen or the defaults
	// below.
	out.game.matcens.clear();
	for (std::size_t s = 0; s < out.segments.size(); ++s) {
		level_segment &seg = out.segments[s];
		// Specials 1 to 4 take a station number; the goals, 5 and 6, do not. With specials 1, 0, 4
		// in three segments, the first is station 0 and the last is station 1 and robot maker 0.
		if (seg.special < 1 || seg.special > 4)
			continue;
		seg.value = station;
		if (seg.special == 4) {
			seg.matcen = static_cast<int>(out.game.matcens.size());
			// A segment may be a robot maker through its special alone, with no record. It then
			// gets robot_flags 1, the bit of robot type 0.
			auto m = matcens_.find(static_cast<int>(s));
			level_record r;
			if (m != matcens_.end())
				r = m->second;
			else
				r.set("robot_flags", 1);
			// The defaults fill only what the record leaves out, whereas the segment and station
			// numbers below replace whatever it holds.
			if (!r.values.count("hit_points"))
				r.set("hit_points", 500 * F1);
			if (!r.values.count("interval"))
				r.set("interval", 5 * F1);
			r.set("segnum", static_cast<int64_t>(s)).set("fuelcen_num", station);
			out.game.matcens.push_back(r);
		}
		// Advanced last, so that a maker's segment value and its fuelcen_num are the same number.
		++station;
	}
	return out;
}

// Adds one line per cell to the manifest, with its neighbours in side order (-x, +y, +x, -y, +z,
// -z). An exit shows as -1 there, because the grid has no cell behind it.
level_result grid_level::write(const level_options &options) const
{
	const level_data built = build();
	level_result r = write_level(built, options);
	std::string cells = "grid size " + std::to_string(size) + " seed " + std::to_string(seed) + "\n";
	for (std::size_t s = 0; s < order_.size(); ++s) {
		cells += "cell " + std::to_string(s) + " " + std::to_string(order_[s].x) + " " + std::to_string(order_[s].y) + " " +
		         std::to_string(order_[s].z) + " neighbours";
		for (int k = 0; k < 6; ++k)
			cells += " " + std::to_string(neighbour(static_cast<int>(s), k));
		cells += "\n";
	}
	r.manifest_head += cells;
	return r;
}

// Starting values for an object of the type; a type outside the switch keeps 0 for control,
// movement and render. Callers may overwrite any of them afterwards, as the object word does.
level_record grid_object(int type)
{
	level_record o;
	int control = 0, movement = 0, render = 0;
	switch (type) {
	case 2:  // robot
		control = 1, movement = 1, render = 1;
		break;
	case 3:  // hostage
		control = 13, render = 4;
		break;
	case 4:  // player
		control = 4, movement = 1, render = 1;
		break;
	case 5:  // weapon
		control = 9, movement = 1, render = 3;
		break;
	case 7:  // powerup
		control = 13, render = 5;
		break;
	case 9:  // reactor
		control = 16, render = 1;
		break;
	default:
		break;
	}
	o.set("type", type).set("control_type", control).set("movement_type", movement).set("render_type", render);
	// The identity matrix: the object is not turned.
	o.set("orient", {F1, 0, 0, 0, F1, 0, 0, 0, F1});
	o.set("size", 5 * F1).set("shields", 100 * F1);
	// Mass and drag are set just for movement type 1. F1 / 30 is 2184 in whole numbers.
	if (movement == 1)
		o.set("mass", 4 * F1).set("drag", F1 / 30);
	return o;
}

level_record grid_wall(int type)
{
	level_record w;
	w.set("type", type);
	// Only a blastable wall (type 1) is given strength, 100 units.
	if (type == 1)
		w.set("hps", 100 * F1);
	return w;
}

// From version 31 on the type is a number of its own; before that one flag bit stands for it, so
// type 3 becomes flags 0x8. Types 1, 8, 12 and 13 have no such bit and throw for older versions.
level_record grid_trigger(int type, int version)
{
	level_record t;
	if (version >= 31) {
		t.set("type", type);
		return t;
	}
	// Older layouts say the type by their flags.
	static const std::map<int, int> old_flags = {{0, 0x1},   {2, 0x40},   {3, 0x8},    {4, 0x100},  {5, 0x80},
	                                             {6, 0x200}, {7, 0x400},  {9, 0x800},  {10, 0x1000}, {11, 0x2000}};
	auto f = old_flags.find(type);
	if (f == old_flags.end())
		throw std::invalid_argument("trigger type " + std::to_string(type) + " has no form before game-data version 31");
	t.set("flags", f->second);
	return t;
}

// Reads a fixed-point value in one of two forms. "1.5" is in units and gives 98304; "#12" is raw
// and gives 12.
int32_t grid_units(const std::string &text)
{
	if (text.empty())
		throw std::invalid_argument("empty number");
	char *end = nullptr;
	if (text[0] == '#') {
		// Base 0 allows hex. The upper limit is that of an unsigned number so that all 32 bits can
		// be written: "#0xFFFFFFFF" is accepted and stored as -1.
		const long long v = std::strtoll(text.c_str() + 1, &end, 0);
		if (*end || end == text.c_str() + 1 || v < INT32_MIN || v > UINT32_MAX)
			throw std::invalid_argument("not a raw value: " + text);
		return static_cast<int32_t>(v);
	}
	const double d = std::strtod(text.c_str(), &end);
	if (*end || end == text.c_str() || !std::isfinite(d) || std::fabs(d) >= 32768)
		throw std::invalid_argument("not a number of units: " + text);
	// Rounds to the nearest step instead of cutting off: 0.1 is 6553.6 steps and becomes 6554.
	return static_cast<int32_t>(std::lround(d * F1));
}

namespace {

// Base 0 reads "0x10" as 16 and "010" as 8. Text without digits is caught by *end, which then
// still points at its first character; empty text has no such character and needs its own test.
int to_int(const std::string &text)
{
	char *end = nullptr;
	const long long v = std::strtoll(text.c_str(), &end, 0);
	if (text.empty() || *end || v < INT32_MIN || v > INT32_MAX)
		throw std::invalid_argument("not a whole number: " + text);
	return static_cast<int>(v);
}

// Arguments taken one by one.
struct args_reader {
	// A reference: the statement's words must outlive the reader. Strings returned by next refer
	// to those words too, not to the reader.
	const std::vector<std::string> &a;
	std::size_t i = 0;
	bool done() const { return i >= a.size(); }
	const std::string &next(const char *what)
	{
		if (done())
			throw std::invalid_argument(std::string("missing ") + what);
		return a[i++];
	}
	// Moves on only when the word matches, so callers can try one optional word after another at
	// the same place.
	bool take(const char *word)
	{
		if (!done() && a[i] == word) {
			++i;
			return true;
		}
		return false;
	}
};

// "5" gives 5 to 5 and "-2..3" gives -2 to 3, both ends included. The result has at least one
// number, so a box made of ranges is not empty.
std::pair<int, int> range(const std::string &t)
{
	const std::size_t dots = t.find("..");
	if (dots == std::string::npos) {
		const int v = to_int(t);
		return {v, v};
	}
	const int a = to_int(t.substr(0, dots)), b = to_int(t.substr(dots + 2));
	if (b < a || b - a > 10000)
		throw std::invalid_argument("not a range: " + t);
	return {a, b};
}

std::vector<grid_cell> box(args_reader &r)
{
	// Each range is a declaration of its own and so read in order; as arguments of one call their
	// order would be open.
	const auto x = range(r.next("x")), y = range(r.next("y")), z = range(r.next("z"));
	std::vector<grid_cell> cells;
	// x runs fastest, then y, then z. This order decides segment numbers: "cells 0..1 0..1 0" adds
	// 0 0 0, 1 0 0, 0 1 0, 1 1 0.
	for (int k = z.first; k <= z.second; ++k)
		for (int j = y.first; j <= y.second; ++j)
			for (int i = x.first; i <= x.second; ++i)
				cells.push_back({i, j, k});
	return cells;
}

// Every point of the box must hold a cell; one gap refuses the statement. The words call this
// before changing anything.
std::vector<int> segments(grid_level &g, args_reader &r)
{
	std::vector<int> out;
	for (grid_cell c : box(r)) {
		const int s = g.segment_at(c);
		if (s < 0)
			throw std::invalid_argument("no cell " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
		out.push_back(s);
	}
	return out;
}

// Falls back to a number, so values without a name can be given too, such as wall type 6. The
// catch replaces the number error with one that tells which kind of name was expected.
int named(const std::map<std::string, int> &names, const std::string &t, const char *what)
{
	if (auto it = names.find(t); it != names.end())
		return it->second;
	try {
		return to_int(t);
	} catch (const std::invalid_argument &) {
		throw std::invalid_argument(std::string("no ") + what + " " + t);
	}
}

const std::map<std::string, int> object_types = {
	{"fireball", 1}, {"robot", 2},   {"hostage", 3}, {"player", 4},  {"weapon", 5},     {"camera", 6},
	{"powerup", 7},  {"debris", 8},  {"reactor", 9}, {"flare", 10},  {"clutter", 11},   {"ghost", 12},
	{"light", 13},   {"coop", 14},   {"marker", 15}, {"spectator", 16}};
const std::map<std::string, int> wall_types = {{"normal", 0}, {"blastable", 1}, {"door", 2},   {"illusion", 3},
                                               {"open", 4},   {"closed", 5},    {"cloaked", 7}};
// Each name is a single bit.
const std::map<std::string, int> key_names = {{"none", 1}, {"blue", 2}, {"red", 4}, {"gold", 8}};
const std::map<std::string, int> specials = {{"none", 0},    {"energy", 1}, {"repair", 2}, {"reactor", 3},
                                             {"matcen", 4},  {"blue_goal", 5}, {"red_goal", 6}};
const std::map<std::string, int> trigger_types = {
	{"open_door", 0},    {"close_door", 1}, {"matcen", 2},     {"exit", 3},       {"secret_exit", 4},
	{"illusion_off", 5}, {"illusion_on", 6}, {"unlock_doors", 7}, {"lock_doors", 8}, {"open_wall", 9},
	{"close_wall", 10},  {"illusory_wall", 11}, {"light_off", 12}, {"light_on", 13}};

// "NAME VALUE" or "NAME[K] VALUE" pairs to the end of the statement; fix fields take units.
void fields(args_reader &r, level_record &rec, const std::function<level_layout()> &layout)
{
	// The layout is asked for again at each pair, because a field just set can change which fields
	// the record has.
	while (!r.done()) {
		std::string name = r.next("field");
		const std::string &value = r.next("value");
		int k = 0;
		// For "seg[2]" the bracket is at 3 and the size is 6, so one character from position 4 is
		// the index and "seg" remains.
		if (const std::size_t b = name.find('['); b != std::string::npos && name.back() == ']') {
			k = to_int(name.substr(b + 1, name.size() - b - 2));
			name = name.substr(0, b);
		}
		bool found = false;
		for (const level_field &f : layout())
			if (f.name == name) {
				if (k < 0 || k >= f.count)
					throw std::invalid_argument("no element " + std::to_string(k) + " of " + name);
				// Fixed-point fields take units, so "2" becomes 131072; others take whole numbers.
				// A leading "#" means a raw value in both, which also lets a whole-number field
				// take values above INT32_MAX.
				rec.set(name, f.kind == level_kind::fix ? grid_units(value) : value[0] == '#' ? grid_units(value) : to_int(value), k);
				found = true;
				break;
			}
		if (!found)
			throw std::invalid_argument("no field " + name);
	}
}

// single is no field of the wall; it tells walls whether to make the facing wall as well.
struct wall_words {
	level_record wall;
	bool single = false;
};

wall_words wall_options(args_reader &r, int type)
{
	wall_words w{grid_wall(type)};
	// The option words may come in any order but must precede the field pairs: the first word that
	// is none of them ends the loop. Flags are joined by "or", so "locked auto" gives 0x18.
	while (!r.done()) {
		if (r.take("clip"))
			w.wall.set("clip_num", to_int(r.next("clip")));
		else if (r.take("keys"))
			w.wall.set("keys", named(key_names, r.next("keys"), "key"));
		else if (r.take("locked"))
			w.wall.set("flags", w.wall.get(wall_record_layout(), "flags") | 8);
		else if (r.take("auto"))
			w.wall.set("flags", w.wall.get(wall_record_layout(), "flags") | 0x10);
		else if (r.take("single"))
			w.single = true;
		else if (r.take("buddyproof"))  // the guide-bot may not plan through it
			w.wall.set("flags", w.wall.get(wall_record_layout(), "flags") | 0x80);
		else
			break;
	}
	fields(r, w.wall, wall_record_layout);
	return w;
}

// A type of -1 means that the statement names it after the direction. All words are read before
// the first wall is made, so a misspelt option adds none.
void walls(grid_level &g, args_reader &r, int type_or_minus)
{
	const std::vector<int> segs = segments(g, r);
	const int side = grid_side(r.next("direction"));
	const int type = type_or_minus >= 0 ? type_or_minus : named(wall_types, r.next("wall type"), "wall type");
	const wall_words w = wall_options(r, type);
	for (int s : segs)
		if (w.single)
			g.add_wall(s, side, w.wall);
		else
			g.add_wall_pair(s, side, w.wall);
}

// Each entry is a name, its help text and the function that applies it. The functions keep nothing
// between calls; what one statement leaves for the next is in the grid_level.
std::vector<grid_word> make_words()
{
	using A = const std::vector<std::string> &;
	auto reader = [](A a) { return args_reader{a}; };
	std::vector<grid_word> w;
	w.push_back({"size", "size N: the cell edge in units (before any cell)", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             // Objects take their position from the size at the moment they are added, so
		             // a change after that would leave them away from their cells' centres.
		             if (!g.level.segments.empty())
			             throw std::invalid_argument("size must come before the cells");
		             const int n = to_int(r.next("size"));
		             if (n <= 0 || n > 1000)
			             throw std::invalid_argument("cell size " + std::to_string(n) + " is not 1 to 1000");
		             g.size = n;
	             }});
	w.push_back({"seed", "seed N: shuffle the vertex numbers by N (0 keeps their order)",
	             [=](grid_level &g, A a) { g.seed = static_cast<uint32_t>(to_int(reader(a).next("seed"))); }});
	w.push_back({"version", "version N: the level version, 1 to 8",
	             [=](grid_level &g, A a) { g.level.header.version = to_int(reader(a).next("version")); }});
	// Must come before the trigger, matcen and object statements, which choose their record
	// layouts by this version as they run.
	w.push_back({"gamedata", "gamedata N: the game-data version, 22 to 31",
	             [=](grid_level &g, A a) { g.level.game.version = to_int(reader(a).next("version")); }});
	w.push_back({"form", "form current|old: the mine's form (old: levels named .skl)", [=](grid_level &g, A a) {
		             // The reader is gone after this line, but the reference stays good: it points
		             // into the statement's words.
		             const std::string &f = reader(a).next("form");
		             if (f != "current" && f != "old")
			             throw std::invalid_argument("no form " + f);
		             g.level.form = f == "old" ? mine_form::old : mine_form::current;
	             }});
	w.push_back({"palette", "palette NAME: the level's palette file",
	             [=](grid_level &g, A a) { g.level.header.palette = reader(a).next("palette"); }});
	w.push_back({"name", "name WORDS...: the level's name", [=](grid_level &g, A a) {
		             std::string n;
		             // The line was split at blanks, so runs of them come back as a single space.
		             for (const std::string &t : a)
			             n += (n.empty() ? "" : " ") + t;
		             g.level.game.level_name = n;
	             }});
	w.push_back({"reactor", "reactor TIME [STRENGTH]: the countdown base in seconds and the reactor's strength",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             g.level.header.reactor_time = to_int(r.next("time"));
		             if (!r.done())
			             g.level.header.reactor_strength = to_int(r.next("strength"));
	             }});
	w.push_back({"pof", "pof NAME...: model-file names", [=](grid_level &g, A a) {
		             for (const std::string &t : a)
			             g.level.game.pof_names.push_back(t);
	             }});
	// Boxes must not overlap, as a second cell at a point throws. The order of these statements
	// sets the segment numbers.
	w.push_back({"cells", "cells X Y Z: a cell at each point of the box (coordinates N or A..B)", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             for (grid_cell c : box(r))
			             g.add_cell(c);
	             }});
	w.push_back({"texture", "texture X Y Z DIR|all BASE [OVERLAY]: the textures of sides", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const std::string dir = r.next("direction");
		             // The base is read before done() is asked, since the declarations run in
		             // order. Leaving the overlay out sets it to 0, which also removes one set
		             // earlier.
		             const int base = to_int(r.next("texture")), overlay = r.done() ? 0 : to_int(r.next("overlay"));
		             for (int s : segs)
			             for (int k = 0; k < 6; ++k)
				             if (dir == "all" || grid_side(dir) == k) {
					             g.side(s, k).base = base;
					             g.side(s, k).overlay = overlay;
				             }
	             }});
	w.push_back({"light", "light X Y Z VALUE: the static light and every corner's light, in units",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int32_t l = grid_units(r.next("light"));
		             for (int s : segs) {
			             // Overwrites the light where the lamp word adds to it, so a light
			             // statement belongs before the lamps of the same cells.
			             g.segment(s).static_light = l;
			             for (level_side &side : g.segment(s).sides)
				             for (level_uvl &c : side.uvls)
					             c.l = l;
		             }
	             }});
	w.push_back({"exit", "exit X Y Z DIR: the side leads outside the mine", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int side = grid_side(r.next("direction"));
		             for (int s : segs)
			             g.set_exit(s, side);
	             }});
	w.push_back({"wall", "wall X Y Z DIR TYPE [clip N] [keys K] [locked] [auto] [single] [buddyproof] [FIELD VALUE]...: walls on the "
	                     "side and the side facing it (single: this side only)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             walls(g, r, -1);
	             }});
	w.push_back({"door", "door X Y Z DIR [clip N] [keys K] [locked] [auto] [single] [buddyproof] [FIELD VALUE]...: a door (wall type 2)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             walls(g, r, 2);
	             }});
	w.push_back({"linked", "linked X Y Z DIR X Y Z DIR: the walls of two sides (and of the sides facing them) are the two "
	                       "parts of one door",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             // Reads one part of the door and returns the walls on its two faces. The
		             // front wall must exist already; the back is -1 when there is no cell behind
		             // or no wall on it.
		             auto one = [&]() {
			             const std::vector<int> segs = segments(g, r);
			             if (segs.size() != 1)
				             throw std::invalid_argument("a linked door part is one side");
			             const int side = grid_side(r.next("direction"));
			             const int front = g.side(segs[0], side).wall;
			             if (front == -1)
				             throw std::invalid_argument("no wall to link on segment " + std::to_string(segs[0]));
			             const int other = g.neighbour(segs[0], side);
			             const int back = other == -1 ? -1 : g.side(other, grid_opposite_side(side)).wall;
			             return std::pair{front, back};
		             };
		             // The two calls take their words from the same reader, so their order is that
		             // of the statement.
		             const auto [a_front, a_back] = one();
		             const auto [b_front, b_back] = one();
		             auto link = [&](int from, int to) {
			             if (from != -1)
				             g.level.game.walls[static_cast<std::size_t>(from)].set("linked_wall", to);
		             };
		             link(a_front, b_front);
		             link(b_front, a_front);
		             // Backs are linked with each other only when both exist, so a one-sided part
		             // does not leave the other with half a link.
		             if (a_back != -1 && b_back != -1) {
			             link(a_back, b_back);
			             link(b_back, a_back);
		             }
	             }});
	w.push_back({"trigger", "trigger X Y Z DIR TYPE [oneshot] [link X Y Z DIR]... [FIELD VALUE]...: a trigger on the "
	                        "side's wall (an open wall when it has none)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int side = grid_side(r.next("direction"));
		             const int version = g.level.game.version;
		             level_record t = grid_trigger(named(trigger_types, r.next("trigger type"), "trigger type"), version);
		             // Fixed by the version alone, so one copy serves all the fields of the
		             // statement.
		             const level_layout layout = trigger_record_layout(version);
		             int links = 0;
		             while (!r.done()) {
			             if (r.take("oneshot"))
				             t.set("flags", t.get(layout, "flags") | (version >= 31 ? 2 : 0x20));
			             else if (r.take("link")) {
				             // A link may name a box, and each of its cells takes one of the ten
				             // places: "link 0..2 0 0 +x" uses three. The seg and side arrays are
				             // filled at the same index and belong together.
				             const std::vector<int> to = segments(g, r);
				             const int to_side = grid_side(r.next("direction"));
				             for (int s : to) {
					             if (links == 10)
						             throw std::invalid_argument("a trigger has at most 10 links");
					             t.set("seg", s, links).set("side", to_side, links);
					             ++links;
				             }
			             } else
				             break;
		             }
		             // Set before the fields, so a statement can still give num_links a value of
		             // its own.
		             t.set("num_links", links);
		             fields(r, t, [=] { return layout; });
		             // Each cell gets its own copy of the trigger, all with the same links.
		             for (int s : segs)
			             g.add_trigger(s, side, t);
	             }});
	w.push_back({"reactor_link", "reactor_link X Y Z DIR: a side the reactor's death opens", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int side = grid_side(r.next("direction"));
		             level_record &rt = g.level.game.reactor_triggers;
		             const level_layout l = reactor_triggers_layout();
		             for (int s : segs) {
			             // The count is read back from the record each time, so several statements
			             // add up and the limit of 10 holds across them.
			             const int n = static_cast<int>(rt.get(l, "num_links"));
			             if (n == 10)
				             throw std::invalid_argument("the reactor opens at most 10 sides");
			             rt.set("seg", s, n).set("side", side, n).set("num_links", n + 1);
		             }
	             }});
	w.push_back({"special", "special X Y Z NAME|N: the segments' special (energy, repair, reactor, matcen, blue_goal, "
	                        "red_goal)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int sp = named(specials, r.next("special"), "special");
		             for (int s : segs)
			             g.segment(s).special = sp;
	             }});
	w.push_back({"matcen", "matcen X Y Z [robots A,B,...] [FIELD VALUE]...: a robot maker", [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             level_record m;
		             // The version chooses which fields the rest of the statement may name.
		             const level_layout layout = matcen_record_layout(g.level.game.version);
		             if (r.take("robots")) {
			             std::stringstream list(r.next("robot types"));
			             std::string t;
			             uint32_t flags[2] = {0, 0};
			             while (std::getline(list, t, ',')) {
				             const int type = to_int(t);
				             if (type < 0 || type > 63)
					             throw std::invalid_argument("robot type " + t + " is not 0 to 63");
				             // One bit per type, 32 to a word: "robots 1,33" gives 2 in both
				             // words. The second word is set only when a type above 31 is listed.
				             flags[type / 32] |= 1u << (type % 32);
			             }
			             m.set("robot_flags", flags[0], 0);
			             if (flags[1])
				             m.set("robot_flags", flags[1], 1);
		             }
		             fields(r, m, [=] { return layout; });
		             for (int s : segs)
			             g.add_matcen(s, m);
	             }});
	w.push_back({"object", "object X Y Z TYPE [FIELD VALUE]...: an object at the cell's centre (types by name or number)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             level_record o = grid_object(named(object_types, r.next("object type"), "object type"));
		             // The pass below looks ahead without moving the reader and in steps of two,
		             // so that a value is not taken for a name. fields then reads the same pairs
		             // again from here.
		             const std::size_t first = r.i;
		             // The part types first: they choose the fields the rest may name.
		             for (std::size_t i = first; i + 1 < a.size(); i += 2)
			             if (a[i] == "control_type" || a[i] == "movement_type" || a[i] == "render_type" || a[i] == "id")
				             o.set(a[i], to_int(a[i + 1]));
		             const int version = g.level.game.version;
		             // The layout is built from the object as it stands, held by reference, so it
		             // follows each field that is set.
		             fields(r, o, [&] { return object_record_layout(o, version); });
		             for (int s : segs)
			             g.add_object(s, o);
	             }});
	w.push_back({"move", "move X Y Z DX DY DZ: move the vertex at grid point X Y Z by the offset in units",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             // Values in braces are evaluated from left to right, so the words are read as
		             // x, y, z; the same holds for the offset.
		             const grid_cell p{to_int(r.next("x")), to_int(r.next("y")), to_int(r.next("z"))};
		             const std::array<int32_t, 3> d{grid_units(r.next("dx")), grid_units(r.next("dy")), grid_units(r.next("dz"))};
		             // This offset replaces one left by an earlier slope. A move before the slope
		             // is kept and added to.
		             g.move_vertex(p, d);
	             }});
	w.push_back({"slope", "slope x|z FROM TO RISE: the cells present rise along the axis: grid points from FROM to TO by "
	                      "RISE units in proportion, those beyond TO by all of it (planar sloped sides)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::string axis = r.next("axis");
		             if (axis != "x" && axis != "z")
			             throw std::invalid_argument("slope axis must be x or z");
		             const int from = to_int(r.next("from")), to = to_int(r.next("to"));
		             const int32_t rise = grid_units(r.next("rise"));
		             if (to <= from)
			             throw std::invalid_argument("slope needs TO above FROM");
		             // Covers the corners of cells added so far; cells that come later stay level
		             // except where they share a corner.
		             for (const grid_cell &p : g.grid_points()) {
			             const int c = axis == "x" ? p.x : p.z;
			             if (c <= from)
				             continue;
			             // Starts from the present offset, so slopes along x and z can be
			             // combined.
			             std::array<int32_t, 3> off = g.vertex_offset(p);
			             // With FROM 0, TO 4 and a rise of 8 units, point 1 goes up 2 units, point
			             // 3 goes up 6, and point 6 counts as 4 and goes up 8. Multiplying first,
			             // in 64 bits, keeps the fraction and cannot overflow.
			             off[1] += static_cast<int32_t>(static_cast<int64_t>(rise) * (std::min(c, to) - from) / (to - from));
			             g.move_vertex(p, off);
		             }
	             }});
	w.push_back({"lamp", "lamp X Y Z DIR VALUE [texture T]: a light-giving side (overlay texture T, 180 unless given) that "
	                     "can be switched: its delta lights give VALUE units to every corner of its own cell's drawn sides "
	                     "(not joined to another cell, or walled before the lamp) and VALUE / 2 to those of the cells "
	                     "joined to it, in steps of 1/32 (at most 255), and those "
	                     "corners' light is raised by as much (to at most full light, 0xFFFF raw), the lamp being on as built",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int side = grid_side(r.next("direction"));
		             const int32_t value = grid_units(r.next("value"));
		             int texture = 180;
		             if (r.take("texture"))
			             texture = to_int(r.next("texture"));
		             // This word takes no field pairs, so anything left over is an error.
		             if (!r.done())
			             throw std::invalid_argument("lamp takes texture T after its value, not " + r.next("word"));
		             if (value < 0)
			             throw std::invalid_argument("a lamp's value is not negative");
		             // A step is 2048 raw, 1/32 of a unit, and 1024 rounds to the nearest. VALUE 1
		             // gives 32 steps and 0.5 gives 16; 8 units would be 256 and is held at 255.
		             const int full = std::min(255, static_cast<int>((static_cast<int64_t>(value) + 1024) / 2048));
		             for (int s : segs) {
			             g.side(s, side).overlay = texture;
			             // A lamp's delta lights must lie in one unbroken run, as its index record
			             // gives only the start and the count.
			             const int first = static_cast<int>(g.level.game.delta_lights.size());
			             // Only drawn sides keep corner light: none joined to another cell without a wall.
			             auto light_cell = [&](int seg, int steps) {
				             for (int k = 0; k < 6; ++k) {
					             if (g.neighbour(seg, k) >= 0 && g.side(seg, k).wall == -1)
						             continue;
					             level_record d;
					             d.set("segnum", seg).set("sidenum", k).set("vert_light", {steps, steps, steps, steps});
					             g.level.game.delta_lights.push_back(d);
					             // Corners of a new cell start at 0x10000, already above this
					             // limit, so a lamp brightens only cells that an earlier light
					             // statement made darker.
					             for (level_uvl &c : g.side(seg, k).uvls)
						             c.l = std::min<int32_t>(c.l + steps * 2048, 0xFFFF);
				             }
			             };
			             light_cell(s, full);
			             // Joined cells count even when a wall stands between. Half is taken in
			             // whole steps: 5 becomes 2.
			             for (int k = 0; k < 6; ++k)
				             if (const int n = g.neighbour(s, k); n >= 0)
					             light_cell(n, full / 2);
			             level_record di;
			             di.set("segnum", s).set("sidenum", side);
			             // A lamp in a cell with no neighbours has six drawn sides, so count 6; a
			             // second such lamp then starts at index 6.
			             di.set("count", static_cast<int>(g.level.game.delta_lights.size()) - first).set("index", first);
			             g.level.game.dl_indices.push_back(di);
		             }
	             }});
	w.push_back({"flicker", "flicker X Y Z DIR MASK [TIMER DELAY]: a flickering light on the side (level version 7)",
	             [=](grid_level &g, A a) {
		             args_reader r = reader(a);
		             const std::vector<int> segs = segments(g, r);
		             const int side = grid_side(r.next("direction"));
		             // Read directly because to_int refuses values above INT32_MAX, such as
		             // 0xAAAAAAAA.
		             const long long mask = std::strtoll(r.next("mask").c_str(), nullptr, 0);
		             const int32_t timer = r.done() ? 0 : grid_units(r.next("timer"));
		             // Without times the light starts at timer 0 with a delay of a quarter, 16384
		             // raw.
		             const int32_t delay = r.done() ? F1 / 4 : grid_units(r.next("delay"));
		             for (int s : segs) {
			             level_record f;
			             f.set("segnum", s).set("sidenum", side).set("mask", mask).set("timer", timer).set("delay", delay);
			             g.level.header.flickering_lights.push_back(f);
		             }
	             }});
	return w;
}

} // namespace

// Built on the first call and kept until the program ends, so references to it stay good.
const std::vector<grid_word> &grid_words()
{
	static const std::vector<grid_word> words = make_words();
	return words;
}

grid_level parse_grid(const std::string &description)
{
	grid_level g;
	std::istringstream in(description);
	std::string line;
	int number = 0;
	while (std::getline(in, line)) {
		++number;
		if (const std::size_t hash = line.find('#'); hash != std::string::npos) {
			// "#" begins a comment, except where it begins a raw value ("#12", "#-3", "#0x10").
			std::size_t at = hash;
			// Walks from one "#" to the next until it finds one that begins a comment. In "light 0
			// 0 0 #12 # dim" the first is followed by a digit and stays, the second is cut. A "#"
			// inside a word is passed over.
			while (at != std::string::npos) {
				const bool token_start = at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1]));
				// A "#" at the very end counts as followed by a blank, so it begins a comment.
				const char next = at + 1 < line.size() ? line[at + 1] : ' ';
				if (token_start && !std::isdigit(static_cast<unsigned char>(next)) && next != '-')
					break;
				at = line.find('#', at + 1);
			}
			if (at != std::string::npos)
				line.resize(at);
		}
		std::istringstream tokens(line);
		std::vector<std::string> t;
		for (std::string s; tokens >> s;)
			t.push_back(s);
		// Blank and comment lines do nothing but were counted above, so the numbers in errors
		// match the text.
		if (t.empty())
			continue;
		try {
			const std::vector<grid_word> &words = grid_words();
			auto w = std::find_if(words.begin(), words.end(), [&](const grid_word &x) { return x.name == t[0]; });
			if (w == words.end())
				throw std::invalid_argument("no word " + t[0]);
			w->apply(g, std::vector<std::string>(t.begin() + 1, t.end()));
		} catch (const std::exception &e) {
			throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
		}
	}
	return g;
}

} // namespace qtools
