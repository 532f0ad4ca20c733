// The headless frame runner: starts the world as the game does, without a window, runs a script
// for its frames at a fixed frame time and prints the trace (tests/runner/frame_runner.h).
//   tp_frames SCRIPT [game options]        e.g. -hogdir DIR, -nosdlmixer, -lowmem
// The working directory is the write directory. Exits 0, 2 for a script it cannot run (the
// reason on standard error), 1 on a fatal error.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "audio/digi.h"
#include "audio/songs.h"
#include "frame_runner.h"
#include "tests/fixtures/sound_recording.h"
#include "util/args.h"

int main(int argc, char **argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: tp_frames SCRIPT [game options]\n");
		return 2;
	}
	std::ifstream file(argv[1], std::ios::binary);
	if (!file) {
		std::fprintf(stderr, "tp_frames: no script %s\n", argv[1]);
		return 2;
	}
	std::ostringstream text;
	text << file.rdbuf();

	frame_runner::runner r;
	sound_test::recording_backend recording;
	char cwd[PATH_MAX];
	if (!getcwd(cwd, sizeof cwd))
		return 2;
	frame_runner::start_options o;
	o.program = argv[0];
	o.args.assign(argv + 2, argv + argc);
	o.write_dir = cwd;
	try {
		r.read_script(text.str());
		o.mission = r.mission;
		o.level = r.level;
		o.seed = r.seed;
		o.frame_time = r.frame_time;
		o.windowed = r.windowed;
		o.render_every = r.render_every;
		o.render_w = r.render_w;
		o.render_h = r.render_h;
		o.recording = r.device_sound ? nullptr : &recording;
		frame_runner::start_world(o);
		r.recording = o.recording;
		r.out.echo = [](const std::string &line) { std::fputs(line.c_str(), stdout); };
		r.run();
	} catch (const std::invalid_argument &e) {
		std::fprintf(stderr, "tp_frames: %s\n", e.what());
		// The level's song plays on a thread of its own: stopped before the program's end.
		songs_uninit();
		return 2;
	}
	songs_uninit();
	if (!GameArg.SoundDisabled)
		digi_close();
	return 0;
}
