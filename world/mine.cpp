#include "world/mine.h"

#include <strings.h>

#include <cstring>

#include "data/gamedata.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/wall.h"

int q1_pig_present = 0;
int New_file_format_load = 1;

namespace {

// First-game textures 0 to 370: the second game's number without and with the first game's
// bitmap archive. Numbers whose targets the two games' data files decide, and that are not
// listed here, map to themselves.
struct q1_target {
	int16_t without, with;
};

struct q1_table {
	q1_target t[371];
	constexpr q1_table() : t()
	{
		for (int i = 0; i <= 370; ++i)
			t[i] = {static_cast<int16_t>(i), static_cast<int16_t>(i)};
		for (int i : {0, 2, 4, 5})
			t[i] = {43, 137};
		t[1] = {0, 0};
		t[3] = {1, 1};
		t[6] = {270, 270};
		t[9] = {62, 138};
		t[12] = {12, 140};
		for (int i = 29; i <= 37; ++i)
			t[i] = {static_cast<int16_t>(i - 16), static_cast<int16_t>(i - 16)};
		t[370] = {392, 195};
	}
};
constexpr q1_table Q1_textures;

// The first-game textures that the second game's data does not hold.
constexpr int Q1_unique[] = {
	0,   2,   4,   5,   6,   7,   9,   10,  11,  12,  17,  18,  20,  21,  25,  28,  38,  39,  41,  44,
	49,  50,  55,  57,  88,  132, 141, 147, 154, 155, 158, 159, 160, 161, 167, 168, 169, 170, 171, 174,
	175, 185, 193, 194, 195, 198, 199, 200, 202, 210, 211, 220, 226, 227, 228, 229, 230, 240, 241, 242,
	243, 246, 250, 251, 252, 253, 257, 258, 259, 260, 263, 266, 283, 298, 315, 317, 319, 320, 321, 330,
	331, 332, 333, 349, 351, 352, 353, 354, 355, 357, 358, 359, 362, 370,
};

// The old form's shifts for 371 to 583: up to each bound, the amount added.
constexpr struct {
	int upto, shift;
} Old_form_shifts[] = {{409, 68}, {416, 73}, {445, 91}, {452, 104}, {461, 111}, {485, 117}, {493, 141}, {583, 147}};

bool is_old_form(const char *filename)
{
	const char *dot = std::strchr(filename, '.');
	return dot && strcasecmp(dot, ".skl") == 0;
}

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
		const auto word = static_cast<uint16_t>(PHYSFSX_readShort(fp));
		s.tmap_num = static_cast<int16_t>(word & 0x7fff);
		s.tmap_num2 = word & 0x8000 ? PHYSFSX_readShort(fp) : 0;
	} else {
		s.tmap_num = PHYSFSX_readShort(fp);
		s.tmap_num2 = PHYSFSX_readShort(fp);
	}
	for (uvl &c : s.uvls) {
		c.u = static_cast<fix>(PHYSFSX_readShort(fp)) * 32;
		c.v = static_cast<fix>(PHYSFSX_readShort(fp)) * 32;
		c.l = static_cast<fix>(static_cast<uint16_t>(PHYSFSX_readShort(fp))) * 2;
	}
}

} // namespace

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

int convert_q1_tmap_num(int q1_tmap_num)
{
	const int rotation = q1_tmap_num & 0xc000;
	if (rotation)
		return convert_q1_tmap_num(q1_tmap_num & 0x3fff) | rotation;
	if (q1_tmap_num >= 0 && q1_tmap_num <= 370) {
		const q1_target &t = Q1_textures.t[q1_tmap_num];
		return q1_pig_present ? t.with : t.without;
	}
	if (q1_tmap_num >= 371 && q1_tmap_num <= 583) {
		if (New_file_format_load)
			return q1_tmap_num + 64;
		for (const auto &s : Old_form_shifts)
			if (q1_tmap_num <= s.upto)
				return q1_tmap_num + s.shift;
	}
	Warning("can't convert unknown quelvor 1 texture #%d.\n", q1_tmap_num);
	return q1_tmap_num;
}

int q1_tmap_num_unique(int q1_tmap_num)
{
	for (int n : Q1_unique)
		if (n == q1_tmap_num)
			return 1;
	return 0;
}

int load_mine_data_compiled(PHYSFS_File *fp)
{
	const char *const file = Gamesave_current_filename;
	const int version = Gamesave_current_version;
	q1_pig_present = PHYSFSX_exists("quelvor.pig", 1);
	New_file_format_load = !is_old_form(file);

	fuelcen_reset();

	PHYSFSX_readByte(fp);  // compiled version, not used
	const int n_vertices = New_file_format_load ? PHYSFSX_readShort(fp) : PHYSFSX_readInt(fp);
	const int n_segments = New_file_format_load ? PHYSFSX_readShort(fp) : PHYSFSX_readInt(fp);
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
			if (seg.children[k] == segment_none || s.wall_num != -1) {
				read_textures(s, fp);
				if (version <= 1) {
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
		stations += sp >= SEGMENT_IS_FUELCEN && sp <= SEGMENT_IS_ROBOTMAKER;
		makers += sp == SEGMENT_IS_ROBOTMAKER;
	}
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
