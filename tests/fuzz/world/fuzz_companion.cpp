// Companion settings files from outside: the input is the companion file of a small add-on
// mission, which is loaded; every setting it leaves must lie inside its table.
#include <cstdint>
#include <cstdlib>

#include "fuzz_vfs.h"
#include "world/mission.h"

namespace {

bool init()
{
	fuzz_fatal_init();
	set_warn_func([](const char *) {});
	const char mission[] = "name = Fuzzed\nnum_levels = 1\nlevel.rl2\n";
	fuzz_vfs_put("q2.mn2", reinterpret_cast<const uint8_t *>(mission), sizeof mission - 1);
	fuzz_vfs_put("q2.mnc", nullptr, 0);
	PHYSFS_mkdir("missions");
	fuzz_vfs_put("missions/f.mn2", reinterpret_cast<const uint8_t *>(mission), sizeof mission - 1);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	fuzz_vfs_put("missions/f.mnc", data, size);
	if (!load_mission_by_name("f") || num_cam_triggers < 0 || num_cam_triggers > MAX_CAM_TRIGGERS || gravity_on > 1)
		std::abort();
	free_mission();
	return 0;
}
