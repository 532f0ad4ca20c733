#pragma once
// The game's movies and their libraries.

// The movie libraries "intro", "other" and "robots", and the present mission's extra robot
// library (empty until a mission names one); each file is "NAME-h.mvl", or "NAME-l.mvl" for
// low-resolution movies.
constexpr int N_MOVIE_LIBS = 4;
extern char movielib_files[N_MOVIE_LIBS][13];

void init_movies();
