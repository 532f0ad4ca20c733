/*
 * Reads a mine from an open level file into Vertices, Segments and Segment2s.
 * load_mine_data_compiled picks the layout from the file name and version, then reads strictly in
 * file order, each helper going on where the last one stopped. A bad texture number is replaced by
 * 0, while a bad count, vertex or child empties the mine and returns -1. Counts are set once the
 * segments are read, and stations and objects are set up last.
 */
#include "world/mine.h"

#include <strings.h>

#include <cstring>

#include "data/gamedata.h"
#include "data/q1_bitmaps.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/wall.h"

namespace {

bool is_old_form(const char *filename)
{
	// The extension runs from the first dot, so a name like "a.b.skl" is not the old form. Letter
	// case does not matter.
	const char *dot = std::strchr(filename, '.');
	return dot && strcasecmp(dot, ".skl") == 0;
}

// A refused mine may have half overwritten the last one, so nothing is kept; a highest index of -1
// makes loops over segments end at once.
void clear_mine()
{
	Num_vertices = 0;
	Highest_vertex_index = -1;
	Num_segments = 0;
	Highest_segment_index = -1;
}

// A texture number the game data does not hold becomes texture 0.
void check_textures(int segnum, int sidenum)
{
	side &s = Segments[segnum].sides[sidenum];
	// Texture 0 passes even when no textures are loaded, as it is the replacement itself.
	if (s.tmap_num != 0 && (s.tmap_num < 0 || s.tmap_num >= NumTextures)) {
		con_printf(CON_URGENT, "%s: segment %d side %d: texture %d is beyond the %d textures; texture 0 is used\n",
		           Gamesave_current_filename, segnum, sidenum, s.tmap_num, NumTextures);
		s.tmap_num = 0;
	}
	const int overlay = s.tmap_num2 & 0x3fff;
	if (overlay != 0 && overlay >= NumTextures) {
		con_printf(CON_URGENT, "%s: segment %d side %d: overlay texture %d is beyond the %d textures; texture 0 is used\n",
		           Gamesave_current_filename, segnum, sidenum, overlay, NumTextures);
		s.tmap_num2 = 0;
	}
}

void read_textures(side &s, PHYSFS_File *fp)
{
	if (New_file_format_load) {
		// The top bit tells whether an overlay follows: 0x8005 is texture 5 with another number to
		// read, 5 is texture 5 alone.
		const auto word = static_cast<uint16_t>(PHYSFSX_readShort(fp));
		s.tmap_num = static_cast<int16_t>(word & 0x7fff);
		s.tmap_num2 = word & 0x8000 ? PHYSFSX_readShort(fp) : 0;
	} else {
		s.tmap_num = PHYSFSX_readShort(fp);
		s.tmap_num2 = PHYSFSX_readShort(fp);
	}
	for (uvl &c : s.uvls) {
		// Widens 16-bit values to fixed point: a stored 2048 becomes 65536, which is 1.0. Light is
		// read as unsigned and reaches just under 2.
		c.u = static_cast<fix>(PHYSFSX_readShort(fp)) * 32;
		c.v = static_cast<fix>(PHYSFSX_readShort(fp)) * 32;
		c.l = static_cast<fix>(static_cast<uint16_t>(PHYSFSX_readShort(fp))) * 2;
	}
}

} // namespace

// A side whose bit is clear has no number in the file, so nothing is read for it.
void read_children(int segnum, uint8_t bit_mask, PHYSFS_File *fp)
{
	for (int bit = 0; bit < MAX_SIDES_PER_SEGMENT; ++bit)
		Segments[segnum].children[bit] = bit_mask & (1 << bit) ? PHYSFSX_readShort(fp) : segment_none;
}

void read_verts(int segnum, PHYSFS_File *fp)
{
	for (int32_t &v : Segments[segnum].verts)
		v = PHYSFSX_readShort(fp);
}

void read_special(int segnum, uint8_t bit_mask, PHYSFS_File *fp)
{
	segment2 &s2 = Segment2s[segnum];
	// The bit after the six sides marks special data. A mask of 0 therefore reads nothing and sets
	// the defaults.
	if (bit_mask & (1 << MAX_SIDES_PER_SEGMENT)) {
		s2.special = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		s2.matcen_num = PHYSFSX_readByte(fp);
		s2.value = static_cast<int8_t>(PHYSFSX_readShort(fp));
	} else {
		s2.special = SEGMENT_IS_NOTHING;
		s2.matcen_num = -1;
		s2.value = 0;
	}
}

