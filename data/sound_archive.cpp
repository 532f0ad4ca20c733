/*
 * Keeps the sound tables and one block holding the loaded samples. After piggy_init_sound_tables,
 * piggy_read_sound_table (directly or through read_sndfile) registers each sound with its file
 * position and sizes the block; piggy_read_sounds then reopens that file and fills it. In between,
 * a registered sound has a length but no data. In low-memory mode the choice of sounds rests on
 * Sounds and AltSounds, so both must be filled before the table is read.
 */
#include "data/sound_archive.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "util/args.h"
#include "util/error.h"
#include "util/physfsx.h"

int32_t SoundOffset[MAX_SOUND_FILES];
char AllSounds[MAX_SOUND_FILES][SOUND_NAME_LENGTH + 1];
hashtable AllDigiSndNames;
int Num_sound_files = 0;
uint8_t *SoundBits = nullptr;
int SoundBits_size = 0;
digi_sound bogus_sound;

static constexpr char SND_SIGNATURE[4] = {'Q', 'S', 'N', 'D'};
static constexpr int32_t SND_VERSION = 1;
static constexpr int SND_HEADER_BYTES = 20;
// Room the block keeps beyond the samples.
static constexpr int SOUND_BLOCK_SLACK = 16;

// Owns the samples: SoundBits and the data of sounds loaded from the file point into it and hold
// only until it is reset.
static std::unique_ptr<uint8_t[]> sound_block;
// The file the registered sound table came from, which the samples are read from.
static char sound_source[PATH_MAX_Q] = "";

void piggy_init_sound_tables()
{
	hashtable_free(&AllDigiSndNames);
	hashtable_init(&AllDigiSndNames, MAX_SOUND_FILES);
	for (int i = 0; i < MAX_SOUND_FILES; ++i) {
		GameSounds[i] = {};
		SoundOffset[i] = 0;
		AllSounds[i][0] = 0;
	}
	Num_sound_files = 0;
	bogus_sound = {0, 0, static_cast<int32_t>(sizeof bogus_data), bogus_data};
}

const char *sound_archive_name()
{
	return GameArg.SoundSampleRate == 11025 ? "quelvor2.s11" : "quelvor2.s22";
}

int piggy_register_sound(const digi_sound &snd, const char *name)
{
	if (Num_sound_files >= MAX_SOUND_FILES)
		Error("Too many sounds: at most %d fit", MAX_SOUND_FILES);
	const int i = Num_sound_files;
	GameSounds[i] = snd;
	std::snprintf(AllSounds[i], sizeof AllSounds[i], "%s", name);
	hashtable_insert(&AllDigiSndNames, AllSounds[i], i);
	++Num_sound_files;
	return i;
}

int piggy_find_sound(const char *name)
{
	// A longer name would be cut in the key below and could match a different sound.
	if (!name || std::strlen(name) > SOUND_NAME_LENGTH)
		return 255;
	char key[SOUND_NAME_LENGTH + 1];
	std::snprintf(key, sizeof key, "%s", name);
	const int i = hashtable_search(&AllDigiSndNames, key);
	return i < 0 ? 255 : i;
}

int piggy_is_needed(int soundnum)
{
	if (!GameArg.SysLowMemory)
		return 1;
	// AltSounds entries index Sounds, whose values are the file indices compared here; 255 marks
	// an entry to skip.
	for (uint8_t alt : AltSounds)
		if (alt != 255 && alt < MAX_SOUNDS && Sounds[alt] == soundnum)
			return 1;
	return 0;
}

