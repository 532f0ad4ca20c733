/*
 * Plays full-screen movies and the looping robot movie through the MVE player, and puts the movie
 * archives on the PhysicsFS search path. PlayMovie quiets the game's sound and calls RunMovie,
 * whose window steps the player on each draw event. The player reads and shows its data through
 * the callbacks registered here. The robot movie has no window of its own: InitRobotMovie, then
 * RotateRobot for each step, then DeInitRobotMovie. Both ways share the player, gr_palette and the
 * one movie texture.
 */
#include "movie/movie.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/digi.h"
#include "audio/songs.h"
#include "data/gamefont.h"
#include "data/text.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "movie/mveplay.h"
#include "movie/subtitles.h"
#include "platform/event.h"
#include "platform/game_screen_hooks.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/physfsrwops.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"

// Base names without the resolution suffix and extension that lib_name adds. The last slot belongs
// to the extra robot library, and an empty name there means that none is open.
char movielib_files[N_MOVIE_LIBS][13] = {"intro", "other", "robots", ""};

namespace {

constexpr int EXTRA_ROBOT_LIB = N_MOVIE_LIBS - 1;
constexpr int KEY_META_P = KEY_METAED | KEY_P;

struct movie_window_data {
	int result;   // 1 while playing; then the last step's result
	int aborted;  // Escape, or closed while quitting
	int paused;
	int frame_num;  // frames shown so far
};

// The robot movie of a briefing page.
SDL_RWops *RoboFile = nullptr;
// The palette in effect when the last frame was shown.
uint8_t old_pal[PALETTE_BYTES];
// Movie frames go through one texture, updated in place.
ogl_texture *movie_texture = nullptr;

// Clearing the pointer makes a second call harmless and lets the next frame create a new texture.
void free_movie_texture()
{
	if (movie_texture)
		ogl_freetexture(movie_texture);
	movie_texture = nullptr;
}

// Returns 1 only when all of count has arrived, collecting short reads: 6 and then 4 bytes satisfy
// a request for 10. At the end of the file or on an error it returns 0, with buf perhaps partly
// filled.
int FileRead(void *handle, void *buf, unsigned count)
{
	auto *out = static_cast<unsigned char *>(buf);
	while (count > 0) {
		const int got = SDL_RWread(static_cast<SDL_RWops *>(handle), out, 1, static_cast<int>(count));
		if (got <= 0)
			return 0;
		out += got;
		count -= static_cast<unsigned>(got);
	}
	return 1;
}

void *MPlayAlloc(unsigned size)
{
	return std::malloc(size);
}

void MPlayFree(void *p)
{
	std::free(p);
}

// Scales a frame to the screen and draws it, where a dstx or dsty of -1 centres it on that axis. A
// 320 × 200 frame and movie on a 640 × 480 screen, centred both ways, get scale 640 / 320 = 2 and
// are drawn 640 × 400 at (0, 40).
void MovieShowFrame(unsigned char *buf, int dstx, int dsty, int bufw, int bufh, int sw, int sh)
{
	// The first frame after a palette change waits for the palette to reach the screen.
	if (std::memcmp(old_pal, gr_palette, PALETTE_BYTES) != 0) {
		// This frame is dropped, not kept for later. The palette is loaded after the step that led
		// here, so the next frame finds both copies equal and is drawn.
		std::memcpy(old_pal, gr_palette, PALETTE_BYTES);
		return;
	}
	// A movie without its screen size shows at its frames' size.
	if (sw <= 0 || sh <= 0) {
		sw = bufw;
		sh = bufh;
	}
	const float W = static_cast<float>(SWIDTH), H = static_cast<float>(SHEIGHT);
	const float w = static_cast<float>(bufw), h = static_cast<float>(bufh);
	float scale;
	if (dstx == -1 && dsty == -1)
		scale = static_cast<float>(sw) / h > W / H ? W / static_cast<float>(sw) : H / h;
	else
		scale = W / w < H / h ? W / static_cast<float>(sw) : H / static_cast<float>(sh);
	if (dstx == -1)
		dstx = static_cast<int>(static_cast<float>(SWIDTH / 2) - w * scale / 2);
	if (dsty == -1)
		dsty = static_cast<int>(static_cast<float>(SHEIGHT / 2) - h * scale / 2);

	MVE_videoSpec spec;
	MVE_getVideoSpec(&spec);
	grs_bitmap source;
	// The row size is in bytes: a true-colour pixel takes two and a palette index one.
	gr_init_bitmap(&source, spec.truecolor ? BM_RGB15 : BM_LINEAR, 0, 0, bufw, bufh, spec.truecolor ? bufw * 2 : bufw,
	               buf);
	if (!movie_texture) {
		movie_texture = ogl_get_free_texture();
		ogl_init_texture(movie_texture, 0, 0, 0);
	}
	// Without blending the frame replaces what lies beneath it. It is switched back on for the
	// drawing that follows.
	if (gl_initialized)
		dglDisable(GL_BLEND);
	ogl_ubitblt_kept(static_cast<int>(w * scale), static_cast<int>(h * scale), dstx, dsty, &source,
	                 &grd_curcanv->cv_bitmap, GameCfg.MovieTexFilt, movie_texture);
	if (gl_initialized)
		dglEnable(GL_BLEND);
}

// first and count are in palette entries of three bytes: first 16 and count 2 write bytes 48 to
// 53. Only gr_palette changes here; the caller of the step loads it to the screen.
void MovieSetPalette(const unsigned char *p, int first, int count)
{
	if (count == 0)
		return;
	// Entry 0 stays black and 255 a dark grey, whatever the movie says.
	gr_palette[0] = gr_palette[1] = gr_palette[2] = 0;
	gr_palette[255 * 3] = gr_palette[255 * 3 + 1] = gr_palette[255 * 3 + 2] = 50;
	std::memcpy(gr_palette + first * 3, p, static_cast<std::size_t>(count) * 3);
}

// Both kinds of playback register this same set before they prepare a movie.
void set_player_callbacks()
{
	MVE_ioCallbacks(FileRead);
	MVE_memCallbacks(MPlayAlloc, MPlayFree);
	MVE_sfCallbacks(MovieShowFrame);
	MVE_palCallbacks(MovieSetPalette);
}

// Any key that the default handler does not take, or a left click, closes the message.
int show_pause_message_handler(window *wind, const event_record *event, void *)
{
	switch (event->type) {
	case EVENT_MOUSE_BUTTON_DOWN:
		if (event_mouse_get_button(event) != MBTN_LEFT)
			return 0;
		[[fallthrough]];
	case EVENT_KEY_COMMAND:
		if (!call_default_handler(*event))
			window_close(wind);
		return 1;
	case EVENT_WINDOW_DRAW: {
		const char *msg = Text_string[88];
		// Without the text or the font the window still works and can be closed; it just shows
		// nothing.
		if (!msg || !Gamefonts[GFONT_SMALL])
			return 1;
		gr_set_current_canvas(nullptr);
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
		gr_set_fontcolor(255, -1);
		int w, h, aw;
		gr_get_string_size(msg, &w, &h, &aw);
		gr_string(0x8000, (SHEIGHT - h) / 2, msg);
		return 1;
	}
	default:
		return 0;
	}
}

int show_pause_message()
{
	return window_create(&grd_curscreen->sc_canvas, 0, 0, SWIDTH, SHEIGHT, show_pause_message_handler, nullptr) !=
	       nullptr;
}

// Drives a movie from its window's events: each draw advances it by one step unless it is paused.
// After window_close the handler returns at once and no longer uses wind.
int MovieHandler(window *wind, const event_record *event, void *data)
{
	auto *m = static_cast<movie_window_data *>(data);
	switch (event->type) {
	case EVENT_WINDOW_ACTIVATED:
		m->paused = 0;
		break;
	case EVENT_WINDOW_DEACTIVATED:
		m->paused = 1;
		MVE_rmHoldMovie();
		break;
	case EVENT_KEY_COMMAND: {
		const int key = event_key_get(event);
		if (key == KEY_ESC) {
			// aborted is what makes RunMovie report MOVIE_ABORTED; a movie that ends by itself
			// leaves it 0.
			m->result = m->aborted = 1;
			window_close(wind);
			return 1;
		}
		if (key == KEY_PAUSE || key == KEY_META_P) {
			// Hold the movie only if the message window opened. The key counts as handled either
			// way.
			if (show_pause_message())
				MVE_rmHoldMovie();
			return 1;
		}
		break;
	}
	case EVENT_WINDOW_DRAW:
		// The window covers the screen; its own canvas would dangle once the end closes it.
		gr_set_current_canvas(nullptr);
		if (!m->paused) {
			// A non-zero result ends playback, and 0 means there is more to come.
			m->result = MVE_rmStepMovie();
			if (m->result) {
				window_close(wind);
				return 1;
			}
		}
		// Uses the number before it is raised, so the first frame is 0. While paused the same
		// subtitle is drawn again.
		draw_subtitles(m->frame_num);
		gr_palette_load(gr_palette);
		if (!m->paused)
			++m->frame_num;
		break;
	case EVENT_WINDOW_CLOSE:
		// Closing the window because the game quits counts as an abort.
		if (Quitting)
			m->result = m->aborted = 1;
		break;
	default:
		break;
	}
	return 0;
}

// Everything a movie set up, undone however the movie's loop is left (also when the game
// window's closing unwinds through it).
struct running_movie {
	window *wind = nullptr;
	SDL_RWops *stream = nullptr;
	// Set only after MVE_rmPrepMovie succeeded, so MVE_rmEndMovie is not called for a movie that
	// never started.
	bool prepared = false;
	uint8_t saved_pal[PALETTE_BYTES];
	bool palette_saved = false;

