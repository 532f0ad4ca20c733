// The jukebox: the list from a playlist or a directory (in or out of the search path), the song
// each order plays, the HUD line, and the next song when one ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "audio/jukebox.h"
#include "audio/songs.h"
#include "music_fixture.h"
#include "util/config.h"
#include "util/physfsx.h"
#include "view/hud.h"

namespace {

// Fixture for the jukebox, whose state is in global settings: CMLevelMusicTrack[0] is the index of
// the current song and CMLevelMusicTrack[1] the number of songs, both -1 when there is no list.
class Jukebox : public music_test::music {
protected:
	void SetUp() override
	{
		music::SetUp();
		// The settings outlive a test, so they are cleared before each one; the -1 values have to
		// be set after that.
		GameCfg = {};
		GameCfg.MusicType = MUSIC_TYPE_CUSTOM;
		GameCfg.CMLevelMusicTrack[0] = GameCfg.CMLevelMusicTrack[1] = -1;
		HUD_nmessages = 0;
	}
	void TearDown() override
	{
		// The songs are shut down before the base fixture takes away what they play on.
		songs_uninit();
		music::TearDown();
	}
	void use_path(const std::string &path)
	{
		std::snprintf(GameCfg.CMLevelMusicPath, sizeof GameCfg.CMLevelMusicPath, "%s", path.c_str());
	}
	void put_hmp(const std::string &rel) { put_song(rel, qtools::demo_song(1, 1, 0, 33, false)); }
	std::string last_hud() const { return HUD_nmessages ? HUD_messages[HUD_nmessages - 1].message : ""; }
};

TEST_F(Jukebox, APlaylistGivesItsLinesThatAreNotCommentsAsTheyStand)
{
	// Line feeds, carriage returns and zero bytes all end a line, and empty lines are skipped. The
	// named files do not exist: entries are not checked when the list is read.
	put("list.M3U", std::string("#EXTM3U comment\na.ogg\n\nb.mp3\r\n/music/with space.flac\r# another") + '\0' + "c.mid");
	use_path(root + "list.M3U");
	jukebox_load();
	EXPECT_EQ(jukebox_songs(), (std::vector<std::string>{"a.ogg", "b.mp3", "/music/with space.flac", "c.mid"}));
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[1], 4);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 0);
	// A playlist named inside the search path is read from its real path.
	use_path("list.M3U");
	jukebox_load();
	EXPECT_EQ(jukebox_numtracks(), 4);
	use_path(root + "missing.m3u");
	jukebox_load();
	EXPECT_EQ(jukebox_numtracks(), 0);
	// A named pipe is no playlist: opening it would wait for a writer for good.
	ASSERT_EQ(mkfifo((root + "pipe.m3u").c_str(), 0600), 0);
	use_path(root + "pipe.m3u");
	jukebox_load();
	EXPECT_EQ(jukebox_numtracks(), 0);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], -1);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[1], -1);
}

TEST_F(Jukebox, ADirectoryGivesItsMusicFilesInOrOutOfTheSearchPath)
{
	// Empty files are enough, since the listing goes by the extension, in either case of letters.
	for (const char *f : {"x.ogg", "y.txt", "z.MID", "w.Flac"})
		put(std::string("music/") + f, "");
	// Outside the search path: mounted for the listing, removed again.
	for (const std::string &path : {root + "music", root + "music/"}) {
		use_path(path);
		jukebox_load();
		EXPECT_EQ(jukebox_songs(), (std::vector<std::string>{"w.Flac", "x.ogg", "z.MID"})) << path;
		// A new path is one that is not mounted, so this shows that the listing took its mount
		// away.
		EXPECT_TRUE(PHYSFSX_isNewPath((root + "music/").c_str())) << path;
	}
	// Inside it.
	use_path("music");
	jukebox_load();
	EXPECT_EQ(jukebox_songs(), (std::vector<std::string>{"w.Flac", "x.ogg", "z.MID"}));
	use_path(root + "nowhere");
	jukebox_load();
	EXPECT_EQ(jukebox_numtracks(), 0);
}

