#pragma once
// The end of a frame: the screen palette, the screen tint that stands in for palette effects and
// gamma, the flip, and screenshots.
// Part of the OpenGL back end with the other OpenGL modules; loading a palette comes back here
// for the screen tint.
#include <cstdint>

// The installed screen palette, 256 x red, green, blue, 0 to 63.
extern uint8_t gr_current_pal[256 * 3];
// The tint in palette steps (at least 0), the same as fractions of full intensity, and whether
// it is drawn.
extern int ogl_brightness_r, ogl_brightness_g, ogl_brightness_b;
extern float last_r, last_g, last_b;
extern int do_pal_step;

// What the end of a frame needs from higher layers; each may be null.
struct screen_hooks_t {
	void (*hud_message)(int msg_class, const char *text);  // show the player a message
	void (*stop_time)();
	void (*start_time)();
	const char *(*game_text)(int index);                     // an entry of the game text table
	void (*draw_render_stats)(const char *const lines[4]);   // "-renderstats": draw the lines
};
extern screen_hooks_t screen_hooks;

// Installs a palette as the screen palette (components above 63 become 63), recomputes the
// tint with no step and invalidates the colour-search cache.
void gr_palette_load(const uint8_t *pal);
// Steps may be negative; the gamma level is added to each.
void gr_palette_step_up(int r, int g, int b);
// Forgets the tint (graphics shut-down).
void gr_palette_clear_tint();
// Lays the tint over the whole screen.
void ogl_do_palfx();
void gr_flip();
// Saves the screen as "screenshots/scrnNNNN.tga", numbered past the files already there. The
// frame is read back at the next flip, before the buffers are swapped: some drivers give a
// front buffer that reads black.
void save_screen_shot(int silent);
// Reads the screen's pixels back and writes them as an uncompressed 24-bit TGA file.
void write_bmp(const char *savename, int w, int h);
// The four statistics lines of "-renderstats", handed to the drawing hook.
void ogl_texture_stats();