int load_mine_data_compiled(PHYSFS_File *fp)
{
	const char *const file = Gamesave_current_filename;
	const int version = Gamesave_current_version;
	q1_pig_present = PHYSFSX_exists("quelvor.pig", 1);
	New_file_format_load = !is_old_form(file);

	fuelcen_reset();

	// Read all the same, to bring the file to the vertex count.
	PHYSFSX_readByte(fp);  // compiled version, not used
	const int n_vertices = New_file_format_load ? PHYSFSX_readShort(fp) : PHYSFSX_readInt(fp);
	const int n_segments = New_file_format_load ? PHYSFSX_readShort(fp) : PHYSFSX_readInt(fp);
	// Both counts are checked before they drive any loop that fills the fixed arrays.
	if (n_vertices < 0 || n_vertices > MAX_VERTICES) {
		con_printf(CON_URGENT, "%s: mine refused: vertex count %d is not 0 to %d\n", file, n_vertices, MAX_VERTICES);
		clear_mine();
		return -1;
	}
	if (n_segments < 0 || n_segments > MAX_SEGMENTS) {
		con_printf(CON_URGENT, "%s: mine refused: segment count %d is not 0 to %d\n", file, n_segments, MAX_SEGMENTS);
		clear_mine();
		return -1;
	}
	for (int i = 0; i < n_vertices; ++i)
		PHYSFSX_readVector(fp, Vertices[i]);

	for (int segnum = 0; segnum < n_segments; ++segnum) {
		segment &seg = Segments[segnum];
		segment2 &s2 = Segment2s[segnum];
		// The old form stores no mask: all six children and the special data are present.
		const uint8_t bit_mask = New_file_format_load ? static_cast<uint8_t>(PHYSFSX_readByte(fp)) : 0x7f;
		if (version == 5) {
			read_special(segnum, bit_mask, fp);
			read_verts(segnum, fp);
			read_children(segnum, bit_mask, fp);
		} else {
			read_children(segnum, bit_mask, fp);
			read_verts(segnum, fp);
			if (version <= 1)
				read_special(segnum, bit_mask, fp);
			else
				// No special data here: none, not what the last mine left (from version 6 the
				// segment2 records follow the segments).
				read_special(segnum, 0, fp);
		}
		// Checked against the count from the file, as Highest_vertex_index is not set yet.
		for (int v : seg.verts)
			if (v < 0 || v >= n_vertices) {
				con_printf(CON_URGENT, "%s: mine refused: segment %d: vertex number %d is not one of the %d vertices\n", file,
				           segnum, v, n_vertices);
				clear_mine();
				return -1;
			}
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			const int c = seg.children[k];
			if (c != segment_none && c != segment_exit && (c < 0 || c >= n_segments)) {
				con_printf(CON_URGENT, "%s: mine refused: segment %d side %d: child %d is neither -1, -2 nor one of the %d segments\n",
				           file, segnum, k, c, n_segments);
				clear_mine();
				return -1;
			}
		}
		seg.objects = -1;
		s2.s2_flags = 0;
		// A stored 4096 becomes 1.0; the largest value is just under 16.
		if (version <= 5)
			s2.static_light = static_cast<fix>(static_cast<uint16_t>(PHYSFSX_readShort(fp))) << 4;

		const uint8_t wall_mask = New_file_format_load ? static_cast<uint8_t>(PHYSFSX_readByte(fp)) : 0x3f;
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			int16_t w = -1;
			if (wall_mask & (1 << k)) {
				const auto byte = static_cast<uint8_t>(PHYSFSX_readByte(fp));
				// 254 would be one past the 254 walls: no wall, like 255.
				if (byte < MAX_WALLS)
					w = byte;
			}
			seg.sides[k].wall_num = w;
		}
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			side &s = seg.sides[k];
			// Only a side with no neighbour or with a wall has textures in the file. Walls must be
			// read first, or this test would put all later reads out of place.
			if (seg.children[k] == segment_none || s.wall_num != -1) {
				read_textures(s, fp);
				if (version <= 1) {
					// Converted before check_textures, which compares with the loaded textures.
					// Overlay 0 stays 0, meaning none.
					s.tmap_num = static_cast<int16_t>(convert_q1_tmap_num(s.tmap_num));
					if (s.tmap_num2 != 0)
						s.tmap_num2 = static_cast<int16_t>(convert_q1_tmap_num(s.tmap_num2));
				}
				check_textures(segnum, k);
			} else {
				s.tmap_num = 0;
				s.tmap_num2 = 0;
				for (uvl &c : s.uvls)
					c = {0, 0, 0};
			}
		}
	}

	Num_vertices = n_vertices;
	Highest_vertex_index = n_vertices - 1;
	Num_segments = n_segments;
	Highest_segment_index = n_segments - 1;
	validate_segment_all();

	if (version >= 6)
		for (int i = 0; i < n_segments; ++i)
			segment2_read(&Segment2s[i], fp);

	int stations = 0, makers = 0;
	for (int i = 0; i < n_segments; ++i) {
		const int sp = Segment2s[i].special;
		// A robot maker falls in the station range too, so it counts towards both limits.
		stations += sp >= SEGMENT_IS_FUELCEN && sp <= SEGMENT_IS_ROBOTMAKER;
		makers += sp == SEGMENT_IS_ROBOTMAKER;
	}
	// Tested before any station is activated, so that a refused mine leaves none behind.
	if (stations > MAX_NUM_FUELCENS || makers > MAX_ROBOT_CENTERS) {
		con_printf(CON_URGENT, "%s: mine refused: %d stations and %d robot makers are more than %d and %d\n", file, stations,
		           makers, MAX_NUM_FUELCENS, MAX_ROBOT_CENTERS);
		clear_mine();
		return -1;
	}
	for (int i = 0; i < n_segments; ++i)
		fuelcen_activate(i, Segment2s[i].special);

	reset_objects(1);
	return 0;
}
