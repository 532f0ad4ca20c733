/*
 * Chooses the music for a menu piece or a level and sends it to the CD, the jukebox or a music
 * file, according to the music type in force. Both songs_play_song and songs_play_level_song begin
 * with songs_init, so each request rereads the song list and the settings. Files go through
 * songs_play_file, which stops whatever plays and picks a player by extension. Song_playing
 * records the outcome for later requests, which use it to decide whether the current music may
 * simply go on.
 */
#include "audio/songs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/hmp.h"
#include "audio/jukebox.h"
#include "audio/mixmusic.h"
#include "audio/rbaudio.h"
#include "math/fix.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"

std::vector<bim_song_info> BIMSongs;
int Num_bim_songs = 0;
int Songs_initialized = 0;
// -1 when nothing plays. For level music it is SONG_FIRST_LEVEL_SONG or above, which is how the
// code below tells level music from the other pieces.
int Song_playing = -1;
// The CD track last started, counted from 1. songs_stop_all leaves it alone, so a later step by
// offset still has a place to count from.
int Redbook_playing = 0;
// The level song index of the previous level request in the jukebox.
static int last_songnum = -1;
// The type in force, which command-line options can make differ from GameCfg.MusicType; the saved
// setting is not changed.
static int music_type_this_run = MUSIC_TYPE_BUILTIN;

constexpr int MAX_BIM_SONGS = 30;
constexpr int SONG_LINE = 80;  // 79 characters and the terminator

static const char *const song_exts[] = {"hmp", "mid", "ogg", "flac", "mp3"};

static bool has_song_extension(const char *name)
{
	const char *dot = std::strrchr(name, '.');
	if (!dot)
		return false;
	for (const char *e : song_exts)
		if (!d_stricmp(dot + 1, e))
			return true;
	return false;
}

static void add_song(const char *name)
{
	bim_song_info s{};
	std::snprintf(s.filename, sizeof s.filename, "%s", name);
	BIMSongs.push_back(s);
}

// The first word of the line, cut at 15 characters, when it names a music file; false for a word
// that names none.
static bool read_song_line(const char *line)
{
	while (*line == ' ' || *line == '\t')
		++line;
	char word[16];
	std::size_t n = 0;
	// A longer word loses its end and perhaps its extension: "averylongsongname.ogg" becomes
	// "averylongsongna" and is refused.
	while (line[n] && line[n] != ' ' && line[n] != '\t' && n < sizeof word - 1) {
		word[n] = line[n];
		++n;
	}
	word[n] = 0;
	// A blank line adds no song and is not counted as a bad one.
	if (!n)
		return true;
	if (!has_song_extension(word))
		return false;
	add_song(word);
	return true;
}

// Songs are known by their place in the list: a line that names no music file moves the ones
// after it, the title music among them, and is worth a word in the log.
static void read_song_list(PHYSFS_File *f, const char *name)
{
	char line[SONG_LINE];
	int unnamed = 0;
	for (;;) {
		const bool more = PHYSFSX_fgets(line, sizeof line, f) != nullptr;
		// Parsed before `more` is tested, so that a last line without a newline counts. This needs
		// PHYSFSX_fgets to leave a terminated string even when it returns null.
		unnamed += !read_song_line(line);
		if (!more)
			break;
	}
	if (unnamed)
		con_printf(CON_URGENT, "Song list <%s>: %d lines name no music file; the songs after them move up\n", name,
		           unnamed);
}

static void builtin_song_list()
{
	for (const char *name : {"quelvor.hmp", "briefing.hmp", "endlevel.hmp", "endgame.hmp", "credits.hmp"})
		add_song(name);
	// Two numberings are accepted: for n = 3, game03.hmp, else game2.hmp. The first n with neither
	// file ends the list.
	for (int n = 1; n <= 25; ++n) {
		char name[16];
		std::snprintf(name, sizeof name, "game%02d.hmp", n);
		if (!PHYSFSX_exists(name, 1)) {
			std::snprintf(name, sizeof name, "game%d.hmp", n - 1);
			if (!PHYSFSX_exists(name, 1))
				break;
		}
		add_song(name);
	}
}

