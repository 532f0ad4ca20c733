// The two sound back ends under the same load: 32 looping demonstration sounds at different pans
// and volumes. The plain back end's callback is timed for one second of audio (the channel count
// raised to 32) and its allocations counted; the library's figure is how long SDL_mixer takes
// to mix a second of that load into SDL's disk driver writing to /dev/null, beside the same
// with nothing playing; and the conversion of every demonstration sound into the library's
// format. Each figure is the smallest, median and largest of several runs. Prints its figures;
// not a test.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/digi.h"
#include "audio/digi_audio.h"
#include "audio/digi_mixer.h"
#include "demodata.h"
#include "figures.h"
#include "main/program.h"
#include "util/args.h"
#include "util/config.h"

// Every allocation of the process while `counting` is set, the libraries' included.
static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t n)
{
	if (counting)
		++allocations;
	return __libc_malloc(n);
}
void *calloc(std::size_t n, std::size_t size)
{
	if (counting)
		++allocations;
	return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t n)
{
	if (counting)
		++allocations;
	return __libc_realloc(p, n);
}
void free(void *p)
{
	__libc_free(p);
}
}

namespace {

constexpr int CHANNELS = 32;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t)
{
	return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

std::vector<std::vector<uint8_t>> demo_samples;

void load_demo_sounds()
{
	const qtools::demo_manifest m = qtools::make_demo_manifest();
	for (const qtools::demo_sound &s : m.sounds)
		demo_samples.push_back(qtools::demo_sound_samples(s, qtools::DEMO_SOUND_RATE));
	for (std::size_t i = 0; i < demo_samples.size() && i < MAX_SOUND_FILES; ++i)
		GameSounds[i] = {0, 0, static_cast<int32_t>(demo_samples[i].size()), demo_samples[i].data()};
}

void start_load()
{
	for (int i = 0; i < CHANNELS; ++i)
		digi_start_sound(i % static_cast<int>(demo_samples.size()), F1_0 / 2 + i * 0x800, i * 0x7FF, 1, -1, -1, -1);
}

void plain_callback()
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	digi_select_system(SDLAUDIO_SYSTEM);
	if (digi_init()) {
		std::printf("plain: no device\n");
		return;
	}
	// The test drives the callback itself: the device is paused and its lock held.
	SDL_PauseAudio(1);
	SDL_LockAudio();
	digi_audio_set_max_channels(CHANNELS);
	start_load();
	int playing = 0;
	for (int c = 0; c < CHANNELS; ++c)
		playing += digi_audio_is_channel_playing(c);

	const int rate = digi_sample_rate();
	std::vector<uint8_t> buffer(2048);
	constexpr int ROUNDS = 200;
	std::vector<double> ms;
	long allocated = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		allocations = 0;
		counting = true;
		const clock_type::time_point t = clock_type::now();
		for (int frames = 0; frames < rate; frames += 1024) {
			const int n = std::min(1024, rate - frames);
			digi_audio_mixcallback(nullptr, buffer.data(), n * 2);
		}
		const double took = ms_since(t);
		counting = false;
		ms.push_back(took);
		allocated += allocations;
	}
	const bench::spread sp = bench::spread_of(ms);
	std::printf("plain callback, %d of %d channels playing, one second of audio (%d frames) in %d runs: %s (median "
	            "%.2f %% of a core); %ld allocations in %d seconds mixed\n",
	            playing, CHANNELS, rate, ROUNDS, bench::spread_text(sp, 3, "ms").c_str(), sp.median / 10, allocated, ROUNDS);
	SDL_UnlockAudio();
	digi_close();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::atomic<long> mixed_bytes{0};

void count_mixed(void *, Uint8 *, int len)
{
	mixed_bytes += len;
}

// Wall time for the library to mix `seconds` of audio into the disk driver, which mixes as fast
// as it can.
double library_ms_per_second(int seconds)
{
	const long target = mixed_bytes + 44100L * 4 * seconds;
	const clock_type::time_point t = clock_type::now();
	while (mixed_bytes < target)
		SDL_Delay(1);
	return ms_since(t) / seconds;
}

void library()
{
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
	setenv("SDL_DISKAUDIODELAY", "0", 1);
	digi_select_system(SDLMIXER_SYSTEM);

	if (digi_init()) {
		std::printf("library: no device\n");
		return;
	}
	// The conversion, again from nothing in each run: a run drops what the last one made.
	constexpr int RUNS = 5;
	std::vector<double> convert_ms;
	std::size_t bytes = 0;
	for (int run = 0; run < RUNS; ++run) {
		for (int i = 0; i < static_cast<int>(demo_samples.size()); ++i)
			SoundChunks[i].abuf = nullptr;
		bytes = 0;
		const clock_type::time_point t = clock_type::now();
		for (int i = 0; i < static_cast<int>(demo_samples.size()); ++i) {
			mixdigi_convert_sound(i);
			bytes += SoundChunks[i].alen;
		}
		convert_ms.push_back(ms_since(t));
	}

	Mix_SetPostMix(count_mixed, nullptr);
	library_ms_per_second(1);  // the device settles
	std::vector<double> idle, loaded;
	for (int run = 0; run < RUNS; ++run)
		idle.push_back(library_ms_per_second(1));
	start_load();
	for (int run = 0; run < RUNS; ++run)
		loaded.push_back(library_ms_per_second(1));
	std::printf("library (SDL_mixer into the disk driver), %d channels playing, one second of audio in %d runs: %s\n",
	            Mix_Playing(-1), RUNS, bench::spread_text(bench::spread_of(loaded), 3, "ms").c_str());
	std::printf("  the same with nothing playing: %s\n", bench::spread_text(bench::spread_of(idle), 3, "ms").c_str());
	const bench::spread c = bench::spread_of(convert_ms);
	std::printf("library conversion of all %zu demonstration sounds in %d runs: %s (median %.1f us per sound, %zu "
	            "bytes made)\n",
	            demo_samples.size(), RUNS, bench::spread_text(c, 3, "ms").c_str(),
	            c.median * 1000 / static_cast<double>(demo_samples.size()), bytes);
	Mix_SetPostMix(nullptr, nullptr);
	digi_stop_all_channels();
	digi_close();
}

} // namespace

int main()
{
	install_layer_hooks();
	GameArg.SoundSampleRate = 22050;
	GameCfg.DigiVolume = 8;
	load_demo_sounds();
	plain_callback();
	library();
	return 0;
}
