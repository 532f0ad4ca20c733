// The music manager: which song each request plays for each music type, with real song files
// in a temporary directory, a CD drive of our own and the jukebox over a directory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "audio/jukebox.h"
#include "audio/songs.h"
#include "util/console.h"
#include "fake_cd.h"
#include "music_fixture.h"
#include "util/args.h"
#include "util/config.h"

namespace {

// One request and what it should leave playing: the song number, and the HMP file by name,
// the CD range as "cd FIRST-LAST", or "-" for nothing.
struct step {
	char kind;  // 'l' level song (arg level, skip), 's' other song (arg song, skip = repeat)
	int arg, skip;
	// Compared with the request's result and with songs_is_playing after it, so a request that
	// leaves the old song running expects the old song's number. Level songs count from 5, and -1
	// means no song.
	int want;
	std::string plays;
};

// One row of the table. Its steps run in order on the same music state, so a step's expectation
// depends on the steps before it. The types are 0 for none, 1 for the built-in files, 2 for CD and
// 3 for the jukebox.
struct songs_case {
	const char *what;
	int type;
	std::vector<std::string> files;  // HMP files of the search path; "jukebox/..." for the jukebox
	std::vector<step> steps;
	// With 1 the CD levels begin at track 4, so level 3 is 4 + 2 = 6; with 0 level 3 is track 3.
	int orig_track_order = 0;
	// 0 leaves the drive list empty, which differs from a drive without a disc.
	int cd_tracks = 0;
	// For the jukebox: 0 continuous, 1 one track per level, 2 random.
	int order = 0;
	std::vector<std::string> misc = {};  // the jukebox's files for songs 0 to 4
};

void PrintTo(const songs_case &c, std::ostream *os)
{
	*os << c.what;
}

// In the order of their song numbers, 0 to 4.
const std::vector<std::string> fixed_songs = {"quelvor.hmp", "briefing.hmp", "endlevel.hmp", "endgame.hmp", "credits.hmp"};

std::vector<std::string> with_fixed(std::vector<std::string> more, const std::string &leave_out = "")
{
	std::vector<std::string> all;
	for (const std::string &f : fixed_songs)
		if (f != leave_out)
			all.push_back(f);
	all.insert(all.end(), more.begin(), more.end());
	return all;
}

// Objects at this level are initialised from top to bottom: this list reads fixed_songs, and cases
// copies this list. Moving either definition would use a vector before it is built.
const std::vector<std::string> five_levels = with_fixed({"game01.hmp", "game02.hmp", "game03.hmp", "game04.hmp", "game05.hmp"});

// A level's song is its index, wrapped over the level songs, plus 5: level 7 with five songs gives
// 6 mod 5 = 1, song 6. With three songs level 4 gives 3 mod 3 = 0, song 5. On CD the number still
// follows the level, while skips move the starting track and wrap between the first level track
// and the last. In the continuous jukebox, -2 from index 0 of three wraps to index 1,
// jukebox/b.hmp, and the song number stays that of the level.
const songs_case cases[] = {
	{"level 7 plays game02.hmp (index 6 mod 5)", 1, five_levels, {{'l', 7, 0, 6, "game02.hmp"}}},
	{"secret level -2 plays level song 2", 1, five_levels, {{'l', -2, 0, 7, "game03.hmp"}}},
	{"a skip keeps the built-in level song", 1, five_levels, {{'l', 1, 0, 5, "game01.hmp"}, {'l', 1, 1, 5, "game01.hmp"}}},
	{"game%d.hmp with n - 1 where game%02d.hmp is missing", 1, with_fixed({"game0.hmp", "game1.hmp", "game03.hmp"}),
	 {{'l', 2, 0, 6, "game1.hmp"}, {'l', 3, 0, 7, "game03.hmp"}, {'l', 4, 0, 5, "game0.hmp"}}},
	{"no level song without level files", 1, fixed_songs, {{'l', 1, 0, -1, "-"}}},
	{"the end-level song without its file leaves the level music playing", 1,
	 with_fixed({"game01.hmp"}, "endlevel.hmp"),
	 {{'l', 1, 0, 5, "game01.hmp"}, {'s', SONG_ENDLEVEL, 0, 5, "game01.hmp"}, {'s', SONG_TITLE, 1, 0, "quelvor.hmp"},
	  {'s', SONG_ENDLEVEL, 0, -1, "-"}}},
	{"the end-level song with its file replaces the level music", 1, five_levels,
	 {{'l', 1, 0, 5, "game01.hmp"}, {'s', SONG_ENDLEVEL, 0, 2, "endlevel.hmp"}}},
	{"CD: a disc of 12 tracks plays level 3 from track 3", 2, five_levels, {{'l', 3, 0, 7, "cd 3-12"}}, 0, 12},
	{"CD: with the original track order level 3 plays from track 6", 2, five_levels, {{'l', 3, 0, 7, "cd 6-12"}}, 1, 12},
	{"CD: a skip of -1 from track 4 with first track 4 plays track 12", 2, five_levels,
	 {{'l', 1, 0, 5, "cd 4-12"}, {'l', 1, -1, 5, "cd 12-12"}, {'l', 1, 1, 5, "cd 4-12"}}, 1, 12},
	{"CD: the level whose song plays keeps it", 2, five_levels, {{'l', 2, 0, 6, "cd 2-12"}, {'l', 2, 0, 6, "cd 2-12"}}, 0, 12},
	{"CD: the title is track 2, the credits track 3, the briefing is not on CD", 2, five_levels,
	 {{'s', SONG_TITLE, 1, 0, "cd 2-2"}, {'s', SONG_BRIEFING, 1, 0, "cd 2-2"}, {'s', SONG_CREDITS, 1, 4, "cd 3-3"}}, 0, 12},
	{"CD: a disc shorter than the first level track plays nothing", 2, five_levels, {{'l', 1, 0, -1, "-"}}, 1, 3},
	{"jukebox, continuous order across non-level songs", 3,
	 with_fixed({"jukebox/a.hmp", "jukebox/b.hmp", "jukebox/c.hmp", "title.hmp"}),
	 {{'l', 1, 0, 5, "jukebox/a.hmp"}, {'s', SONG_TITLE, 1, 0, "title.hmp"}, {'l', 2, 0, 6, "jukebox/b.hmp"},
	  {'s', SONG_TITLE, 1, 0, "title.hmp"}, {'l', 2, 0, 6, "jukebox/b.hmp"}, {'l', 3, 0, 6, "jukebox/b.hmp"},
	  {'l', 3, 1, 7, "jukebox/c.hmp"}, {'l', 3, 1, 7, "jukebox/a.hmp"}, {'l', 3, -2, 7, "jukebox/b.hmp"}},
	 0, 0, 0, {"title.hmp"}},
	{"jukebox, one track per level", 3, with_fixed({"jukebox/a.hmp", "jukebox/b.hmp"}),
	 {{'l', 1, 0, 5, "jukebox/a.hmp"}, {'l', 4, 0, 8, "jukebox/b.hmp"}, {'l', 3, 0, 7, "jukebox/a.hmp"}}, 0, 0, 1},
	{"jukebox: the end-level song without a file of its own leaves the level music", 3,
	 with_fixed({"jukebox/a.hmp", "end.hmp"}),
	 {{'l', 1, 0, 5, "jukebox/a.hmp"}, {'s', SONG_ENDLEVEL, 0, 5, "jukebox/a.hmp"}}},
	{"jukebox: the end-level song with a file of its own replaces it", 3, with_fixed({"jukebox/a.hmp", "end.hmp"}),
	 {{'l', 1, 0, 5, "jukebox/a.hmp"}, {'s', SONG_ENDLEVEL, 0, 2, "end.hmp"}}, 0, 0, 0, {"", "", "end.hmp"}},
	{"jukebox without songs: random order plays nothing", 3, fixed_songs, {{'l', 1, 0, -1, "-"}, {'l', 1, 1, -1, "-"}}, 0, 0, 2},
	{"no music", 0, five_levels, {{'l', 1, 0, -1, "-"}, {'s', SONG_TITLE, 1, -1, "-"}}},
};

class SongFiles : public music_test::music {
protected:
	// From a song's track count to the file it was written to; put_files fills it and playing()
	// reads it.
	std::map<int, std::string> by_tracks;

