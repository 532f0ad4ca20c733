// Plays one movie as the game does, in an OpenGL window with the game's sound back end open, for
// driving with real X input and for capturing the sound:
//   tp_movie_player MOVIE [game options]
// It reads the movie from its working directory, writes "ready" once the first frame was flipped
// and "result R" at the end, and keeps the default handler's keys (Print Screen saves the screen
// as "screenshots/scrnNNNN.tga"). With SDL's disk audio driver, once the movie is under way the
// capture file named by SDL_DISKAUDIOFILE is left to it: a device opened after the first frame
// writes to the same name with ".after" added, so that the movie's own device ("-nosdlmixer")
// keeps its capture when the game's opens again.
#include <SDL.h>
#include <physfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/digi.h"
#include "data/text.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "main/program.h"
#include "movie/movie.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

static char no_text[] = "";

static void announcing_flip()
{
	static bool announced = false;
	gr_flip();
	if (announced)
		return;
	announced = true;
	if (const char *file = std::getenv("SDL_DISKAUDIOFILE")) {
		const std::string after = std::string(file) + ".after";
		setenv("SDL_DISKAUDIOFILE", after.c_str(), 1);
	}
	std::printf("ready\n");
}

int main(int argc, char **argv)
{
	// The layers' hook tables filled, as the program starts.
	install_layer_hooks();
	std::setvbuf(stdout, nullptr, _IOLBF, 0);
	if (argc < 2) {
		std::printf("usage: tp_movie_player MOVIE [game options]\n");
		return 2;
	}
	char cwd[PATH_MAX];
	if (!getcwd(cwd, sizeof cwd) || !PHYSFS_init(argv[0]) || !PHYSFS_setWriteDir(cwd) || !PHYSFS_mount(cwd, nullptr, 1)) {
		std::printf("no file system\n");
		return 1;
	}
	// The movie's name stands where the program's would.
	InitArgs(argc - 1, argv + 1);
	GameCfg.WindowMode = 1;
	GameCfg.DigiVolume = 8;
	Game_screen_mode = SM(640, 480);
	for (char *&t : Text_string)
		t = no_text;

	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
		std::printf("SDL_Init: %s\n", SDL_GetError());
		return 1;
	}
	key_init();
	digi_select_system(GameArg.SoundNoMixer ? SDLAUDIO_SYSTEM : SDLMIXER_SYSTEM);
	if (!GameArg.SoundDisabled)
		digi_init();
	mouse_init();
	if (gr_init(0) != 0) {
		std::printf("no graphics\n");
		return 1;
	}
	gr_set_mode(Game_screen_mode);
	SDL_WM_SetCaption("movie test", "movie test");
	set_default_handler(standard_handler);
	event_set_flip(announcing_flip);

	const int result = PlayMovie(argv[1], 1);
	std::printf("result %d\n", result);
	if (!GameArg.SoundDisabled)
		digi_close();
	gr_close();
	key_close();
	SDL_Quit();
	return 0;
}
