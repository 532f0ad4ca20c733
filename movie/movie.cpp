#include "movie/movie.h"

#include <cstdio>
#include <cstring>

#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"

char movielib_files[N_MOVIE_LIBS][13] = {"intro", "other", "robots", ""};

void init_movies()
{
	if (GameArg.SysNoMovies)
		return;
	for (int i = 0; i < N_MOVIE_LIBS - 1; ++i) {
		char filename[24];
		std::snprintf(filename, sizeof filename, "%.12s-%s.mvl", movielib_files[i], GameArg.GfxHiresMovies ? "h" : "l");
		if (!PHYSFSX_addRelToSearchPath(filename, 1))
			con_printf(CON_URGENT, "Can't open movielib <%s>: %s\n", filename, PHYSFSX_lastError());
	}
}

int PlayMovie(const char *filename, int must_have)
{
	if (GameArg.SysNoMovies)
		return MOVIE_NOT_PLAYED;
	char name[13];
	if (std::snprintf(name, sizeof name, std::strchr(filename, '.') ? "%s" : "%s.mve", filename) >= static_cast<int>(sizeof name))
		return MOVIE_NOT_PLAYED;
	PHYSFSX_file f{PHYSFSX_openReadBuffered(name)};
	if (!f) {
		if (must_have)
			con_printf(CON_URGENT, "Can't open movie <%s>: %s\n", name, PHYSFSX_lastError());
		return MOVIE_NOT_PLAYED;
	}
	// There is no movie player yet: a movie that exists is not played either.
	return MOVIE_NOT_PLAYED;
}