void songs_init()
{
	BIMSongs.clear();
	Songs_initialized = 0;
	const char *list = "qkk-z.sng";
	PHYSFSX_file f(PHYSFSX_openReadBuffered(list));
	// Reassigns `list` as well, so that a message about bad lines names the file really opened.
	if (!f)
		f.reset(PHYSFSX_openReadBuffered(list = "quelvor.sng"));
	if (f)
		read_song_list(f.get(), list);
	else
		builtin_song_list();
	if (BIMSongs.size() > MAX_BIM_SONGS && !f)
		BIMSongs.resize(MAX_BIM_SONGS);
	// Zero, as from an empty list file, makes both play functions return early for every music
	// type, the CD included.
	Num_bim_songs = static_cast<int>(BIMSongs.size());
	Songs_initialized = 1;

	music_type_this_run = GameCfg.MusicType;
	if (GameArg.MusicDisabled)
		music_type_this_run = MUSIC_TYPE_NONE;
	else if (GameArg.SoundNoMixer && music_type_this_run == MUSIC_TYPE_CUSTOM)
		music_type_this_run = MUSIC_TYPE_NONE;
	else if (music_type_this_run == MUSIC_TYPE_REDBOOK)
		RBAInit();
	else if (music_type_this_run == MUSIC_TYPE_CUSTOM)
		jukebox_load();
	songs_set_volume(GameCfg.MusicVolume);
}

int songs_music_type()
{
	return music_type_this_run;
}

int songs_play_file(const char *filename, int repeat, void (*hook)())
{
	// Comes before the name is checked, so even a refused file silences the current music.
	songs_stop_all();
	const char *dot = filename ? std::strrchr(filename, '.') : nullptr;
	if (!dot)
		return 0;
	// The hook is not passed on for HMP; only the mixer's formats report their end through it.
	if (!d_stricmp(dot, ".hmp"))
		return digi_win32_play_midi_song(filename, repeat);
	for (const char *e : {".mid", ".ogg", ".flac", ".mp3"})
		if (!d_stricmp(dot, e))
			return mix_play_file(filename, repeat, hook);
	return 0;
}

int songs_play_song(int songnum, int repeat)
{
	songs_init();
	if (!Num_bim_songs)
		return 0;
	// A number outside the menu pieces leaves the current music alone.
	if (songnum < SONG_TITLE || songnum > SONG_CREDITS)
		return Song_playing;
	switch (music_type_this_run) {
	case MUSIC_TYPE_REDBOOK: {
		int track = 0;
		if (songnum == SONG_TITLE)
			track = 2;
		else if (songnum == SONG_CREDITS)
			track = 3;
		if (!track || RBAGetNumberOfTracks() < track)
			return Song_playing;
		// Repeating works through the hook: when the track ends, play_credits_track starts the
		// credits track, which then names the same hook again.
		if (RBAPlayTracks(track, track, repeat ? play_credits_track : nullptr)) {
			Redbook_playing = track;
			Song_playing = songnum;
		}
		return Song_playing;
	}
	case MUSIC_TYPE_CUSTOM: {
		// With no end-of-level piece configured, the level's music plays on.
		if (Song_playing >= SONG_FIRST_LEVEL_SONG && songnum == SONG_ENDLEVEL && !GameCfg.CMMiscMusic[SONG_ENDLEVEL][0])
			return Song_playing;
		Song_playing = -1;
		int ok;
		if (songnum == SONG_TITLE && GameCfg.OrigTrackOrder)
			ok = songs_play_file(GameCfg.CMMiscMusic[songnum], 0, play_credits_track);
		else
			ok = songs_play_file(GameCfg.CMMiscMusic[songnum], repeat, nullptr);
		if (ok)
			Song_playing = songnum;
		return Song_playing;
	}
	case MUSIC_TYPE_BUILTIN: {
		if (Song_playing >= SONG_FIRST_LEVEL_SONG && songnum == SONG_ENDLEVEL &&
		    !(Num_bim_songs > SONG_ENDLEVEL && PHYSFSX_exists(BIMSongs[SONG_ENDLEVEL].filename, 1)))
			return Song_playing;
		Song_playing = -1;
		if (songnum < Num_bim_songs && songs_play_file(BIMSongs[songnum].filename, repeat, nullptr))
			Song_playing = songnum;
		return Song_playing;
	}
	default:
		return -1;
	}
}

// n wrapped into first..last (first <= last).
static int wrap_into(int64_t n, int first, int last)
{
	const int64_t range = static_cast<int64_t>(last) - first + 1;
	// The remainder of a negative number is negative in C++, hence the added range. In 4..10, 3
	// gives -1 + 7 = 6 and wraps to 10, while 11 gives 0 and wraps to 4.
	return static_cast<int>(first + (((n - first) % range) + range) % range);
}

