// tp_mine ARCHIVE LEVEL [X Y Z]...: mounts the archive (the game data, its bitmap archive and the
// level), reads the game data and the level's mine, prints the mine as the level writer lists it
// and, for each point (raw fix coordinates), "point X Y Z SEGMENT" with the segment that holds
// it (-1 outside). Exits 0, 2 when the mine was refused, 1 on a fatal error.
// tp_mine ARCHIVE -level LEVEL: loads the whole level and prints it as the level writer's
// manifest lists it; exits with load_level's result.
// tp_mine ARCHIVE -missions: lists the missions (the archive's directory is in the search path
// too, as the game's data directory is), loads each and prints "mission NAME", "title T",
// "level I NAME", "secret -I NAME BASE" and its companion settings ("companion KEY=VALUE", the
// trigger rates as "companion RATE"), or "mission NAME not loaded".
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "main/program.h"
#include "tests/fixtures/level_listing.h"
#include "tests/fixtures/mine_listing.h"
#include "util/physfsx.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/mine.h"
#include "world/mission.h"
#include "world/object.h"

namespace {

// The game-data version of a level file, from the section its header points to.
int gamedata_version(const char *name)
{
	PHYSFSX_file f(PHYSFSX_openReadBuffered(name));
	if (!f)
		f.reset(PHYSFSX_openReadBuffered((std::string("missions/") + name).c_str()));
	if (!f)
		return 0;
	PHYSFS_seek(f.get(), 12);
	PHYSFS_sint32 offset = 0;
	PHYSFS_sint16 signature = 0, version = 0;
	if (!PHYSFS_readSLE32(f.get(), &offset) || !PHYSFS_seek(f.get(), static_cast<PHYSFS_uint64>(offset)) ||
	    !PHYSFS_readSLE16(f.get(), &signature) || !PHYSFS_readSLE16(f.get(), &version))
		return 0;
	return version;
}

int print_missions()
{
	mission_list_entry *list = build_mission_list(1);
	const int n = num_missions;
	for (int i = 0; i < n; ++i) {
		if (!load_mission(&list[i])) {
			std::printf("mission %s not loaded\n", list[i].filename);
			continue;
		}
		const mission &m = *Current_mission;
		std::printf("mission %s\ntitle %s\n", m.filename, m.mission_name);
		for (int l = 0; l < m.last_level; ++l)
			std::printf("level %d %s\n", l + 1, m.level_names[l]);
		for (int s = 0; s < -m.last_secret_level; ++s)
			std::printf("secret -%d %s %d\n", s + 1, m.secret_level_names[s], m.secret_level_table[s]);
		const std::pair<const char *, int> settings[] = {
			{"camera_type", level_camera_state_default}, {"lock_player_to_direction", lock_player_to_direction},
			{"manual_camera_zoom", manual_camera_zoom},  {"camera_percent_freedom", camera_percent_freedom},
			{"camera_speed", level_camera_speed_default}, {"reactor_camera_stop_offset", reactor_camera_stop_offset},
			{"escape_sequence_speed", escape_sequence_speed}, {"gravity", gravity},
			{"num_cam_triggers", num_cam_triggers}};
		for (const auto &[key, value] : settings)
			std::printf("companion %s=%d\n", key, value);
		for (int t = 0; t < num_cam_triggers; ++t)
			std::printf("companion %d\n", cam_speed_trigger[t]);
	}
	free_mission_list(list);
	free_mission();
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	// The layers' hook tables filled, as the program starts.
	install_layer_hooks();
	const bool whole = argc == 4 && !std::strcmp(argv[2], "-level");
	const bool missions = argc == 3 && !std::strcmp(argv[2], "-missions");
	if (!whole && !missions && (argc < 3 || (argc - 3) % 3)) {
		std::fprintf(stderr, "usage: tp_mine ARCHIVE LEVEL [X Y Z]... | ARCHIVE -level LEVEL | ARCHIVE -missions\n");
		return 2;
	}
	if (!PHYSFS_init(argv[0]) || !PHYSFS_mount(argv[1], nullptr, 1)) {
		std::fprintf(stderr, "tp_mine: cannot mount %s\n", argv[1]);
		return 2;
	}
	if (missions)
		PHYSFS_mount(std::filesystem::absolute(argv[1]).parent_path().string().c_str(), nullptr, 1);
	piggy_init_tables();
	piggy_init_sound_tables();
	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	if (missions) {
		const int r = print_missions();
		piggy_close();
		gamedata_close();
		PHYSFS_deinit();
		return r;
	}

	if (whole) {
		init_objects();
		const int r = load_level(argv[3]);
		if (r == 0)
			std::fputs(mine_test::engine_level_listing(gamedata_version(argv[3])).c_str(), stdout);
		piggy_close();
		gamedata_close();
		PHYSFS_deinit();
		return r;
	}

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
