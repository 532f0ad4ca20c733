// Music through the mixer library on SDL's disk audio driver: files made at test time by sox
// and lame play and are heard, the finished hook runs once and on the main thread, the loading
// order finds a file wherever it is, and HMP music rendered by FluidSynth reaches the device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "audio/digi.h"
#include "audio/hmp.h"
#include "audio/midisynth.h"
#include "audio/mixmusic.h"
#include "audio/songs.h"
#include "hog_writer.h"
#include "music_fixture.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

namespace {

using namespace std::chrono_literals;

int hook_calls = 0;
std::thread::id hook_thread;

void counting_hook()
{
	++hook_calls;
	hook_thread = std::this_thread::get_id();
}

// The loudest sample and the root mean square of 16-bit samples.
struct level {
	int peak = 0;
	double rms = 0;
};

level level_of(const std::string &raw, std::size_t from = 0)
{
	level l;
	double sum = 0;
	std::size_t n = 0;
	for (std::size_t i = from; i + 1 < raw.size(); i += 2, ++n) {
		const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
		l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
		sum += static_cast<double>(s) * s;
	}
	l.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
	return l;
}

bool check_until_hook()
{
	mix_music_check_finished();
	return hook_calls > 0;
}

// The same for unsigned 8-bit samples.
level level_of_u8(const std::string &raw, std::size_t from = 0)
{
	level l;
	double sum = 0;
	std::size_t n = 0;
	for (std::size_t i = from; i < raw.size(); ++i, ++n) {
		const int s = static_cast<uint8_t>(raw[i]) - 128;
		l.peak = std::max(l.peak, std::abs(s));
		sum += static_cast<double>(s) * s;
	}
	l.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
	return l;
}

template <class Done> bool wait_for(Done done, std::chrono::milliseconds limit)
{
	const auto end = std::chrono::steady_clock::now() + limit;
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(2ms);
	}
	return true;
}

class DeviceMusic : public vfs_test::vfs {
protected:
	std::string capture;
	std::string home;

	void SetUp() override
	{
		vfs::SetUp();
		// PhysicsFS takes the home directory at its start: a fresh one, with the files under it.
		PHYSFS_deinit();
		home = root + "home/";
		std::filesystem::create_directories(home + "music");
		setenv("HOME", home.c_str(), 1);
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(root.c_str()));
		ASSERT_TRUE(PHYSFS_mount(root.c_str(), nullptr, 1));
		hook_calls = 0;
		GameCfg = {};
		GameCfg.MusicVolume = 8;
	}

	void TearDown() override
	{
		songs_stop_all();
		mix_free_music();
		close_device();
		midi_synth_close();
		unsetenv("SDL_SOUNDFONTS");
		vfs::TearDown();
	}

	bool device_open = false;

	// The device as the sound back end opens it at start-up, captured to a file.
	void open_device(const std::string &name, int system = SDLMIXER_SYSTEM)
	{
		capture = root + name;
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
		setenv("SDL_DISKAUDIODELAY", "0", 1);
		GameArg = {};
		GameCfg.DigiVolume = 8;
		digi_select_system(system);
		ASSERT_EQ(digi_init(), 0) << SDL_GetError();
		device_open = true;
	}

	void close_device()
	{
		if (device_open) {
			digi_close();
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
			device_open = false;
		}
	}

	std::string captured()
	{
		close_device();
		return harness::read_file(capture);
	}

	void make(const std::string &rel, const std::vector<std::string> &sox_args)
	{
		std::filesystem::create_directories(std::filesystem::path(root + rel).parent_path());
		std::vector<std::string> argv = {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", root + rel};
		argv.insert(argv.end(), sox_args.begin(), sox_args.end());
		std::string out;
		ASSERT_EQ(harness::run_command(argv, &out), 0) << out;
	}

	void make_tone(const std::string &rel)
	{
		if (rel.ends_with(".mp3")) {
			make(rel + ".wav", {"synth", "1", "sine", "440"});
			std::string out;
			ASSERT_EQ(harness::run_command({"lame", "--quiet", root + rel + ".wav", root + rel}, &out), 0) << out;
		} else {
			make(rel, {"synth", "1", "sine", "440"});
		}
	}
};

