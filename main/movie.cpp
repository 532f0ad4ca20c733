#include "main/movie.h"

// The movie libraries are looked for with the movie work.
void init_movies() {}
