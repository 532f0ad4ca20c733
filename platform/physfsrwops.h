#pragma once
// SDL read-write streams over files of the search path, so that SDL-based readers (the movie
// player) read through the virtual file system. Failures leave their text in SDL_GetError.
#include <SDL.h>
#include <physfs.h>

SDL_RWops *PHYSFSRWOPS_openRead(const char *name);
SDL_RWops *PHYSFSRWOPS_openWrite(const char *name);
SDL_RWops *PHYSFSRWOPS_openAppend(const char *name);
// Wraps an open handle; the stream's close closes it.
SDL_RWops *PHYSFSRWOPS_makeRWops(PHYSFS_File *handle);