TEST_F(Jukebox, TheSameNumberOfSongsKeepsTheCurrentOneAndAnotherStartsOver)
{
	for (const char *f : {"a.hmp", "b.hmp", "c.hmp"})
		put_hmp(std::string("music/") + f);
	use_path("music");
	jukebox_load();
	GameCfg.CMLevelMusicTrack[0] = 2;
	// Only the number of songs is compared: three again keeps index 2, and a fourth sets it back
	// to 0.
	jukebox_load();
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 2);
	put_hmp("music/d.hmp");
	jukebox_load();
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 0);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[1], 4);
}

TEST_F(Jukebox, PlayingShowsTheNameWholeOrItsLast40Characters)
{
	// With the extension this is 39 characters, just short enough to be shown whole.
	const std::string short_name(35, 's');
	const std::string long_name = std::string(5, 'L') + std::string(36, 'e') + ".hmp";  // 45 characters
	put_hmp("music/" + short_name + ".hmp");
	put_hmp("music/" + long_name);
	use_path("music");
	jukebox_load();
	ASSERT_EQ(jukebox_numtracks(), 2);
	// The list is sorted and a capital L comes before s, so the long name is song 0 and the short
	// one song 1.
	GameCfg.CMLevelMusicTrack[0] = 1;
	ASSERT_EQ(jukebox_play(), 1);
	EXPECT_EQ(last_hud(), "Now playing: " + short_name + ".hmp");
	GameCfg.CMLevelMusicTrack[0] = 0;
	ASSERT_EQ(jukebox_play(), 1);
	// 45 characters less the first 5 leave the last 40, while jukebox_current() still gives the
	// whole name.
	EXPECT_EQ(last_hud(), "Now playing: ..." + long_name.substr(5));
	EXPECT_EQ(std::strlen(jukebox_current()), 45u);
	for (const int bad : {-1, 2}) {
		GameCfg.CMLevelMusicTrack[0] = bad;
		EXPECT_EQ(jukebox_play(), 0) << bad;
	}
}

TEST_F(Jukebox, OneTrackPerLevelLoopsAndTheOtherOrdersMoveOnWhenASongEnds)
{
	for (const char *f : {"a.hmp", "b.hmp", "c.hmp"})
		put_hmp(std::string("music/") + f);
	use_path("music");
	// No jukebox_load() here: starting the level song has to load the list. Level 5 of three songs
	// gives (5 - 1) % 3 = 1.
	GameCfg.CMLevelMusicPlayOrder = 1;
	EXPECT_EQ(songs_play_level_song(5, 0), 9);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 1);
	ASSERT_NE(digi_win32_current_song(), nullptr);
	EXPECT_EQ(digi_win32_current_song()->bLoop, 1);

	GameCfg.CMLevelMusicPlayOrder = 0;
	GameCfg.CMLevelMusicTrack[0] = 2;
	// From the last song the index wraps to 0. The new song is not looped, as it has to end for
	// the next one to follow.
	jukebox_hook_next();
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 0);
	EXPECT_EQ(digi_win32_current_song()->bLoop, 0);
	EXPECT_EQ(last_hud(), "Now playing: a.hmp");

	// This order has no fixed result, so only the range of the index is checked.
	GameCfg.CMLevelMusicPlayOrder = 2;
	for (int i = 0; i < 10; ++i) {
		jukebox_hook_next();
		EXPECT_GE(GameCfg.CMLevelMusicTrack[0], 0);
		EXPECT_LT(GameCfg.CMLevelMusicTrack[0], 3);
	}
	// Without a current song, or without songs, nothing moves.
	GameCfg.CMLevelMusicTrack[0] = -1;
	jukebox_hook_next();
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], -1);
	// The list is now empty while the index still looks usable, so the hook has to look at the
	// list too.
	jukebox_unload();
	GameCfg.CMLevelMusicTrack[0] = 1;
	jukebox_hook_next();
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[0], 1);
}

} // namespace
