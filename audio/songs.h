#pragma once
// The music manager: what plays for the title, the briefings, the end of a level and of the
// game, the credits and each level, from the chosen source: none, the built-in song list (HMP
// and other files), the audio CD, or the jukebox.
#include <vector>

enum song_number {
	SONG_TITLE = 0,
	SONG_BRIEFING = 1,
	SONG_ENDLEVEL = 2,
	SONG_ENDGAME = 3,
	SONG_CREDITS = 4,
	SONG_FIRST_LEVEL_SONG = 5,
};

enum music_type {
	MUSIC_TYPE_NONE = 0,
	MUSIC_TYPE_BUILTIN = 1,
	MUSIC_TYPE_REDBOOK = 2,
	MUSIC_TYPE_CUSTOM = 3,
};

// One entry of the built-in list: a file name of at most 15 characters.
struct bim_song_info {
	char filename[16];
};

// The built-in list, rebuilt at every song request.
extern std::vector<bim_song_info> BIMSongs;
extern int Num_bim_songs;
extern int Songs_initialized;
// The song playing (-1 none) and the CD track of the song playing.
extern int Song_playing;
extern int Redbook_playing;

void songs_init();
// The music type of this run: the configured one, unless "-nomusic" or "-nosdlmixer" overrule it
// (which leaves the configuration as the player chose it).
int songs_music_type();
int songs_play_file(const char *filename, int repeat, void (*hook)());
int songs_play_song(int songnum, int repeat);
int songs_play_level_song(int levelnum, int offset);
void songs_stop_all();
void songs_pause();
void songs_resume();
void songs_pause_resume();
void songs_set_volume(int volume);
int songs_is_playing();
void songs_uninit();
int songs_haveq2_cd();
void play_credits_track();
void redbook_first_song_func();
