#include "main/songs.h"

// Music comes with the music work.
void songs_uninit() {}
