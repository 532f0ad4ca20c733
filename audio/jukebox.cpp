/*
 * Builds a list of song names from the configured path, either the entries of an .m3u playlist or
 * the music files of a directory, and plays them one at a time. Loading fills the shared list and
 * sets GameCfg.CMLevelMusicTrack, whose element 0 is the index of the current song and element 1
 * the song count, both -1 when nothing was found. jukebox_play starts the song at that index and,
 * unless the play order is 1, passes on a hook that moves the index and calls it again. Until a
 * load has found songs, playing returns 0.
 */
#include "audio/jukebox.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "audio/songs.h"
#include "math/fix.h"
#include "util/config.h"
#include "util/console.h"
#include "util/hudmsg.h"
#include "util/physfsx.h"
#include "util/strutil.h"

const char *const jukebox_exts[] = {".hmp", ".mid", ".ogg", ".flac", ".mp3", nullptr};

// A playlist beyond this is no playlist.
constexpr std::size_t M3U_FILE_MAX = 16 * 1024 * 1024;

static struct {
	std::vector<std::string> list;
	// Playlist entries are played as written; directory entries need `dir` in front.
	bool from_playlist = false;
	std::string dir;  // a directory's path with its separator, put before each entry
} JukeboxSongs;
static int jukebox_init = 1;

static bool ends_with_nocase(const std::string &s, const char *tail)
{
	const std::size_t n = std::strlen(tail);
	// The length test comes first, so the pointer to the tail never falls before the start of a
	// short string.
	return s.size() >= n && !d_stricmp(s.c_str() + s.size() - n, tail);
}

const std::vector<std::string> &jukebox_songs()
{
	return JukeboxSongs.list;
}

void jukebox_unload()
{
	JukeboxSongs.list.clear();
	JukeboxSongs.list.shrink_to_fit();
	JukeboxSongs.from_playlist = false;
	JukeboxSongs.dir.clear();
}

// Appends to the list without clearing it, so jukebox_load unloads first. Returns 1 once the text
// was read, even if it held no entries.
int read_m3u()
{
	const char *cfg_path = GameCfg.CMLevelMusicPath;
	char real[PATH_MAX_Q];
	std::string path;
	// The stream below opens native paths, so a path found through PhysicsFS is translated first;
	// any other is taken as native already.
	if (PHYSFSX_exists(cfg_path, 1) && PHYSFSX_getRealPath(cfg_path, real))
		path = real;
	else
		path.assign(cfg_path, strnlen(cfg_path, PATH_MAX_Q - 1));
	if (!PHYSFSX_isRegularNative(path.c_str()))
		return 0;
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return 0;
	std::string text;
	char chunk[4096];
	// The last, short chunk makes read fail, yet gcount still reports its bytes.
	while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
		text.append(chunk, static_cast<std::size_t>(in.gcount()));
		if (text.size() > M3U_FILE_MAX)
			return 0;
	}
	if (in.bad())
		return 0;
	JukeboxSongs.from_playlist = true;
	try {
		JukeboxSongs.list.reserve(1024);
		std::size_t start = 0;
		while (start < text.size()) {
			// The explicit length 3 keeps the NUL in the separator set. In "a\r\nb" the piece
			// between \r and \n is empty and gets skipped below, so either line ending works.
			std::size_t end = text.find_first_of(std::string("\n\r\0", 3), start);
			if (end == std::string::npos)
				end = text.size();
			if (end > start && text[start] != '#') {
				if (JukeboxSongs.list.size() == JukeboxSongs.list.capacity())
					JukeboxSongs.list.reserve(JukeboxSongs.list.capacity() + JukeboxSongs.list.capacity() / 2);
				JukeboxSongs.list.emplace_back(text, start, end - start);
			}
			start = end + 1;
		}
	} catch (const std::bad_alloc &) {
		// The names read so far stay.
	}
	return 1;
}