	void SetUp() override
	{
		music::SetUp();
		GameCfg = {};
		GameCfg.MusicVolume = 8;
		// Must follow the clearing above, which leaves 0, a valid list index; -1 is none.
		GameCfg.CMLevelMusicTrack[0] = GameCfg.CMLevelMusicTrack[1] = -1;
		GameArg = {};
		RBASetDrive(&fake_cd::ops);
	}

	void TearDown() override
	{
		// Music and CD are shut down while the fake drive is still installed, and the base fixture
		// goes last.
		songs_uninit();
		RBAExit();
		RBASetDrive(nullptr);
		music::TearDown();
	}

	// Each file gets its own track count, so the song playing tells which file it came from.
	void put_files(const std::vector<std::string> &files)
	{
		for (std::size_t i = 0; i < files.size(); ++i) {
			qtools::hmp_song s;
			// File i gets i + 1 tracks, so that even the first has one for its notes. The
			// numbering starts again with each call, so a second call in one test would overwrite
			// the names of the first.
			s.tracks.resize(i + 1);
			// One note, key 60, switched on at 0 and off at 960; the further tracks stay empty and
			// serve the count alone.
			s.tracks[0].events = {{0, {0x90, 60, 100}}, {960, {0x80, 60, 0}}};
			put_song(files[i], s);
			by_tracks[static_cast<int>(i + 1)] = files[i];
		}
	}