	// The order matters: the window goes first because its draw event steps the player, and the
	// player ends before the stream it reads from is closed. The menus come back on every way out,
	// as RunMovie hides them before anything can fail.
	~running_movie()
	{
		if (wind && window_exists(wind))
			window_close(wind);
		if (prepared)
			MVE_rmEndMovie();
		free_movie_texture();
		if (stream)
			SDL_RWclose(stream);
		show_menus();
		if (palette_saved) {
			if (game_screen_hooks.forget_screen_mode)
				game_screen_hooks.forget_screen_mode();
			gr_copy_palette(gr_palette, saved_pal, PALETTE_BYTES);
			gr_palette_load(gr_palette);
		}
	}
};

int RunMovie(const char *filename, int must_have)
{
	// Declared before movie and so destroyed after it: closing the window in ~running_movie still
	// sends an event to MovieHandler, which uses this data.
	auto data = std::make_unique<movie_window_data>();
	data->result = 1;
	running_movie movie;
	hide_menus();
	movie.wind = window_create(&grd_curscreen->sc_canvas, 0, 0, SWIDTH, SHEIGHT, MovieHandler, data.get());
	if (!movie.wind)
		return MOVIE_NOT_PLAYED;

	movie.stream = PHYSFSRWOPS_openRead(filename);
	if (!movie.stream) {
		// A missing optional movie is skipped without a message.
		if (must_have)
			con_printf(CON_URGENT, "Can't open movie <%s>: %s\n", filename, PHYSFSX_lastError());
		return MOVIE_NOT_PLAYED;
	}

	set_player_callbacks();
	if (game_screen_hooks.set_screen_mode)
		game_screen_hooks.set_screen_mode(3);
	// Saved before the palette is blacked out, so that the destructor can put it back.
	gr_copy_palette(movie.saved_pal, gr_palette, PALETTE_BYTES);
	movie.palette_saved = true;
	std::memset(gr_palette, 0, PALETTE_BYTES);
	gr_palette_load(gr_palette);

	if (MVE_rmPrepMovie(movie.stream, -1, -1, 0))
		return MOVIE_NOT_PLAYED;
	movie.prepared = true;

	// The draw events handled here do the playing; the loop ends when MovieHandler or anything
	// else closes the window.
	while (window_exists(movie.wind))
		event_process();
	con_printf(CON_DEBUG, "Movie <%s>: %d frames shown%s\n", filename, data->frame_num, data->aborted ? ", aborted" : "");
	return data->aborted ? MOVIE_ABORTED : MOVIE_PLAYED_FULL;
}

// Builds names such as robots-h.mvl or robots-l.mvl. With base cut to 12 characters the longest is
// 18, which fits the callers' 24 bytes.
bool lib_name(char *out, std::size_t size, const char *base, bool hires)
{
	return std::snprintf(out, size, "%.12s-%s.mvl", base, hires ? "h" : "l") < static_cast<int>(size);
}

} // namespace

