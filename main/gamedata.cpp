/*
 * Loads the game data file and the sounds at start-up and closes both down at the end.
 * properties_init resets the tables first, then read_hamfile opens the full file or the demo one
 * and leaves its version in Piggy_hamfile_version. That version decides where the sound table
 * comes from: the data file itself up to version 2, the separate sound archive above it.
 */
#include "main/gamedata.h"

#include <cstring>

#include "graphics/rle.h"
#include "main/piggy.h"
#include "main/sound_archive.h"
#include "util/args.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"

uint8_t Sounds[MAX_SOUNDS];
uint8_t AltSounds[MAX_SOUNDS];
int Piggy_hamfile_version = 0;

static constexpr char HAM_SIGNATURE[4] = {'H', 'A', 'M', '!'};
static constexpr const char *HAM_FILENAME = "quelvor2.ham";
static constexpr const char *DEMO_HAM_FILENAME = "q2demo.ham";
static constexpr int DEMO_SAMPLE_RATE = 11025;

// A file of version 2 or below registers its sound table the first time only.
static bool ham_sounds_registered = false;

int gamedata_init()
{
	if (!properties_init())
		Error("Cannot open ham file\n");
	piggy_read_sounds();
	return 0;
}

void gamedata_close()
{
	rle_cache_close();
	piggy_close();
}

int properties_init()
{
	piggy_init_tables();
	piggy_init_sound_tables();
	std::memset(Sounds, 255, sizeof Sounds);
	std::memset(AltSounds, 255, sizeof AltSounds);

	const int ham_ok = read_hamfile();
	// When no data file was found at start-up the version is still 0, so the 0 in ham_ok also
	// leaves here.
	if (Piggy_hamfile_version <= 2)
		return ham_ok;
	if (!read_sndfile())
		Error("Cannot open sound file: %s\n", sound_archive_name());
	return 1;
}

int read_hamfile()
{
	const char *filename = HAM_FILENAME;
	con_printf(CON_HUD, "loading ham: %s\n", filename);
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	const bool demo = !f;
	if (demo) {
		filename = DEMO_HAM_FILENAME;
		f.reset(PHYSFSX_openReadBuffered(filename));
		if (!f)
			return 0;
		GameArg.SoundSampleRate = DEMO_SAMPLE_RATE;
	}

	char signature[4];
	if (PHYSFS_readBytes(f.get(), signature, 4) != 4 || std::memcmp(signature, HAM_SIGNATURE, 4))
		Error("Cannot open ham file %s or %s\n", HAM_FILENAME, DEMO_HAM_FILENAME);
	Piggy_hamfile_version = PHYSFSX_readInt(f.get());
	int32_t sound_offset = 0;
	// Files this old hold the sound table's offset right after the version, so it must be the next
	// read; the seek below uses it.
	if (Piggy_hamfile_version < 3) {
		sound_offset = PHYSFSX_readInt(f.get());
		if (demo)
			GameArg.GfxHiresGraphics = 0;
	}

	// The tables themselves (textures to low-memory substitutes) come with the game-data work.

	if (Piggy_hamfile_version <= 2 && !ham_sounds_registered) {
		if (PHYSFSX_fseek(f.get(), sound_offset, 0))
			Error("Bad sound offset (%d) in <%s>", sound_offset, filename);
		piggy_read_sound_table(f.get(), filename);
		ham_sounds_registered = true;
	}
	return 1;
}
