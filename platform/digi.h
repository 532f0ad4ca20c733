#pragma once
// The sound system: the choice between the two back ends and their start and stop.

enum digi_system { SDLMIXER_SYSTEM = 1, SDLAUDIO_SYSTEM = 2 };

void digi_select_system(int system);
int digi_init();
void digi_close();