void init_movies()
{
	if (GameArg.SysNoMovies)
		return;
	// Stops before the last slot, which init_extra_robot_movie fills.
	for (int i = 0; i < EXTRA_ROBOT_LIB; ++i) {
		char filename[24];
		lib_name(filename, sizeof filename, movielib_files[i], GameArg.GfxHiresMovies);
		if (PHYSFSX_addRelToSearchPath(filename, 1))
			continue;
		// A file that is there but no archive is damaged; PhysicsFS would only say "not found".
		if (PHYSFSX_exists(filename, 1))
			con_printf(CON_URGENT, "Can't open movielib <%s>: the file is damaged or short\n", filename);
		else
			con_printf(CON_URGENT, "Can't open movielib <%s>: %s\n", filename, PHYSFSX_lastError());
	}
}

void close_extra_robot_movie()
{
	char *name = movielib_files[EXTRA_ROBOT_LIB];
	if (!*name)
		return;
	char filename[24];
	lib_name(filename, sizeof filename, name, GameArg.GfxHiresMovies);
	if (!PHYSFSX_removeRelFromSearchPath(filename)) {
		con_printf(CON_URGENT, "Can't close movielib <%s>: %s\n", filename, PHYSFSX_lastError());
		// The resolution setting may have changed since the library was added, so the other
		// variant is tried before giving up.
		lib_name(filename, sizeof filename, name, !GameArg.GfxHiresMovies);
		if (!PHYSFSX_removeRelFromSearchPath(filename))
			con_printf(CON_URGENT, "Can't close movielib <%s>: %s\n", filename, PHYSFSX_lastError());
	}
	*name = 0;
}