	std::string playing() const
	{
		// A song from a file is looked for first, and the drives are asked only when there is
		// none. A track count that put_files did not hand out reads "unknown" rather than passing
		// for silence.
		if (hmp_file *h = digi_win32_current_song()) {
			auto f = by_tracks.find(h->num_trks);
			return f == by_tracks.end() ? "unknown" : f->second;
		}
		// The last track is first + count - 1: a start at 3 with 10 tracks reads "cd 3-12".
		for (const fake_cd::drive &d : fake_cd::drives)
			if (d.state == CD_PLAYING)
				return "cd " + std::to_string(d.play_first) + "-" + std::to_string(d.play_first + d.play_count - 1);
		return "-";
	}
};

class Songs : public SongFiles, public ::testing::WithParamInterface<songs_case> {};

TEST_P(Songs, EachRequestPlaysTheSongOfItsMusicType)
{
	const songs_case &c = GetParam();
	put_files(c.files);
	GameCfg.MusicType = c.type;
	GameCfg.OrigTrackOrder = c.orig_track_order;
	GameCfg.CMLevelMusicPlayOrder = c.order;
	std::snprintf(GameCfg.CMLevelMusicPath, sizeof GameCfg.CMLevelMusicPath, "jukebox");
	for (std::size_t i = 0; i < c.misc.size(); ++i)
		std::snprintf(GameCfg.CMMiscMusic[i], sizeof GameCfg.CMMiscMusic[i], "%s", c.misc[i].c_str());
	// The drive list outlives a test, so drives left by an earlier one are removed.
	fake_cd::drives.clear();
	if (c.cd_tracks)
		fake_cd::drives.push_back({.tracks = fake_cd::audio_disc(c.cd_tracks)});
	// There is no songs_init call here: the first request has to start the music itself, so files,
	// settings and drive must be in place by now.
	for (std::size_t i = 0; i < c.steps.size(); ++i) {
		const step &s = c.steps[i];
		const int got = s.kind == 'l' ? songs_play_level_song(s.arg, s.skip) : songs_play_song(s.arg, s.skip);
		EXPECT_EQ(got, s.want) << "step " << i;
		EXPECT_EQ(songs_is_playing(), s.want) << "step " << i;
		// Checks what really sounds, which the two song numbers above cannot show.
		EXPECT_EQ(playing(), s.plays) << "step " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, Songs, ::testing::ValuesIn(cases));

TEST_F(SongFiles, TheSongListNamesMusicFilesByTheirFirstWord)
{
	// Both lists exist, and the names must come from qkk-z.sng alone.
	put("quelvor.sng", "ignored.hmp\n");
	// Mixes the line ends \r\n, \n and a lone \r, leaves the last line open, and puts blanks or a
	// tab around the names. An upper-case extension counts, .wav does not.
	put("qkk-z.sng", std::string("  title.hmp first word only\r\n"
	                             "noextension\n"
	                             "sound.wav\n"
	                             "\n"
	                             "a234567890123456.hmp\n"
	                             "Brief.HMP\r") +
	                     std::string(79, 'x') + "end.ogg\n"
	                     "x.flac\tmore\n"
	                     "y.mid\nz.mp3");
	// Emptied so that the message found below can only come from this songs_init.
	std::memset(con_buffer, 0, sizeof con_buffer);
	songs_init();
	std::vector<std::string> names;
	for (const bim_song_info &b : BIMSongs)
		names.push_back(b.filename);
	// The long line's rest is a line of its own; the 16-character name is cut to 15 and loses its extension.
	EXPECT_EQ(names, (std::vector<std::string>{"title.hmp", "Brief.HMP", "end.ogg", "x.flac", "y.mid", "z.mp3"}));
	EXPECT_EQ(Num_bim_songs, 6);
	bool told = false;
	for (const console_buffer &b : con_buffer)
		told |= std::string(b.line) == "Song list <qkk-z.sng>: 4 lines name no music file; the songs after them move up";
	EXPECT_TRUE(told);
	// With the list file emptied both requests return 0, unlike the -1 of the no-music case, whose
	// song list has entries.
	put("qkk-z.sng", "");
	EXPECT_EQ(songs_play_song(SONG_TITLE, 1), 0);
	EXPECT_EQ(songs_play_level_song(1, 0), 0);
}

TEST_F(SongFiles, TheBuiltInListEndsAtTheFirstMissingLevelSong)
{
	std::vector<std::string> files = fixed_songs;
	for (int n = 1; n <= 25; ++n)
		files.push_back((n < 10 ? "game0" : "game") + std::to_string(n) + ".hmp");
	// Empty files will do, as building the list takes no song data from them.
	for (const std::string &f : files)
		put(f, "");
	songs_init();
	// 5 fixed songs and 25 levels; the last index is 5 + 24 = 29.
	EXPECT_EQ(Num_bim_songs, 30);
	EXPECT_STREQ(BIMSongs[29].filename, "game25.hmp");
	songs_uninit();
	EXPECT_EQ(Num_bim_songs, 0);
	EXPECT_EQ(Songs_initialized, 0);
}

// The options change the music of this run; the configuration keeps the player's choice.
TEST_F(SongFiles, NoMusicAndNoMixerOverruleTheTypeForThisRunOnly)
{
	put_files(five_levels);
	// Disabling music turns types 1 and 3 into 0. Going without the mixer does so for the jukebox,
	// but leaves the built-in songs at 1.
	struct row {
		int type, nomusic, nomixer, want;
	} rows[] = {{1, 1, 0, 0}, {3, 1, 0, 0}, {3, 0, 1, 0}, {1, 0, 1, 1}, {2, 0, 0, 2}};
	for (const row &r : rows) {
		GameCfg.MusicType = r.type;
		GameArg.MusicDisabled = r.nomusic;
		GameArg.SoundNoMixer = r.nomixer;
		// Runs again for each row without songs_uninit, so it has to take up changed options even
		// when already initialised.
		songs_init();
		EXPECT_EQ(songs_music_type(), r.want) << r.type << r.nomusic << r.nomixer;
		EXPECT_EQ(GameCfg.MusicType, r.type);
	}
	// The last row left type 2 and music allowed. No songs_init follows, so the request itself
	// must heed the option.
	GameCfg.MusicType = 1;
	GameArg.MusicDisabled = 1;
	EXPECT_EQ(songs_play_level_song(1, 0), -1);
	EXPECT_EQ(playing(), "-");
}

TEST_F(SongFiles, StopPauseAndVolumeReachTheSongPlaying)
{
	put_files(five_levels);
	GameCfg.MusicType = 1;
	ASSERT_EQ(songs_play_song(SONG_BRIEFING, 1), SONG_BRIEFING);
	songs_set_volume(2);
	// The setting of 2 has to arrive as 2 * 16 = 32.
	EXPECT_EQ(midi_volume, 32);
	songs_pause();
	// Asks the stream itself; a paused song remains the current one, so its handle can still be
	// used.
	EXPECT_TRUE(midi_stream_is_paused(digi_win32_current_song()->hmidi));
	songs_resume();
	EXPECT_FALSE(midi_stream_is_paused(digi_win32_current_song()->hmidi));
	songs_stop_all();
	EXPECT_EQ(songs_is_playing(), -1);
	EXPECT_EQ(playing(), "-");
}

} // namespace
