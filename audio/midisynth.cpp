#include "audio/midisynth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "audio/digi.h"
#include "audio/digi_audio.h"
#include "util/console.h"

namespace {

// Events fall due at this granularity of the device's samples, the synthesizer's own block.
constexpr int BLOCK_FRAMES = 64;

class fluid_sink final : public midi_sink {
public:
	// `library`: the device is the mixer library's, whose music hook takes the output while a
	// stream plays; otherwise the plain back end's callback adds it.
	fluid_sink(int rate, uint16_t format, int channels, bool library)
		: rate_(rate), format_(format), channels_(channels), library_(library)
	{
	}
	~fluid_sink() override
	{
		if (loader_.joinable())
			loader_.join();
		if (synth_)
			delete_fluid_synth(synth_);
		if (settings_)
			delete_fluid_settings(settings_);
	}

	// Loads the soundfont off the caller's thread: start-up and the menu do not wait for it.
	// Until it is in, messages wait in a queue and the stream's clock stands still, so the
	// first song starts from its beginning when the font is ready.
	void load(const std::string &soundfont)
	{
		loader_ = std::thread([this, soundfont] {
			// FluidSynth loads samples in an OpenMP team as wide as the machine, whose threads
			// spin: on a busy machine one thread loads faster and leaves the cores to the game.
			// The setting is this thread's own.
			using set_threads = void (*)(int);
			if (auto set = reinterpret_cast<set_threads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
				set(1);
			fluid_settings_t *settings = new_fluid_settings();
			fluid_synth_t *synth = nullptr;
			if (settings) {
				fluid_settings_setnum(settings, "synth.sample-rate", rate_);
				fluid_settings_setint(settings, "synth.threadsafe-api", 1);
				// FluidSynth's own gain matches the mixer library's MIDI music on a 16-bit device;
				// on an 8-bit one that level falls below the smallest step, so it is raised there.
				if ((format_ & 0xff) == 8)
					fluid_settings_setnum(settings, "synth.gain", 1.0);
				synth = new_fluid_synth(settings);
			}
			if (synth && fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
				delete_fluid_synth(synth);
				synth = nullptr;
			}
			std::lock_guard<std::mutex> g(pending_lock_);
			settings_ = settings;
			synth_ = synth;
			if (!synth) {
				failed_ = true;
				return;
			}
			for (const pending_message &m : pending_)
				play(m.bytes.data(), m.bytes.size());
			pending_.clear();
			pending_.shrink_to_fit();
			ready_.store(true, std::memory_order_release);
		});
	}

	bool ready() const { return ready_.load(std::memory_order_acquire); }

	// True once the load has failed (read on the thread that made the sink).
	bool failed()
	{
		std::lock_guard<std::mutex> g(pending_lock_);
		return failed_;
	}

	void short_message(uint64_t, uint32_t m) override
	{
		const uint8_t bytes[3] = {static_cast<uint8_t>(m & 0xff), static_cast<uint8_t>(m >> 8 & 0x7f),
		                          static_cast<uint8_t>(m >> 16 & 0x7f)};
		if (!ready_.load(std::memory_order_acquire) && queue(bytes, sizeof bytes))
			return;
		play(bytes, sizeof bytes);
	}

	void long_message(uint64_t, const uint8_t *data, std::size_t size) override
	{
		if (!(size >= 2 && data[0] == 0xf0 && data[size - 1] == 0xf7))
			return;
		if (!ready_.load(std::memory_order_acquire) && queue(data, size))
			return;
		play(data, size);
	}

	// Messages reach the synthesizer in order, whole, as they come.
	bool settles_after_long_message() const override { return false; }

	void attach(midi_stream *s) override
	{
		{
			std::lock_guard<std::mutex> g(lock_);
			stream_ = s;
		}
		if (library_)
			Mix_HookMusic(mix_hook, this);
	}

	void detach(midi_stream *s) override
	{
		// The library's lock, taken by the unhook, waits out a mix in progress; so does ours.
		if (library_)
			Mix_HookMusic(nullptr, nullptr);
		std::lock_guard<std::mutex> g(lock_);
		if (stream_ == s)
			stream_ = nullptr;
	}

	void mix(uint8_t *out, int len)
	{
		const int bytes = (format_ & 0xff) / 8;
		const int frame_bytes = bytes * channels_;
		if (frame_bytes <= 0 || (bytes != 1 && bytes != 2))
			return;
		// The stream is driven only from here, so nothing of it plays before the font is in.
		if (!ready_.load(std::memory_order_acquire))
			return;
		std::lock_guard<std::mutex> g(lock_);
		if (!stream_)
			return;
		for (int frames = len / frame_bytes; frames > 0;) {
			const int n = std::min(frames, BLOCK_FRAMES);
			us_rest_ += static_cast<uint64_t>(n) * 1000000;
			midi_stream_advance(stream_, us_rest_ / rate_);
			us_rest_ %= rate_;
			float left[BLOCK_FRAMES], right[BLOCK_FRAMES];
			fluid_synth_write_float(synth_, n, left, 0, 1, right, 0, 1);
			for (int i = 0; i < n; ++i) {
				const float side[2] = {left[i], right[i]};
				for (int c = 0; c < channels_; ++c) {
					const float v = channels_ == 1 ? (side[0] + side[1]) / 2 : side[c & 1];
					add_sample(out, v);
					out += bytes;
				}
			}
			frames -= n;
		}
	}

private:
	struct pending_message {
		std::vector<uint8_t> bytes;
	};

	// Keeps a message for the synthesizer still loading; false once it is ready.
	bool queue(const uint8_t *data, std::size_t size)
	{
		std::lock_guard<std::mutex> g(pending_lock_);
		if (ready_.load(std::memory_order_relaxed))
			return false;
		if (!failed_)
			pending_.push_back({std::vector<uint8_t>(data, data + size)});
		return true;
	}

	// One message, whole: a channel message of three bytes or a system exclusive one.
	void play(const uint8_t *data, std::size_t size)
	{
		if (data[0] == 0xf0) {
			fluid_synth_sysex(synth_, reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 2), nullptr,
			                  nullptr, nullptr, 0);
			return;
		}
		const int status = data[0], ch = status & 0x0f, d1 = data[1], d2 = data[2];
		switch (status & 0xf0) {
		case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
		case 0x90: fluid_synth_noteon(synth_, ch, d1, d2); break;
		case 0xa0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
		case 0xb0: fluid_synth_cc(synth_, ch, d1, d2); break;
		case 0xc0: fluid_synth_program_change(synth_, ch, d1); break;
		case 0xd0: fluid_synth_channel_pressure(synth_, ch, d1); break;
		case 0xe0: fluid_synth_pitch_bend(synth_, ch, d1 | d2 << 7); break;
		default: break;
		}
	}