void init_extra_robot_movie(const char *movielib)
{
	if (GameArg.SysNoMovies)
		return;
	// The old library must go while its name is still in the slot, which is overwritten below.
	close_extra_robot_movie();
	char filename[24];
	lib_name(filename, sizeof filename, movielib, GameArg.GfxHiresMovies);
	PHYSFSX_addRelToSearchPath(filename, 1);
	// The slot keeps at most 12 characters, the same cut that lib_name makes, so closing builds
	// the same file name again.
	std::snprintf(movielib_files[EXTRA_ROBOT_LIB], sizeof movielib_files[EXTRA_ROBOT_LIB], "%s", movielib);
}

int PlayMovie(const char *filename, int must_have)
{
	if (GameArg.SysNoMovies)
		return MOVIE_NOT_PLAYED;
	// Room for 12 characters. A name without a dot gets the extension, so intro becomes intro.mve;
	// one that does not fit is not played.
	char name[13];
	if (std::snprintf(name, sizeof name, std::strchr(filename, '.') ? "%s" : "%s.mve", filename) >=
	    static_cast<int>(sizeof name))
		return MOVIE_NOT_PLAYED;

	if (digi_hooks.stop_game_sounds)
		digi_hooks.stop_game_sounds();
	songs_stop_all();
	// The movie opens the plain device itself.
	const bool reopen_sound = GameArg.SoundNoMixer;
	if (reopen_sound)
		digi_close();
	MVE_sndInit(GameArg.SoundDisabled ? -1 : 1);

	const int result = RunMovie(name, must_have);

	// Runs after failed playback too, since the device was closed before the movie was tried.
	if (!GameArg.SoundDisabled && reopen_sound)
		digi_init();
	return result;
}

// Returns 1 when the movie is ready for RotateRobot and 0 otherwise. RoboFile is overwritten
// without being closed, so DeInitRobotMovie must come between two successful calls.
int InitRobotMovie(const char *filename)
{
	if (GameArg.SysNoMovies)
		return 0;
	con_printf(CON_DEBUG, "RoboFile=%s\n", filename);
	set_player_callbacks();
	MVE_sndInit(-1);
	RoboFile = PHYSFSRWOPS_openRead(filename);
	if (!RoboFile) {
		con_printf(CON_URGENT, "Can't open movie <%s>: %s\n", filename, PHYSFSX_lastError());
		return 0;
	}
	// The position follows the screen size: at 640 × 480 it is (278, 208).
	if (MVE_rmPrepMovie(RoboFile, static_cast<int>(SWIDTH / 2.3f), static_cast<int>(SHEIGHT / 2.3f), 0)) {
		SDL_RWclose(RoboFile);
		RoboFile = nullptr;
		return 0;
	}
	return 1;
}

// Advances the robot movie by one step and starts it over at its end. Returns 0 when there is no
// movie or it cannot be restarted.
int RotateRobot()
{
	if (!RoboFile)
		return 0;
	const int ended = MVE_rmStepMovie();
	gr_palette_load(gr_palette);
	if (!ended)
		return 1;
	// Preparing the movie again reads it from the start, so the stream has to be rewound first.
	// The step that follows keeps this call from passing without any progress.
	SDL_RWseek(RoboFile, 0, RW_SEEK_SET);
	if (MVE_rmPrepMovie(RoboFile, static_cast<int>(SWIDTH / 2.3f), static_cast<int>(SHEIGHT / 2.3f), 0))
		return 0;
	return MVE_rmStepMovie() == 0;
}

void DeInitRobotMovie()
{
	if (!RoboFile)
		return;
	// The player ends before its stream is closed, as in ~running_movie.
	MVE_rmEndMovie();
	free_movie_texture();
	SDL_RWclose(RoboFile);
	RoboFile = nullptr;
}
