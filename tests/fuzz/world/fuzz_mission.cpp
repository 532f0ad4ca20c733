// Mission files from outside: the input is an add-on mission file, listed and loaded with an
// empty companion file beside it. Reading ends in a refusal or a mission whose counts, names and
// titles lie inside their records, or a fatal stop.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_vfs.h"
#include "world/mission.h"

namespace {

bool init()
{
	fuzz_fatal_init();
	set_warn_func([](const char *) {});
	const char builtin[] = "name = Built In\nnum_levels = 1\nlevel.rl2\n";
	fuzz_vfs_put("q2.mn2", reinterpret_cast<const uint8_t *>(builtin), sizeof builtin - 1);
	fuzz_vfs_put("q2.mnc", nullptr, 0);
	PHYSFS_mkdir("missions");
	fuzz_vfs_put("missions/f.mnc", nullptr, 0);
	return true;
}

void check_name(const char *s, std::size_t size)
{
	if (!std::memchr(s, 0, size))
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	fuzz_vfs_put("missions/f.mn2", data, size);
	int loaded = 0;
	try {
		loaded = load_mission_by_name("f");
	} catch (const fuzz_fatal &) {
		// A mission asking for extra game data it does not bring stops the program.
		free_mission();
		return 0;
	}
	if (loaded && Current_mission) {
		const mission &m = *Current_mission;
		if (m.last_level < 1 || m.last_level > MAX_LEVELS_PER_MISSION || m.last_secret_level > 0 ||
		    -m.last_secret_level > MAX_SECRET_LEVELS_PER_MISSION || m.n_secret_levels > MAX_SECRET_LEVELS_PER_MISSION ||
		    m.enhanced > 2)
			std::abort();
		check_name(m.mission_name, sizeof m.mission_name);
		check_name(m.briefing_text_filename, sizeof m.briefing_text_filename);
		check_name(m.ending_text_filename, sizeof m.ending_text_filename);
		for (const auto &n : m.level_names)
			check_name(n, sizeof n);
		for (const auto &n : m.secret_level_names)
			check_name(n, sizeof n);
	}
	free_mission();
	return 0;
}
