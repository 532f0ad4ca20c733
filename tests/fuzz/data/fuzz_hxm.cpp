// A level's robot replacements from outside, over the writer's smallest game data. Reading ends
// in a fatal message or leaves every replaced model drawable and every count within its table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_draw.h"
#include "fuzz_vfs.h"
#include "ham_writer.h"
#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/sound_archive.h"

namespace {

std::string game;

bool init()
{
	fuzz_fatal_init();
	fuzz_draw::init();
	game = qtools::write_ham(qtools::minimal_ham(3)).bytes;
	fuzz_vfs_put("quelvor2.ham", reinterpret_cast<const uint8_t *>(game.data()), game.size());
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	piggy_close();
	piggy_init_tables();
	piggy_init_sound_tables();
	std::memset(Sounds, 255, sizeof Sounds);
	if (!read_hamfile())
		std::abort();
	PHYSFS_delete("level.hxm");
	fuzz_vfs_put("level.hxm", data, size);
	try {
		load_robot_replacements("level.rl2");
		for (int m = 0; m < N_polygon_models; m++)
			fuzz_draw::draw_every_way(m);
	} catch (const fuzz_fatal &) {
	}
	if (N_robot_types > MAX_ROBOT_TYPES || N_polygon_models > MAX_POLYGON_MODELS || N_robot_joints > MAX_ROBOT_JOINTS)
		std::abort();
	return 0;
}
