#pragma once
// The game's movies: the movie libraries on the search path, a named movie played full-screen
// as a modal window with pause and escape, its frames shown scaled through OpenGL with the
// subtitles over them, and the small looping robot movies of the briefings.
// Plays through the movie player, stops the game's sounds and music, and shows its frames
// through the OpenGL back end.

// The movie libraries "intro", "other" and "robots", and the present mission's extra robot
// library (empty until a mission names one); each file is "NAME-h.mvl", or "NAME-l.mvl" for
// low-resolution movies.
constexpr int N_MOVIE_LIBS = 4;
extern char movielib_files[N_MOVIE_LIBS][13];

enum movie_result { MOVIE_NOT_PLAYED = 0, MOVIE_PLAYED_FULL = 1, MOVIE_ABORTED = 2 };

void init_movies();
// Puts the mission's robot movie library on the search path in place of the last mission's.
void init_extra_robot_movie(const char *movielib);
void close_extra_robot_movie();

// Plays a movie full-screen; ".mve" is added to a name without a dot. A missing movie is
// logged when the caller must have it.
int PlayMovie(const char *filename, int must_have);

// The briefing's robot movie, without sound, drawn at (W / 2.3, H / 2.3) of the screen: 1 when
// it is ready. Each RotateRobot draws its next frame and starts it again at its end (0 when it
// cannot go on).
int InitRobotMovie(const char *filename);
int RotateRobot();
void DeInitRobotMovie();