	static void mix_hook(void *self, Uint8 *stream, int len) { static_cast<fluid_sink *>(self)->mix(stream, len); }

	// Adds one sample, saturated, in the device's format.
	void add_sample(uint8_t *p, float v) const
	{
		// SDL's format words: the bit size in the low byte, 0x8000 signed, 0x1000 big-endian.
		const bool is_signed = format_ & 0x8000;
		if ((format_ & 0xff) == 8) {
			int s = is_signed ? static_cast<int8_t>(*p) : *p - 128;
			s = std::clamp(s + static_cast<int>(std::lround(v * 127.0f)), -128, 127);
			*p = static_cast<uint8_t>(is_signed ? s : s + 128);
			return;
		}
		const bool big = format_ & 0x1000;
		uint16_t raw = big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
		int s = is_signed ? static_cast<int16_t>(raw) : raw - 32768;
		s = std::clamp(s + static_cast<int>(std::lround(v * 32767.0f)), -32768, 32767);
		raw = static_cast<uint16_t>(is_signed ? s : s + 32768);
		p[big ? 0 : 1] = static_cast<uint8_t>(raw >> 8);
		p[big ? 1 : 0] = static_cast<uint8_t>(raw & 0xff);
	}

	int rate_;
	uint16_t format_;
	int channels_;
	bool library_;
	fluid_settings_t *settings_ = nullptr;
	fluid_synth_t *synth_ = nullptr;
	std::mutex lock_;
	midi_stream *stream_ = nullptr;
	std::thread loader_;
	std::atomic<bool> ready_{false};
	std::mutex pending_lock_;
	std::vector<pending_message> pending_;
	bool failed_ = false;
	uint64_t us_rest_ = 0;
};

std::unique_ptr<fluid_sink> synth;
bool synth_failed = false;
std::string soundfont_path;

bool is_file(const std::string &path)
{
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

const char *midi_synth_soundfont()
{
	soundfont_path.clear();
	if (const char *env = std::getenv("SDL_SOUNDFONTS")) {
		// A list separated by ";" or ":", as the mixer library reads it.
		std::string list = env;
		std::size_t start = 0;
		while (start <= list.size()) {
			const std::size_t end = list.find_first_of(";:", start);
			std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
			if (is_file(item))
				return (soundfont_path = item).c_str();
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
	}
	// The small font first: a player who wants a bigger one names it in SDL_SOUNDFONTS.
	for (const char *p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/default-GM.sf2",
	                      "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
		if (is_file(p))
			return (soundfont_path = p).c_str();
	return nullptr;
}

midi_sink *midi_synth()
{
	if (synth) {
		// A sink whose font failed stays, silent: a stream may hold it.
		if (!synth_failed && synth->failed()) {
			con_printf(CON_NORMAL, "The soundfont %s could not be loaded: HMP music plays silently\n",
			           soundfont_path.c_str());
			synth_failed = true;
		}
		return synth.get();
	}
	if (synth_failed)
		return nullptr;
	int rate = 0, channels = 0;
	uint16_t format = 0;
	const bool library = Mix_QuerySpec(&rate, &format, &channels);
	if (!library) {
		// The plain back end's device, opened in exactly this format.
		if (!SDL_WasInit(SDL_INIT_AUDIO) || SDL_GetAudioStatus() == SDL_AUDIO_STOPPED)
			return nullptr;
		rate = digi_sample_rate();
		format = AUDIO_U8;
		channels = 2;
	}
	const char *sf = midi_synth_soundfont();
	if (!sf) {
		con_printf(CON_NORMAL, "No General MIDI soundfont found: HMP music plays silently\n");
		synth_failed = true;
		return nullptr;
	}
	auto s = std::make_unique<fluid_sink>(rate, format, channels, library);
	s->load(sf);
	con_printf(CON_DEBUG, "HMP music: FluidSynth with %s at %d Hz\n", sf, rate);
	synth = std::move(s);
	if (!library)
		digi_audio_set_music_hook(midi_synth_mix);
	return synth.get();
}

bool midi_synth_ready()
{
	return synth && synth->ready();
}

void midi_synth_mix(uint8_t *stream, int len)
{
	if (synth)
		synth->mix(stream, len);
}

void midi_synth_close()
{
	digi_audio_set_music_hook(nullptr);
	// A device callback under way may still be in the synthesizer.
	SDL_LockAudio();
	synth.reset();
	SDL_UnlockAudio();
	synth_failed = false;
}

static midi_sink *installed_output = nullptr;

void midi_set_output(midi_sink *sink)
{
	installed_output = sink;
}

midi_sink *midi_output()
{
	static midi_null_sink null_sink;
	if (installed_output)
		return installed_output;
	if (midi_sink *s = midi_synth())
		return s;
	return &null_sink;
}
