#pragma once
// Music files played by the mixer library's music channel: MIDI, OGG, FLAC and MP3 (and HMP,
// converted to MIDI), found as a path, under the home directory, in the search path, or read
// through the file layer. The library reports the end of a piece on its audio thread; the hook
// given with the piece runs later on the main thread, from mix_music_check_finished.
int mix_play_file(const char *filename, int loop, void (*hook)());
void mix_set_music_volume(int volume);  // 0..8
// Halts the music and frees it with the bytes it plays from.
void mix_stop_music();
void mix_free_music();
void mix_pause_music();
void mix_resume_music();
void mix_pause_resume_music();
// On the main thread: runs the finished hook of the piece that ended, once. The default event
// handler calls it on idle and draw events.
void mix_music_check_finished();
