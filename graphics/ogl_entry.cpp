/*
 * Resolves OpenGL at run time: dlopen opens the library and each name in DGL_FUNCTIONS gets a
 * pointer with a leading d, null until its symbol is found. ogl_init_load_library has to succeed
 * before the pointers are called, and unloading nulls them again.
 */
#include "graphics/ogl_entry.h"

#include <SDL.h>
#include <dlfcn.h>

#include "util/error.h"

#define DGL_DEFINE(name) decltype(&::name) d##name = nullptr;
DGL_FUNCTIONS(DGL_DEFINE)
#undef DGL_DEFINE

void *(*dwglGetProcAddress)(const char *name) = nullptr;

const char *OglLibPath = "libGL.so.1";
int ogl_rt_loaded = 0;

static void *ogl_module = nullptr;

static void clear_entry_points()
{
#define DGL_CLEAR(name) d##name = nullptr;
	DGL_FUNCTIONS(DGL_CLEAR)
#undef DGL_CLEAR
	dwglGetProcAddress = nullptr;
}

bool OpenGL_LoadLibrary(bool load)
{
	if (!load) {
		clear_entry_points();
		if (ogl_module)
			dlclose(ogl_module);
		ogl_module = nullptr;
		ogl_rt_loaded = 0;
		return true;
	}
	clear_entry_points();
	ogl_module = dlopen(OglLibPath, RTLD_NOW | RTLD_LOCAL);
	if (!ogl_module)
		return false;
	// The library's own symbol look-up: SDL's answers with a pointer even for unknown names.
#define DGL_LOAD(name) d##name = reinterpret_cast<decltype(d##name)>(dlsym(ogl_module, #name));
	DGL_FUNCTIONS(DGL_LOAD)
#undef DGL_LOAD
	dwglGetProcAddress = SDL_GL_GetProcAddress;
	ogl_rt_loaded = 1;
	return true;
}

void ogl_init_load_library()
{
	if (ogl_rt_loaded)
		return;
	if (!OpenGL_LoadLibrary(true))
		Error("Opengl: error loading %s\n", OglLibPath);
	// dglEnd stands for the whole set: if it did not resolve, the library is closed again before
	// the error is raised.
	if (!dglEnd) {
		OpenGL_LoadLibrary(false);
		Error("Opengl: Functions not imported\n");
	}
}
