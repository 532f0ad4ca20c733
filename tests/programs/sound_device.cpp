// Plays a script of sound operations through the back end that start-up chooses, on SDL's real
// audio device: with SDL_AUDIODRIVER=disk the mix lands in SDL_DISKAUDIOFILE for a test to read.
//   tp_sound_device SCRIPT [options]    options as the program's: "-nosdlmixer", "-nosound" ...
// Script lines (numbers in C notation, "#" starts a comment):
//   tone N LENGTH              sound N becomes numbered tone N, LENGTH samples long
//   startup                    start-up's sound step: choose the back end, open it
//   start N VOLUME PAN LOOP    prints "start N -> CHANNEL"
//   stop C, end C              C may be "last": the channel of the last start
//   stopall, volume V, chanvol C V, chanpan C P
//   wait FRAMES                until the device has mixed at least FRAMES more frames
//   close, init                digi_close, digi_init
//   capture FILE               the capture file of the next open
//   repeat K LINE              LINE K times
//   lock, unlock               hold the audio device's lock, so that no mix falls between lines
#include <SDL.h>
#include <physfs.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "main/program.h"
#include "sound_writer.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

static std::array<std::vector<uint8_t>, MAX_SOUND_FILES> samples;
static int last_channel = -1;

static int number(std::istringstream &in)
{
	std::string word;
	in >> word;
	if (word == "last")
		return last_channel;
	return static_cast<int>(std::strtol(word.c_str(), nullptr, 0));
}

// The capture's size as written so far, and the size of the buffer the driver writes it through.
static long capture_size(long *buffer = nullptr)
{
	const char *name = std::getenv("SDL_DISKAUDIOFILE");
	struct stat st;
	if (!name || stat(name, &st) != 0)
		return -1;
	if (buffer)
		*buffer = static_cast<long>(st.st_blksize);
	return static_cast<long>(st.st_size);
}

// Until the device has mixed at least `frames` more frames: the capture grows by them beyond
// what the driver's write buffer may have held back. The device mixes as fast as it can.
static bool wait_frames(int frames)
{
	if (GameArg.SoundDisabled)
		return true;
	const long frame_bytes = GameArg.SoundNoMixer ? 2 : 4;
	long buffer = 0;
	const long target = std::max(capture_size(&buffer), 0L) + frames * frame_bytes + 2 * std::max(buffer, 4096L);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (capture_size() < target)
		if (std::chrono::steady_clock::now() > deadline)
			return false;
	return true;
}

static bool run_line(const std::string &line)
{
	std::istringstream in(line);
	std::string op;
	if (!(in >> op) || op[0] == '#')
		return true;
	if (op == "repeat") {
		const int k = number(in);
		std::string rest;
		std::getline(in, rest);
		for (int i = 0; i < k; ++i)
			if (!run_line(rest))
				return false;
	} else if (op == "tone") {
		const int n = number(in), length = number(in);
		if (n < 0 || n >= MAX_SOUND_FILES || length < 0)
			return false;
		samples[static_cast<std::size_t>(n)] = qtools::numbered_tone(n, length);
		GameSounds[n] = {0, 0, length, samples[static_cast<std::size_t>(n)].data()};
	} else if (op == "startup") {
		arch_init_sound();
	} else if (op == "start") {
		const int n = number(in), volume = number(in), pan = number(in), loop = number(in);
		last_channel = digi_start_sound(n, volume, pan, loop, -1, -1, -1);
		std::printf("start %d -> %d\n", n, last_channel);
	} else if (op == "stop") {
		digi_stop_sound(number(in));
	} else if (op == "end") {
		digi_end_sound(number(in));
	} else if (op == "stopall") {
		digi_stop_all_channels();
	} else if (op == "volume") {
		digi_set_digi_volume(number(in));
	} else if (op == "chanvol") {
		const int c = number(in);
		digi_set_channel_volume(c, number(in));
	} else if (op == "chanpan") {
		const int c = number(in);
		digi_set_channel_pan(c, number(in));
	} else if (op == "wait") {
		if (!wait_frames(number(in))) {
			std::printf("wait: the capture did not grow\n");
			return false;
		}
	} else if (op == "lock") {
		SDL_LockAudio();
	} else if (op == "unlock") {
		SDL_UnlockAudio();
	} else if (op == "close") {
		digi_close();
	} else if (op == "init") {
		std::printf("init -> %d\n", digi_init());
	} else if (op == "capture") {
		std::string file;
		in >> file;
		setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
	} else {
		std::printf("unknown script line: %s\n", line.c_str());
		return false;
	}
	return true;
}

int main(int argc, char **argv)
{
	// The layers' hook tables filled, as the program starts.
	install_layer_hooks();
	if (argc < 2) {
		std::fprintf(stderr, "usage: %s SCRIPT [options]\n", argv[0]);
		return 2;
	}
	std::setvbuf(stdout, nullptr, _IOLBF, 0);
	std::vector<char *> args = {argv[0]};
	args.insert(args.end(), argv + 2, argv + argc);
	// The options, without an argument file: nothing is mounted.
	PHYSFS_init(argv[0]);
	InitArgs(static_cast<int>(args.size()), args.data());
	// The configuration's default, without a configuration file.
	GameCfg.DigiVolume = 8;
	if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
		std::printf("SDL_Init: %s\n", SDL_GetError());
		return 1;
	}
	std::ifstream script(argv[1]);
	if (!script) {
		std::printf("no script %s\n", argv[1]);
		return 2;
	}
	std::string line;
	int status = 0;
	while (status == 0 && std::getline(script, line))
		if (!run_line(line))
			status = 1;
	SDL_Quit();
	return status;
}
