// Mine sections of level files from outside. The first byte chooses one of the builder's small
// levels (its bits 1 to 3: the level version and the old or current form) and, when odd, lays
// the rest of the input over it by exclusive-or, so that mutations start from a whole level; an
// even first byte takes the rest as the file. Reading ends in a fatal message, a refusal, or a
// mine whose every count, vertex number, child, wall number and texture lies inside its table;
// then the geometry walks the mine.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/gamedata.h"
#include "fuzz_vfs.h"
#include "grid_builder.h"
#include "util/physfsx.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/mine.h"
#include "world/wall.h"

namespace {

constexpr int VERSIONS[8] = {1, 2, 5, 6, 8, 1, 5, 8};
std::string base[8];

bool init()
{
	fuzz_fatal_init();
	NumTextures = 200;
	for (int i = 0; i < 8; ++i) {
		qtools::grid_level g = qtools::parse_grid(R"(
			seed 3
			cells 0..2 0 0
			cells 1 1 0
			door 0 0 0 +x
			exit 2 0 0 +x
			special 0 0 0 energy
			matcen 1 1 0
			move 2 1 1 2 1 0
			texture 1 1 0 all 5 0x4003
		)");
		g.level.header.version = VERSIONS[i];
		g.level.form = i >= 5 ? qtools::mine_form::old : qtools::mine_form::current;
		base[i] = g.write().bytes;
	}
	return true;
}

void check_mine()
{
	if (Num_segments < 0 || Num_segments > MAX_SEGMENTS || Num_vertices < 0 || Num_vertices > MAX_VERTICES ||
	    Num_fuelcenters > MAX_NUM_FUELCENS || Num_robot_centers > MAX_ROBOT_CENTERS)
		std::abort();
	for (int s = 0; s < Num_segments; ++s) {
		const segment &seg = Segments[s];
		for (int v : seg.verts)
			if (v < 0 || v >= Num_vertices)
				std::abort();
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			const side &sd = seg.sides[k];
			if (seg.children[k] < -2 || seg.children[k] >= Num_segments || sd.wall_num < -1 || sd.wall_num >= MAX_WALLS ||
			    sd.tmap_num < 0 || sd.tmap_num >= NumTextures || (sd.tmap_num2 & 0x3fff) >= NumTextures ||
			    sd.type < SIDE_IS_QUAD || sd.type > SIDE_IS_TRI_13)
				std::abort();
		}
	}
}

void walk_mine()
{
	static uint8_t depths[MAX_SEGMENTS];
	for (int s = 0; s < Num_segments; ++s) {
		vms_vector c;
		compute_segment_center(c, &Segments[s]);
		find_point_seg(c, Num_segments - 1 - s);
		get_seg_masks(c, s, F1_0, __FILE__, __LINE__);
		vms_matrix m;
		extract_orient_from_segment(m, &Segments[s]);
		depths[s] = 1;
	}
	if (Num_segments) {
		find_connected_distance_segments(0, Num_segments - 1, -1, 0xff);
		find_connected_distance_segments(Num_segments - 1, 0, 5, WID_FLY_FLAG);
		set_segment_depths(0, depths);
	}
	set_ambient_sound_flags();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size == 0)
		return 0;
	const int choice = (data[0] >> 1) & 7;
	std::string file;
	if (data[0] & 1) {
		file = base[choice];
		for (size_t i = 1; i < size && i - 1 < file.size(); i++)
			file[i - 1] = static_cast<char>(file[i - 1] ^ data[i]);
	} else {
		file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
	}
	const char *name = choice >= 5 ? "level.skl" : "level.rl2";
	fuzz_vfs_put(name, reinterpret_cast<const uint8_t *>(file.data()), file.size());
	Num_walls = 0;
	flush_fcd_cache();
	try {
		PHYSFSX_file f(PHYSFSX_openReadBuffered(name));
		PHYSFSX_readInt(f.get());
		Gamesave_current_version = PHYSFSX_readInt(f.get());
		const int mine_offset = PHYSFSX_readInt(f.get());
		std::snprintf(Gamesave_current_filename, sizeof Gamesave_current_filename, "%s", name);
		if (PHYSFSX_fseek(f.get(), mine_offset, 0))
			return 0;
		if (load_mine_data_compiled(f.get()) == 0) {
			check_mine();
			walk_mine();
		} else if (Num_segments || Num_vertices)
			std::abort();  // a refused mine leaves nothing to walk
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
