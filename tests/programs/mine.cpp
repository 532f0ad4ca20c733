// tp_mine ARCHIVE LEVEL [X Y Z]...: mounts the archive (the game data, its bitmap archive and the
// level), reads the game data and the level's mine, prints the mine as the level writer lists it
// and, for each point (raw fix coordinates), "point X Y Z SEGMENT" with the segment that holds
// it (-1 outside). Exits 0, 2 when the mine was refused, 1 on a fatal error.
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "tests/fixtures/mine_listing.h"
#include "util/physfsx.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/mine.h"

int main(int argc, char **argv)
{
	if (argc < 3 || (argc - 3) % 3) {
		std::fprintf(stderr, "usage: tp_mine ARCHIVE LEVEL [X Y Z]...\n");
		return 2;
	}
	if (!PHYSFS_init(argv[0]) || !PHYSFS_mount(argv[1], nullptr, 1)) {
		std::fprintf(stderr, "tp_mine: cannot mount %s\n", argv[1]);
		return 2;
	}
	piggy_init_tables();
	piggy_init_sound_tables();
	gamedata_init();
	piggy_init_pigfile("groupa.pig");

	PHYSFSX_file f(PHYSFSX_openReadBuffered(argv[2]));
	if (!f) {
		std::fprintf(stderr, "tp_mine: no level %s\n", argv[2]);
		return 2;
	}
	PHYSFSX_readInt(f.get());
	Gamesave_current_version = PHYSFSX_readInt(f.get());
	const int mine_offset = PHYSFSX_readInt(f.get());
	std::snprintf(Gamesave_current_filename, sizeof Gamesave_current_filename, "%s", argv[2]);
	if (PHYSFSX_fseek(f.get(), mine_offset, 0) || load_mine_data_compiled(f.get()) != 0)
		return 2;
	std::fputs(mine_test::engine_mine_listing().c_str(), stdout);
	for (int i = 3; i + 2 < argc; i += 3) {
		const vms_vector p = {static_cast<fix>(std::strtol(argv[i], nullptr, 0)), static_cast<fix>(std::strtol(argv[i + 1], nullptr, 0)),
		                      static_cast<fix>(std::strtol(argv[i + 2], nullptr, 0))};
		std::printf("point %d %d %d %d\n", p.x, p.y, p.z, find_point_seg(p, -1));
	}
	f.reset();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	return 0;
}
