#pragma once
// The game's movies and their libraries.

void init_movies();