int songs_play_level_song(int levelnum, int offset)
{
	songs_init();
	if (!Num_bim_songs)
		return 0;
	// Levels 1, 2, 3 give 0, 1, 2; level -1 gives 1, the same as level 2. The 64-bit type keeps
	// the negation from overflowing.
	const int64_t songnum = levelnum > 0 ? static_cast<int64_t>(levelnum) - 1 : -static_cast<int64_t>(levelnum);
	switch (music_type_this_run) {
	case MUSIC_TYPE_REDBOOK: {
		const int first = songs_haveq2_cd() ? 4 : 1;
		const int n_tracks = RBAGetNumberOfTracks();
		int track;
		if (!offset) {
			if (Song_playing == SONG_FIRST_LEVEL_SONG + songnum)
				return Song_playing;
			// With first = 4 and 10 tracks, level 9 has songnum 8, and 8 % 7 = 1 selects track 5.
			// The test for too few tracks also prevents a division by zero.
			track = n_tracks < first ? first : static_cast<int>(first + songnum % (n_tracks - first + 1));
		} else {
			track = n_tracks < first ? first : wrap_into(static_cast<int64_t>(Redbook_playing) + offset, first, n_tracks);
		}
		Song_playing = -1;
		if (!RBAEnabled() || track > n_tracks)
			return Song_playing;
		// Plays to the end of the disc, after which the hook starts again from level 1's track.
		if (RBAPlayTracks(track, n_tracks, redbook_first_song_func)) {
			Redbook_playing = track;
			Song_playing = static_cast<int>(SONG_FIRST_LEVEL_SONG + songnum);
		}
		return Song_playing;
	}
	case MUSIC_TYPE_CUSTOM: {
		const int count = GameCfg.CMLevelMusicTrack[1];
		// The count comes from the configuration: below 1 there is nothing to choose from.
		if (count < 1) {
			Song_playing = -1;
			return Song_playing;
		}
		// A reference into the configuration: the position chosen here is stored there.
		int &current = GameCfg.CMLevelMusicTrack[0];
		if (GameCfg.CMLevelMusicPlayOrder == 2) {
			current = d_rand() % count;
		} else if (!offset) {
			if (GameCfg.CMLevelMusicPlayOrder == 0) {
				// In this order a level song plays on across levels. If none is playing, a
				// different level moves to the next track, while the same level again keeps its
				// track.
				if (Song_playing >= SONG_FIRST_LEVEL_SONG)
					return Song_playing;
				if (last_songnum != -1 && last_songnum != songnum)
					current = (current + 1) % count;
				last_songnum = static_cast<int>(songnum);
			} else {
				current = static_cast<int>(songnum % count);
			}
		} else {
			current = wrap_into(static_cast<int64_t>(current) + offset, 0, count - 1);
		}
		Song_playing = -1;
		if (jukebox_play())
			Song_playing = static_cast<int>(SONG_FIRST_LEVEL_SONG + songnum);
		return Song_playing;
	}
	case MUSIC_TYPE_BUILTIN: {
		if (offset)
			return Song_playing;
		if (Num_bim_songs > SONG_FIRST_LEVEL_SONG) {
			// With 25 level songs, level 27 has songnum 26 and wraps to the second of them.
			const int n = static_cast<int>(SONG_FIRST_LEVEL_SONG + songnum % (Num_bim_songs - SONG_FIRST_LEVEL_SONG));
			Song_playing = -1;
			if (songs_play_file(BIMSongs[n].filename, 1, nullptr))
				Song_playing = n;
		}
		return Song_playing;
	}
	default:
		return -1;
	}
}

void songs_stop_all()
{
	// Stops every player whatever the type in force, since songs_init may have changed it after
	// the music started.
	digi_win32_stop_midi_song();
	RBAStop();
	mix_stop_music();
	Song_playing = -1;
}

void songs_pause()
{
	digi_win32_pause_midi_song();
	mix_pause_music();
	if (music_type_this_run == MUSIC_TYPE_REDBOOK)
		RBAPause();
}

void songs_resume()
{
	digi_win32_resume_midi_song();
	mix_resume_music();
	if (music_type_this_run == MUSIC_TYPE_REDBOOK)
		RBAResume();
}

void songs_pause_resume()
{
	if (music_type_this_run == MUSIC_TYPE_REDBOOK)
		RBAPauseResume();
	mix_pause_resume_music();
}

void songs_set_volume(int volume)
{
	digi_win32_set_midi_volume(volume);
	mix_set_music_volume(volume);
}

int songs_is_playing()
{
	return Song_playing;
}

void songs_uninit()
{
	songs_stop_all();
	jukebox_unload();
	BIMSongs.clear();
	BIMSongs.shrink_to_fit();
	Num_bim_songs = 0;
	Songs_initialized = 0;
}

// No disc is known by its identifier here: only the setting selects the first level track 4.
int songs_haveq2_cd()
{
	return GameCfg.OrigTrackOrder ? 1 : 0;
}

void play_credits_track()
{
	// The game clock stands still while the piece loads, so the delay does not count as game time.
	stop_time();
	songs_play_song(SONG_CREDITS, 1);
	start_time();
}

void redbook_first_song_func()
{
	stop_time();
	// Without this, songs_play_level_song would find level 1's song marked as playing and return
	// without starting the track.
	Song_playing = -1;
	songs_play_level_song(1, 0);
	start_time();
}
