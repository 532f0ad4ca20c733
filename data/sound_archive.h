#pragma once
// The sound archive: 8-bit unsigned mono samples, one archive per sample rate (".s22" at
// 22,050 Hz, ".s11" at 11,025 Hz). At start-up the headers register every sample by name, then
// the samples that will be played are read into one block. The demo game data carries its own
// sound table in the same layout.
// Fills the sound tables of the game data module, which reads the archive's headers through it.
#include <physfs.h>

#include <cstdint>

#include "audio/digi.h"
#include "util/hash.h"

constexpr int SOUND_NAME_LENGTH = 12;

// Each sample's position in its file; 0 for an unused slot.
extern int32_t SoundOffset[MAX_SOUND_FILES];
// Registered names, lower-cased; the name table's keys point into these.
extern char AllSounds[MAX_SOUND_FILES][SOUND_NAME_LENGTH + 1];
extern hashtable AllDigiSndNames;
extern int Num_sound_files;
// The block that holds every loaded sample, and its size in bytes.
extern uint8_t *SoundBits;
extern int SoundBits_size;
// 4096 bytes of the placeholder bitmap's pixels.
extern digi_sound bogus_sound;

// Empties the sound name table and every sound slot; the placeholder sound takes the
// placeholder bitmap's pixels (made before).
void piggy_init_sound_tables();
// "quelvor2.s22", or "quelvor2.s11" at the 11 kHz sample rate.
const char *sound_archive_name();
// Registers the archive's sounds and reserves their block: 1, or 0 when the archive is missing
// or is not a sound archive.
int read_sndfile();
// Registers a sound table read from the current position of `fp` (count, headers, data; the
// data offsets count from the end of the headers) and reserves the block for the samples that
// are needed. The samples are read later from the same file.
void piggy_read_sound_table(PHYSFS_File *fp, const char *filename);
// Reads the needed samples into the block; the others keep no data.
void piggy_read_sounds();
// Appends a sound under a name (its first 12 characters); returns its index.
int piggy_register_sound(const digi_sound &snd, const char *name);
// Whether the sample is loaded: always, or with "-lowmem" only when an alternate sound plays it.
int piggy_is_needed(int soundnum);
// Case-insensitive; 255 for an unknown name.
int piggy_find_sound(const char *name);
// Frees the block and the name table.
void piggy_close_sounds();
