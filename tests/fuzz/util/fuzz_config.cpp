// The configuration reader on any file. Besides the sanitizers, it checks that what the writer
// makes of a file reads back to the same file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_vfs.h"
#include "util/config.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_vfs_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_vfs_put("quelvor.cfg", data, size);

	Game_screen_mode = SM(640, 480);
	if (ReadConfigFile() != 0)
		abort();
	if (GameCfg.DigiVolume > 8 || GameCfg.MusicVolume > 8)
		abort();
	for (const config_key &k : config_keys)
		if (k.kind == cfg_kind::text && std::strlen(static_cast<char *>(k.field(GameCfg))) > static_cast<size_t>(k.limit))
			abort();
	if (WriteConfigFile() != 0)
		abort();
	std::string first = fuzz_vfs_get("quelvor.cfg");

	if (ReadConfigFile() != 0 || WriteConfigFile() != 0)
		abort();
	if (fuzz_vfs_get("quelvor.cfg") != first) {
		std::fprintf(stderr, "written configuration does not read back the same\n");
		abort();
	}
	return 0;
}
