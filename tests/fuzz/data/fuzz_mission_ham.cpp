// A mission's extra game data from outside, over the writer's smallest game data. The first byte
// chooses the kind (bit 0: 2, with its signature). Reading ends in a fatal message or leaves
// every count within its table and every model drawable.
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
#include "data/weapon_info.h"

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

void check_counts()
{
	if (N_weapon_types > MAX_WEAPON_TYPES || N_robot_types > MAX_ROBOT_TYPES || N_robot_joints > MAX_ROBOT_JOINTS ||
	    N_polygon_models > MAX_POLYGON_MODELS || N_ObjBitmaps > MAX_OBJ_BITMAPS ||
	    Extra_obj_bitmaps_end > MAX_OBJ_BITMAPS || Extra_obj_bitmap_ptrs_end > MAX_OBJ_BITMAPS)
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size == 0)
		return 0;
	piggy_close();
	piggy_init_tables();
	piggy_init_sound_tables();
	std::memset(Sounds, 255, sizeof Sounds);
	if (!read_hamfile())
		std::abort();
	PHYSFS_delete("mission.ham");
	fuzz_vfs_put("mission.ham", data + 1, size - 1);
	try {
		bm_read_extra_robots("mission.ham", data[0] & 1 ? 2 : 1);
		check_counts();
		for (int m = 0; m < N_polygon_models; m++)
			fuzz_draw::draw_every_way(m);
	} catch (const fuzz_fatal &) {
		check_counts();
	}
	return 0;
}