void jukebox_load()
{
	if (jukebox_init) {
		JukeboxSongs = {};
		jukebox_init = 0;
	}
	jukebox_unload();
	std::string path = GameCfg.CMLevelMusicPath;
	if (ends_with_nocase(path, ".m3u")) {
		read_m3u();
	} else {
		const char *sep = PHYSFS_getDirSeparator();
		if (!path.empty() && !path.ends_with(sep) && path.size() + std::strlen(sep) < sizeof GameCfg.CMLevelMusicPath)
			path += sep;
		char **list = nullptr;
		PHYSFS_Stat st;
		if (!path.empty() && PHYSFS_stat(path.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
			list = PHYSFSX_findFiles(path.c_str(), jukebox_exts);
		} else if (!path.empty()) {
			// Asked before mounting, so that a directory already in the search path is not
			// unmounted afterwards.
			const int was_new = PHYSFSX_isNewPath(path.c_str());
			if (PHYSFS_mount(path.c_str(), nullptr, 0)) {
				list = PHYSFSX_findabsoluteFiles("", path.c_str(), jukebox_exts);
				if (was_new)
					PHYSFS_unmount(path.c_str());
			}
		}
		for (char **i = list; i && *i; ++i)
			JukeboxSongs.list.emplace_back(*i);
		PHYSFS_freeList(list);
		JukeboxSongs.dir = path;
	}
	const int count = static_cast<int>(JukeboxSongs.list.size());
	if (count > 0) {
		con_printf(CON_DEBUG, "Jukebox: %d music file(s) found in %s\n", count, GameCfg.CMLevelMusicPath);
		// The position survives a reload that finds the same number of songs; a different count
		// starts again at the first.
		if (count != GameCfg.CMLevelMusicTrack[1]) {
			GameCfg.CMLevelMusicTrack[1] = count;
			GameCfg.CMLevelMusicTrack[0] = 0;
		}
	} else {
		GameCfg.CMLevelMusicTrack[0] = -1;
		GameCfg.CMLevelMusicTrack[1] = -1;
		con_printf(CON_DEBUG, "Jukebox music could not be found!\n");
	}
}

int jukebox_play()
{
	const int count = static_cast<int>(JukeboxSongs.list.size());
	const int cur = GameCfg.CMLevelMusicTrack[0];
	if (!count || cur < 0 || cur >= count || JukeboxSongs.list[cur].empty())
		return 0;
	const std::string &entry = JukeboxSongs.list[cur];
	const std::string name = JukeboxSongs.from_playlist ? entry : JukeboxSongs.dir + entry;
	const bool per_level = GameCfg.CMLevelMusicPlayOrder == 1;
	// Order 1 passes no hook, so the index stays on this song.
	if (!songs_play_file(name.c_str(), per_level, per_level ? nullptr : jukebox_hook_next))
		return 0;
	// At most 43 characters: the whole name, or "..." and its last 40 characters.
	char hud_msg_buf[44];
	if (entry.size() <= 39)
		std::snprintf(hud_msg_buf, sizeof hud_msg_buf, "%s", entry.c_str());
	else
		std::snprintf(hud_msg_buf, sizeof hud_msg_buf, "...%s", entry.c_str() + entry.size() - 40);
	HUD_init_message(HUD_MSG_GENERAL, "%s %s", "Now playing:", hud_msg_buf);
	return 1;
}

void jukebox_hook_next()
{
	const int count = static_cast<int>(JukeboxSongs.list.size());
	if (count < 1 || GameCfg.CMLevelMusicTrack[0] == -1)
		return;
	// Order 2 may pick the same song again; the others wrap around, so with 3 songs index 2 is
	// followed by 0.
	if (GameCfg.CMLevelMusicPlayOrder == 2)
		GameCfg.CMLevelMusicTrack[0] = d_rand() % count;
	else
		GameCfg.CMLevelMusicTrack[0] = (GameCfg.CMLevelMusicTrack[0] + 1) % count;
	jukebox_play();
}

// The pointer belongs to the list and is good only until the next load or unload.
const char *jukebox_current()
{
	const int cur = GameCfg.CMLevelMusicTrack[0];
	if (cur < 0 || cur >= static_cast<int>(JukeboxSongs.list.size()))
		return "";
	return JukeboxSongs.list[cur].c_str();
}

int jukebox_is_loaded()
{
	return !JukeboxSongs.list.empty();
}

int jukebox_is_playing()
{
	// The index plus one: 0 for -1, 1 for the first song. It reflects the chosen position, not the
	// state of the audio.
	return GameCfg.CMLevelMusicTrack[0] + 1;
}

int jukebox_numtracks()
{
	return static_cast<int>(JukeboxSongs.list.size());
}

void jukebox_list()
{
	if (JukeboxSongs.list.empty()) {
		con_printf(CON_DEBUG, "* No songs have been found\n");
		return;
	}
	for (const std::string &s : JukeboxSongs.list)
		con_printf(CON_DEBUG, "* %s\n", s.c_str());
}
