#pragma once
// The game's movies and their libraries.

// The movie libraries "intro", "other" and "robots", and the present mission's extra robot
// library (empty until a mission names one); each file is "NAME-h.mvl", or "NAME-l.mvl" for
// low-resolution movies.
constexpr int N_MOVIE_LIBS = 4;
extern char movielib_files[N_MOVIE_LIBS][13];

enum movie_result { MOVIE_NOT_PLAYED = 0, MOVIE_PLAYED_FULL = 1, MOVIE_ABORTED = 2 };

void init_movies();
// Plays a movie full-screen; ".mve" is added to a name without a dot. A missing movie is
// logged when the caller must have it.
int PlayMovie(const char *filename, int must_have);
