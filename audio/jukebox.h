#pragma once
// The jukebox: level music from the player's own files, every music file of a directory or the
// entries of an M3U playlist, in order or at random, with the name shown on the HUD.
#include <string>
#include <vector>

// The extensions a directory listing keeps, null-terminated.
extern const char *const jukebox_exts[];

void jukebox_load();
void jukebox_unload();
int jukebox_play();
// The finished hook of a song in continuous or random order: the next one.
void jukebox_hook_next();
int read_m3u();
const char *jukebox_current();
int jukebox_is_loaded();
int jukebox_is_playing();
int jukebox_numtracks();
void jukebox_list();
// The songs as loaded, for tests.
const std::vector<std::string> &jukebox_songs();
