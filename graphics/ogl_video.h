#pragma once
// The video mode and the window: start-up of the graphics layer (loading the OpenGL library),
// the SDL window with its OpenGL attributes, mode changes, full screen, the driver's strings.
// Part of the OpenGL back end with the other OpenGL modules, which reset their state on a mode
// change.
#include <cstdint>

// Whether a video mode has been set since start-up, and whether graphics are started.
extern int gl_initialized;
extern int gr_installed;
// The SDL video flags: OpenGL, plus full screen and no frame as chosen.
extern uint32_t sdl_video_flags;
// Width of lines and points in pixels: min(width / 640, height / 480), at least 1.
extern int linedotscale;
// The driver's identification strings, read after every mode set ("" before).
extern const char *gl_vendor;
extern const char *gl_renderer;
extern const char *gl_version;
extern const char *gl_extensions;
// The driver's largest texture anisotropy, when it has the extension.
extern float ogl_maxanisotropy;

constexpr int GR_MAX_MODES = 50;

// What mode changes need from the font layers; each may be null.
struct gr_video_hooks_t {
	void (*remap_fonts)();                     // rebuild the colour and one-colour fonts
	void (*choose_game_fonts)(int w, int h);   // load the game fonts for a screen size
};
extern gr_video_hooks_t gr_video_hooks;

// mode is width << 16 | height; 0 opens no window yet. Returns 0, or -1 when already started.
int gr_init(uint32_t mode);
void gr_close();
// Mode 0 does nothing. A mode SDL refuses becomes 640 by 480 (and Game_screen_mode with it).
int gr_set_mode(uint32_t mode);
// The same, but when SDL cannot set the mode it returns -1 (SDL_GetError tells why) instead of
// ending the program; the screen then needs another mode set before it is used.
int gr_try_set_mode(uint32_t mode);
int gr_check_mode(uint32_t mode);
// The full-screen OpenGL modes SDL offers, at most GR_MAX_MODES; returns the count.
int gr_list_modes(uint32_t modes[GR_MAX_MODES]);
// Returns 1 when now full screen.
int gr_toggle_fullscreen();
int gr_check_fullscreen();
// The OpenGL attributes from the configuration; they take effect at the next mode set.
void gr_set_attributes();
int ogl_init_window(int w, int h);
// Reads the driver's strings and applies the switches they imply.
void ogl_get_verinfo();
// Keeps the "-tmap" choice; it has no effect on drawing.
void select_tmap(const char *type);
