#pragma once
// Music.

enum song_number {
	SONG_TITLE = 0,
	SONG_BRIEFING = 1,
	SONG_ENDLEVEL = 2,
	SONG_ENDGAME = 3,
	SONG_CREDITS = 4,
	SONG_FIRST_LEVEL_SONG = 5,
};

void songs_play_song(int songnum, int repeat);
void songs_uninit();
// Stops the music of every source.
void songs_stop_all();
