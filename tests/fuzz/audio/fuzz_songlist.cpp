// Song lists from outside: every name kept is a music file name of at most 15 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/songs.h"
#include "fuzz_vfs.h"
#include "util/strutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	fuzz_vfs_put("quelvor.sng", data, size);
	songs_init();
	if (Num_bim_songs != static_cast<int>(BIMSongs.size()))
		std::abort();
	for (const bim_song_info &s : BIMSongs) {
		const std::size_t n = strnlen(s.filename, sizeof s.filename);
		const char *dot = std::strrchr(s.filename, '.');
		if (n == 0 || n > 15 || !dot || std::strpbrk(s.filename, " \t\r\n"))
			std::abort();
		bool known = false;
		for (const char *e : {".hmp", ".mid", ".ogg", ".flac", ".mp3"})
			known |= !d_stricmp(dot, e);
		if (!known)
			std::abort();
	}
	songs_uninit();
	return 0;
}
