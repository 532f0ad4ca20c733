#include "audio/digi.h"

#include "util/console.h"

digi_sound GameSounds[MAX_SOUND_FILES];

// The back end chosen at start-up; its operations come with the back ends.
static int digi_system_selected = SDLMIXER_SYSTEM;

void digi_select_system(int system)
{
	digi_system_selected = system == SDLMIXER_SYSTEM ? SDLMIXER_SYSTEM : SDLAUDIO_SYSTEM;
	con_printf(CON_NORMAL, digi_system_selected == SDLMIXER_SYSTEM ? "Using SDL_mixer library\n"
	                                                               : "Using plain old SDL audio\n");
}

// The back ends come with the sound work; until then no sound plays.
int digi_init()
{
	return 1;
}

void digi_close() {}
