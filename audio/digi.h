#pragma once
// The sound system: the choice between the two back ends and their start and stop, and the game
// sounds they play (filled from the sound archive by the game code).
#include <cstdint>

enum digi_system { SDLMIXER_SYSTEM = 1, SDLAUDIO_SYSTEM = 2 };

constexpr int MAX_SOUND_FILES = 254;

// One game sound: 8-bit unsigned mono samples at the archive's rate. The first two fields are
// not set from the archive. A sample that was not loaded has no data and length 0.
struct digi_sound {
	int32_t bits;
	int32_t freq;
	int32_t length;
	uint8_t *data;
};

// The game sounds by sound index.
extern digi_sound GameSounds[MAX_SOUND_FILES];

// Selector 1 chooses the mixer-library back end, anything else the plain one.
void digi_select_system(int system);
int digi_init();
void digi_close();
