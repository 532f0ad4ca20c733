// Sound tables from outside. The first byte chooses "-lowmem" and whether the rest is a whole
// sound archive or a table as the demo game data carries it; the next bytes give the sound
// tables the alternates come from. Registering and loading ends in a fatal message or leaves
// every loaded sample inside the block.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_vfs.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "util/args.h"
#include "util/physfsx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	constexpr std::size_t tables = 8;
	if (size < 1 + tables)
		return 0;
	const uint8_t mode = data[0];
	piggy_close();
	piggy_init_tables();
	piggy_init_sound_tables();
	GameArg.SysLowMemory = mode & 1;
	GameArg.SoundSampleRate = 22050;
	std::memset(Sounds, 255, sizeof Sounds);
	std::memset(AltSounds, 255, sizeof AltSounds);
	for (std::size_t i = 0; i < tables; i += 2) {
		AltSounds[data[1 + i] % MAX_SOUNDS] = data[2 + i];
		Sounds[data[2 + i] % MAX_SOUNDS] = static_cast<uint8_t>(data[1 + i] % 8);
	}
	const uint8_t *file = data + 1 + tables;
	const std::size_t file_size = size - 1 - tables;
	try {
		if (mode & 2) {
			fuzz_vfs_put("quelvor2.s22", file, file_size);
			read_sndfile();
		} else {
			fuzz_vfs_put("table.bin", file, file_size);
			PHYSFSX_file f{PHYSFS_openRead("table.bin")};
			piggy_read_sound_table(f.get(), "table.bin");
		}
		piggy_read_sounds();
		long used = 0;
		for (int i = 0; i < Num_sound_files; ++i) {
			const digi_sound &s = GameSounds[i];
			if (!s.data) {
				if (s.length)
					std::abort();
				continue;
			}
			if (s.data < SoundBits || s.length < 0 || s.data + s.length > SoundBits + SoundBits_size)
				std::abort();
			used += s.length;
		}
		if (used + 16 > SoundBits_size && Num_sound_files)
			std::abort();
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
