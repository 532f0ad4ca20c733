/*
 * Adds the movie libraries to the file search path, unless movies are switched off; one that
 * cannot be added is only logged.
 */
#include "main/movie.h"

#include <cstdio>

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
		// The first high-resolution library becomes "intro-h.mvl".
		std::snprintf(filename, sizeof filename, "%.12s-%s.mvl", movielib_files[i], GameArg.GfxHiresMovies ? "h" : "l");
		if (!PHYSFSX_addRelToSearchPath(filename, 1))
			con_printf(CON_URGENT, "Can't open movielib <%s>: %s\n", filename, PHYSFSX_lastError());
	}
}