TEST_F(DeviceMusic, FilesPlayAndTheirHookRunsOnceOnTheMainThread)
{
	for (const char *name : {"tone.ogg", "tone.flac", "tone.mp3"}) {
		make_tone(name);
		open_device(std::string(name) + ".raw");
		hook_calls = 0;
		ASSERT_EQ(mix_play_file(name, 0, counting_hook), 1) << name;
		// The end comes on the audio thread; the hook waits for the main thread.
		ASSERT_TRUE(wait_for([] { return !Mix_PlayingMusic(); }, 20000ms)) << name;
		std::this_thread::sleep_for(50ms);
		EXPECT_EQ(hook_calls, 0) << name;
		// The event loop's checks run it.
		EXPECT_TRUE(wait_for(check_until_hook, 1000ms)) << name;
		EXPECT_EQ(hook_thread, std::this_thread::get_id()) << name;
		mix_music_check_finished();
		EXPECT_EQ(hook_calls, 1) << name;
		const level l = level_of(captured());
		EXPECT_GT(l.peak, 4000) << name;
	}
}

TEST_F(DeviceMusic, TheDefaultHookFreesTheMusicAndAReplacedPieceFiresNoHook)
{
	make_tone("a.ogg");
	make_tone("b.ogg");
	open_device("hooks.raw");
	ASSERT_EQ(mix_play_file("a.ogg", 0, nullptr), 1);
	ASSERT_TRUE(wait_for([] { return !Mix_PlayingMusic(); }, 20000ms));
	std::this_thread::sleep_for(50ms);
	mix_music_check_finished();
	// Looped, then replaced before its end: only the new piece's end counts.
	ASSERT_EQ(mix_play_file("a.ogg", 1, counting_hook), 1);
	std::this_thread::sleep_for(50ms);
	ASSERT_EQ(mix_play_file("b.ogg", 0, nullptr), 1);
	ASSERT_TRUE(wait_for([] { return !Mix_PlayingMusic(); }, 20000ms));
	std::this_thread::sleep_for(50ms);
	mix_music_check_finished();
	EXPECT_EQ(hook_calls, 0);
}

TEST_F(DeviceMusic, AFileIsFoundAsAPathUnderHomeInTheSearchPathOrInAnArchive)
{
	make_tone("elsewhere/song.ogg");
	std::filesystem::create_directories(home + "music");
	std::filesystem::copy_file(root + "elsewhere/song.ogg", home + "music/song.ogg");
	std::filesystem::create_directories(root + "data");
	std::filesystem::copy_file(root + "elsewhere/song.ogg", root + "data/inner.ogg");
	qtools::hog_file packed{"packed.ogg", harness::read_file(root + "elsewhere/song.ogg")};
	harness::write_file(root + "songs.hog", qtools::hog_archive({packed}));
	ASSERT_TRUE(PHYSFS_mount((root + "songs.hog").c_str(), nullptr, 1));
	// Named pipes where songs are looked for: opening one would wait for a writer for good.
	for (const std::string &pipe : {root + "elsewhere/pipe.ogg", home + "music/pipe.ogg", root + "data/pipe.ogg"})
		ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
	open_device("find.raw");
	struct row {
		std::string name;
		int plays;
	} rows[] = {
		{root + "elsewhere/song.ogg", 1},
		{"~/music/song.ogg", 1},
		{"data/inner.ogg", 1},
		{"packed.ogg", 1},
		{"~/music/missing.ogg", 0},
		{"no-extension", 0},
		{root + "elsewhere/pipe.ogg", 0},
		{"~/music/pipe.ogg", 0},
		{"data/pipe.ogg", 0},
	};
	for (const row &r : rows) {
		EXPECT_EQ(mix_play_file(r.name.c_str(), 1, nullptr), r.plays) << r.name;
		EXPECT_EQ(Mix_PlayingMusic(), r.plays) << r.name;
	}
	mix_play_file("missing.ogg", 1, nullptr);
	EXPECT_NE(std::strstr(con_buffer[CON_LINES_MAX - 1].line, "Music missing.ogg could not be loaded: "), nullptr)
		<< con_buffer[CON_LINES_MAX - 1].line;
}