void piggy_read_sound_table(PHYSFS_File *fp, const char *filename)
{
	const int n = PHYSFSX_readInt(fp);
	if (n < 0 || n > MAX_SOUND_FILES - Num_sound_files)
		Error("Bad sound count (%d) in <%s>.  Max is %d.", n, filename, MAX_SOUND_FILES - Num_sound_files);
	// Offsets count from the end of the headers: with the count at byte 8 and 100 sounds, the base
	// is 12 + 2000 = 2012, and offset 500 lies at 2512.
	const long long data_base = PHYSFS_tell(fp) + static_cast<long long>(SND_HEADER_BYTES) * n;
	const long long file_length = PHYSFS_fileLength(fp);
	// Every header before any is used: a cut table stops at the reader's message.
	struct header {
		char name[9];
		int32_t length, offset;
	};
	std::vector<header> headers(static_cast<std::size_t>(n));
	for (header &h : headers) {
		std::memset(h.name, 0, sizeof h.name);
		for (int k = 0; k < 8; ++k)
			h.name[k] = static_cast<char>(PHYSFSX_readByte(fp));
		h.length = PHYSFSX_readInt(fp);
		PHYSFSX_readInt(fp);  // a second length, not used
		h.offset = PHYSFSX_readInt(fp);
	}
	long long total = 0;
	for (const header &h : headers) {
		const long long pos = data_base + h.offset;
		// Summed in 64 bits so that large values cannot wrap; the position must also fit the
		// 32-bit SoundOffset.
		if (h.length < 0 || h.offset < 0 || pos + h.length > file_length || pos > INT32_MAX)
			Error("Bad data of sound <%s> in <%s>", h.name, filename);
		SoundOffset[Num_sound_files] = static_cast<int32_t>(pos);
		const int index = piggy_register_sound({0, 0, h.length, nullptr}, h.name);
		// The same test decides in piggy_read_sounds what goes into the block, so its answers
		// should not change in between.
		if (piggy_is_needed(index))
			total += h.length;
	}
	if (total > INT32_MAX - SOUND_BLOCK_SLACK)
		Error("Not enough memory to load sounds\n");
	sound_block.reset();
	SoundBits = nullptr;
	SoundBits_size = 0;
	try {
		sound_block = std::make_unique<uint8_t[]>(static_cast<std::size_t>(total + SOUND_BLOCK_SLACK));
	} catch (const std::bad_alloc &) {
		Error("Not enough memory to load sounds\n");
	}
	SoundBits = sound_block.get();
	SoundBits_size = static_cast<int>(total + SOUND_BLOCK_SLACK);
	std::snprintf(sound_source, sizeof sound_source, "%s", filename);
}

// Returns 0 for a missing file, a wrong signature or a wrong version; a bad table after a good
// header ends in Error instead.
int read_sndfile()
{
	const char *filename = sound_archive_name();
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	if (!f)
		return 0;
	char signature[4];
	int32_t version;
	if (PHYSFS_readBytes(f.get(), signature, 4) != 4 || std::memcmp(signature, SND_SIGNATURE, 4) ||
	    !PHYSFS_readSLE32(f.get(), &version) || version != SND_VERSION)
		return 0;
	piggy_read_sound_table(f.get(), filename);
	return 1;
}

void piggy_read_sounds()
{
	if (!sound_source[0] || !SoundBits)
		return;
	PHYSFSX_file f{PHYSFSX_openReadBuffered(sound_source)};
	if (!f)
		return;
	int next = 0;
	for (int i = 0; i < Num_sound_files; ++i) {
		digi_sound &snd = GameSounds[i];
		// Sounds registered without a file position keep their own data. Those from a table lie
		// past its count, so their position is above 0.
		if (SoundOffset[i] <= 0)
			continue;
		// The block was sized for the needed samples; one that no longer fits stays unloaded.
		if (!piggy_is_needed(i) || snd.length > SoundBits_size - next) {
			// The length is lost as well, so a dropped sound comes back only once its table is
			// registered again.
			snd.data = nullptr;
			snd.length = 0;
			continue;
		}
		uint8_t *dst = SoundBits + next;
		PHYSFS_sint64 got = 0;
		// A nonzero seek result means failure: got stays 0 and the whole sound is silenced. If 600
		// of 1000 bytes arrive, the last 400 are.
		if (!PHYSFSX_fseek(f.get(), SoundOffset[i], 0))
			got = PHYSFS_readBytes(f.get(), dst, static_cast<PHYSFS_uint64>(snd.length));
		// The file was checked when it was registered; should it have changed, silence the rest.
		if (got < snd.length)
			std::memset(dst + (got > 0 ? got : 0), 0x80, static_cast<std::size_t>(snd.length - (got > 0 ? got : 0)));
		snd.data = dst;
		next += snd.length;
	}
}

void piggy_close_sounds()
{
	sound_block.reset();
	SoundBits = nullptr;
	SoundBits_size = 0;
	// Makes a later piggy_read_sounds return at once. Names can be registered or found again only
	// after piggy_init_sound_tables.
	sound_source[0] = 0;
	hashtable_free(&AllDigiSndNames);
}
