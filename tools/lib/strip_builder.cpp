/*
 * Lays the strip out as cells of a grid_level and lets that class write it. strip_level checks the
 * length, adds and textures the cells, then checks and places the objects. write_strip runs it
 * first, so bad options throw before the level is written, and then appends the lane-to-segment
 * lines to the manifest head.
 */
#include "strip_builder.h"

#include <stdexcept>

namespace qtools {

grid_level strip_level(const strip_options &o)
{
	if (o.length < 1)
		throw std::invalid_argument("a strip needs at least one cell");
	grid_level g(o.cell_size);
	for (int x = 0; x < o.length; ++x) {
		// Play has to be added before camera at each x: strip_segment counts on that order, giving
		// cell 3 the segments 6 and 7.
		for (strip_lane lane : {strip_lane::play, strip_lane::camera}) {
			const int s = g.add_cell({x, 0, lane == strip_lane::play ? 0 : -1});
			const strip_textures &t = lane == strip_lane::play ? o.play : o.camera;
			for (int k = 0; k < 6; ++k) {
				g.side(s, k).base = t.base[static_cast<std::size_t>(k)];
				g.side(s, k).overlay = t.overlay[static_cast<std::size_t>(k)];
			}
		}
	}
	for (const strip_object &obj : o.objects) {
		if (obj.x < 0 || obj.x >= o.length)
			throw std::invalid_argument("strip object at cell " + std::to_string(obj.x) + " of " +
			                            std::to_string(o.length));
		g.add_object(strip_segment(obj.lane, obj.x), obj.record);
	}
	return g;
}

level_result write_strip(const strip_options &o, const level_options &level)
{
	level_result r = strip_level(o).write(level);
	std::string s = "strip length " + std::to_string(o.length) + " size " + std::to_string(o.cell_size) + "\n";
	for (int x = 0; x < o.length; ++x)
		s += "strip " + std::to_string(x) + " play " + std::to_string(strip_segment(strip_lane::play, x)) + " camera " +
		     std::to_string(strip_segment(strip_lane::camera, x)) + "\n";
	r.manifest_head += s;
	return r;
}

} // namespace qtools
