#include "audio/songs.h"

// Music comes with the music work; until then no song plays.
void songs_play_song(int, int) {}
void songs_uninit() {}
void songs_stop_all() {}