TEST_F(DeviceMusic, PauseResumeTwiceReturnsToTheFirstState)
{
	make_tone("p.ogg");
	open_device("pause.raw");
	ASSERT_EQ(mix_play_file("p.ogg", 1, nullptr), 1);
	mix_pause_resume_music();
	EXPECT_EQ(Mix_PausedMusic(), 1);
	mix_pause_resume_music();
	EXPECT_EQ(Mix_PausedMusic(), 0);
	EXPECT_EQ(Mix_PlayingMusic(), 1);
	mix_set_music_volume(3);
	EXPECT_EQ(Mix_VolumeMusic(-1), 48);
	mix_stop_music();
	EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(DeviceMusic, HmpAndMidiFilesPlayThroughTheLibrary)
{
	put("song.hmp", qtools::hmp_file(qtools::demo_song(2, 1, 0, 33, false)));
	std::vector<uint8_t> mid;
	ASSERT_EQ(hmp2mid("song.hmp", mid), 1);
	put("song.mid", std::string(mid.begin(), mid.end()));
	for (const char *name : {"song.hmp", "song.mid"}) {
		open_device(std::string(name) + ".raw");
		hook_calls = 0;
		ASSERT_EQ(mix_play_file(name, 0, counting_hook), 1) << name;
		EXPECT_TRUE(wait_for(check_until_hook, 30000ms)) << name;
		EXPECT_GT(level_of(captured()).peak, 1000) << name;
	}
}

// HMP music through the song layer: FluidSynth renders into the device the game opened, with
// either back end, and the music volume reaches it through the channel volumes.
TEST_F(DeviceMusic, TheSynthesizerRendersHmpMusicIntoTheOpenDevice)
{
	put("song.hmp", qtools::hmp_file(qtools::demo_song(6, 8, 0, 33, true)));
	ASSERT_NE(midi_synth_soundfont(), nullptr);
	struct row {
		const char *what;
		int system, frame_bytes, rate;
		bool plain;
	} rows[] = {
		{"the mixer library's device", SDLMIXER_SYSTEM, 4, 44100, false},
		{"the plain back end's device", SDLAUDIO_SYSTEM, 2, 22050, true},
	};
	for (const row &r : rows) {
		double rms[2] = {};
		for (const int volume : {8, 0}) {
			open_device("synth" + std::to_string(volume) + ".raw", r.system);
			GameCfg.MusicVolume = static_cast<uint8_t>(volume);
			ASSERT_NE(midi_output(), nullptr) << r.what;
			ASSERT_EQ(songs_play_file("song.hmp", 1, nullptr), 1) << r.what;
			// The song stands still while the font loads on its own thread: four seconds from then.
			ASSERT_TRUE(wait_for(midi_synth_ready, 60000ms)) << r.what;
			const std::size_t start = std::filesystem::file_size(capture);
			const std::size_t want = start + 4u * r.rate * r.frame_bytes;
			ASSERT_TRUE(wait_for([&] { return std::filesystem::file_size(capture) > want; }, 60000ms)) << r.what;
			songs_stop_all();
			const std::string raw = captured();
			midi_synth_close();
			rms[volume ? 0 : 1] = r.plain ? level_of_u8(raw, start).rms : level_of(raw, start).rms;
		}
		// Quiet as General MIDI renders: about -44 dB of full scale on the 16-bit device, -40 dB on
		// the 8-bit one.
		const double loud = r.plain ? 0.6 : 100;
		EXPECT_GT(rms[0], loud) << r.what << ": volume 8";
		EXPECT_LT(rms[1], rms[0] / 20) << r.what << ": volume 0 against 8: " << rms[1] << " " << rms[0];
	}
}

// A font that does not load leaves the song playing in silence: the stream holds a sink that
// stays, and the failure is told once the loading thread has given up.
TEST_F(DeviceMusic, AFontThatFailsToLoadLeavesTheSongSilent)
{
	put("song.hmp", qtools::hmp_file(qtools::demo_song(6, 8, 0, 33, true)));
	put("broken.sf2", "RIFF\x10\0\0\0sfbkLIST");
	setenv("SDL_SOUNDFONTS", (root + "broken.sf2").c_str(), 1);
	open_device("broken.raw");
	ASSERT_EQ(songs_play_file("song.hmp", 1, nullptr), 1);
	const auto told = [] {
		midi_output();
		return std::strstr(con_buffer[CON_LINES_MAX - 1].line, "broken.sf2 could not be loaded: HMP music plays silently") != nullptr;
	};
	EXPECT_TRUE(wait_for(told, 60000ms)) << con_buffer[CON_LINES_MAX - 1].line;
	EXPECT_FALSE(midi_synth_ready());
	const std::size_t want = std::filesystem::file_size(capture) + 44100u * 4;
	ASSERT_TRUE(wait_for([&] { return std::filesystem::file_size(capture) > want; }, 60000ms));
	songs_stop_all();
	EXPECT_EQ(level_of(captured()).peak, 0);
}

} // namespace
