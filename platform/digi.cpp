#include "platform/digi.h"

digi_sound GameSounds[MAX_SOUND_FILES];

static int digi_system_selected = SDLMIXER_SYSTEM;

void digi_select_system(int system)
{
	digi_system_selected = system;
}

// The back ends come with the sound work; until then no sound plays.
int digi_init()
{
	return 1;
}

void digi_close() {}
