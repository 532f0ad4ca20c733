// The configuration reader on any file. Besides the sanitizers, it checks that what the writer
// makes of a file reads back to the same file.
#include <physfs.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/config.h"

static std::string read_written()
{
	PHYSFS_File *f = PHYSFS_openRead("quelvor.cfg");
	if (!f)
		abort();
	std::string s(static_cast<std::size_t>(PHYSFS_fileLength(f)), '\0');
	s.resize(static_cast<std::size_t>(PHYSFS_readBytes(f, s.data(), s.size())));
	PHYSFS_close(f);
	return s;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// Closing a written file syncs it: a memory file system keeps that cheap.
	static char shm[] = "/dev/shm/q-fuzz-config-XXXXXX", tmp[] = "/tmp/q-fuzz-config-XXXXXX";
	static const char *dir = mkdtemp(shm) ? shm : mkdtemp(tmp);
	std::atexit([] { std::filesystem::remove_all(dir); });
	if (!dir || !PHYSFS_init(nullptr) || !PHYSFS_setWriteDir(dir) || !PHYSFS_mount(dir, nullptr, 1))
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	PHYSFS_File *f = PHYSFS_openWrite("quelvor.cfg");
	if (!f || PHYSFS_writeBytes(f, data, size) != static_cast<PHYSFS_sint64>(size))
		abort();
	PHYSFS_close(f);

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
	std::string first = read_written();

	if (ReadConfigFile() != 0 || WriteConfigFile() != 0)
		abort();
	if (read_written() != first) {
		std::fprintf(stderr, "written configuration does not read back the same\n");
		abort();
	}
	return 0;
}
