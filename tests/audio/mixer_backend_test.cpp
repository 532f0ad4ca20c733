// The mixer-library back end on SDL_mixer with SDL's dummy driver: the granted channels and the
// busy flags, the conversion of a sound once into the device's format, the effects volume as
// library channel volume, refusals, and a device that does not open.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "audio/digi_mixer.h"
#include "sound_fixture.h"
#include "util/console.h"

namespace {

using sound_test::sound_tables;

class mixer_backend : public sound_tables {
protected:
	void SetUp() override
	{
		sound_tables::SetUp();
		digi_select_system(SDLMIXER_SYSTEM);
		ASSERT_EQ(digi_init(), 0);
	}
	void TearDown() override
	{
		digi_close();
		// Converted sounds are kept for the run; the next test's sounds are others.
		for (Mix_Chunk &c : SoundChunks)
			c = {};
		sound_tables::TearDown();
	}
	static int start(int sound, fix volume = F1_0, int pan = 0x8000, int looping = 0)
	{
		return digi_start_sound(sound, volume, pan, looping, -1, -1, -1);
	}
	static int16_t frame_value(const Mix_Chunk &chunk, int frame, int side)
	{
		int16_t v;
		std::memcpy(&v, chunk.abuf + (static_cast<std::size_t>(frame) * 2 + static_cast<std::size_t>(side)) * 2, 2);
		return v;
	}
};

TEST_F(mixer_backend, SixtyFourChannelsThenNoMore)
{
	put_tones(65, 4000);
	EXPECT_EQ(digi_mixer_get_max_channels(), MIXER_CHANNELS);
	for (int i = 0; i < MIXER_CHANNELS; ++i)
		ASSERT_EQ(start(i, F1_0, 0x8000, 1), i);
	EXPECT_EQ(start(64, F1_0, 0x8000, 1), -1);
	EXPECT_EQ(Mix_Playing(-1), MIXER_CHANNELS);
	// The library is never asked what plays.
	EXPECT_EQ(digi_is_channel_playing(0), 0);
	EXPECT_EQ(digi_is_sound_playing(0), 0);

	// A stopped channel is the lowest free one; stop-all frees them all.
	digi_stop_sound(10);
	EXPECT_EQ(Mix_Playing(10), 0);
	EXPECT_EQ(start(64, F1_0, 0x8000, 1), 10);
	digi_end_sound(20);
	EXPECT_EQ(Mix_Playing(20), 0) << "an ended sound stops at once here";
	digi_stop_all_channels();
	EXPECT_EQ(Mix_Playing(-1), 0);
	EXPECT_EQ(start(1), 0);
}

TEST_F(mixer_backend, FinishedSoundFreesItsChannel)
{
	put_sound(0, qtools::numbered_tone(0, 64));
	put_sound(1, qtools::numbered_tone(1, 20000));
	ASSERT_EQ(start(0), 0);
	ASSERT_EQ(start(1, F1_0, 0x8000, 1), 1);
	// The dummy device mixes in real time: a 64-sample sound is over within a few buffers, or a
	// few seconds on a loaded machine.
	for (int i = 0; i < 1000 && Mix_Playing(0); ++i)
		SDL_Delay(10);
	ASSERT_EQ(Mix_Playing(0), 0);
	// The library marks the channel stopped before it calls the finished hook, in the same
	// mixing pass; that pass runs under the audio lock, so taking the lock waits for the hook.
	SDL_LockAudio();
	SDL_UnlockAudio();
	EXPECT_EQ(start(1), 0);
	EXPECT_EQ(start(1), 2);
}

struct conversion_case {
	int rate;
	int bytes_per_sample;  // at 44100 Hz, 16-bit stereo
};

void PrintTo(const conversion_case &c, std::ostream *os)
{
	*os << c.rate << " Hz";
}

class mixer_conversion : public mixer_backend, public ::testing::WithParamInterface<conversion_case> {};

TEST_P(mixer_conversion, SoundIsConvertedOnceAcrossAReopen)
{
	digi_close();
	GameArg.SoundSampleRate = GetParam().rate;
	ASSERT_EQ(digi_init(), 0);
	put_sound(5, qtools::numbered_tone(3, 100));
	ASSERT_EQ(start(5), 0);
	const Mix_Chunk chunk = SoundChunks[5];
	ASSERT_NE(chunk.abuf, nullptr);
	EXPECT_EQ(chunk.alen, 100u * static_cast<unsigned>(GetParam().bytes_per_sample));
	EXPECT_EQ(chunk.volume, MIX_MAX_VOLUME);
	// Unsigned 8-bit mono in: 0xC0 is +0x4000 on both sides, 0x40 (from sample 5) -0x4000.
	const int ratio = GetParam().bytes_per_sample / 4;
	for (int side = 0; side < 2; ++side) {
		EXPECT_EQ(frame_value(chunk, 0, side), 0x4000);
		EXPECT_EQ(frame_value(chunk, 7 * ratio, side), -0x4000);
	}

	digi_close();
	ASSERT_EQ(digi_init(), 0);
	ASSERT_EQ(start(5), 0);
	EXPECT_EQ(SoundChunks[5].abuf, chunk.abuf);
	EXPECT_EQ(SoundChunks[5].alen, chunk.alen);
}

INSTANTIATE_TEST_SUITE_P(Rates, mixer_conversion,
                         ::testing::Values(conversion_case{22050, 8}, conversion_case{11025, 16}),
                         [](const auto &info) { return std::to_string(info.param.rate); });

struct volume_case {
	fix effects;
	int channel_volume;
};

void PrintTo(const volume_case &c, std::ostream *os)
{
	*os << c.effects << " as " << c.channel_volume;
}

class mixer_effects : public mixer_backend, public ::testing::WithParamInterface<volume_case> {};

TEST_P(mixer_effects, EffectsVolumeIsEveryChannelsVolume)
{
	digi_set_digi_volume(GetParam().effects);
	EXPECT_EQ(digi_volume, GetParam().effects);
	for (int ch = 0; ch < MIXER_CHANNELS; ++ch)
		ASSERT_EQ(Mix_Volume(ch, -1), GetParam().channel_volume) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(Cases, mixer_effects,
                         ::testing::Values(volume_case{0x8000, 128}, volume_case{0x4000, 64}, volume_case{0x7FFF, 127},
                                           volume_case{0x1000, 16}, volume_case{0, 0}));

std::vector<int16_t> mixed;
std::atomic<bool> capturing{false};

void capture_mix(void *, Uint8 *stream, int len)
{
	if (capturing) {
		const auto *p = reinterpret_cast<const int16_t *>(stream);
		mixed.insert(mixed.end(), p, p + len / 2);
	}
}

// What the device mixed from `start` (run under the audio lock) until channel 0 is silent,
// without the silence before and after.
template <class Start> std::vector<int16_t> mix_of(Start start)
{
	mixed.clear();
	Mix_SetPostMix(capture_mix, nullptr);
	SDL_LockAudio();
	start();
	capturing = true;
	SDL_UnlockAudio();
	for (int i = 0; i < 2000 && Mix_Playing(0); ++i)
		SDL_Delay(5);
	SDL_LockAudio();
	capturing = false;
	SDL_UnlockAudio();
	Mix_SetPostMix(nullptr, nullptr);
	std::size_t first = 0, last = mixed.size();
	while (first < last && mixed[first] == 0)
		++first;
	while (last > first && mixed[last - 1] == 0)
		--last;
	return std::vector<int16_t>(mixed.begin() + static_cast<std::ptrdiff_t>(first & ~std::size_t{1}),
	                            mixed.begin() + static_cast<std::ptrdiff_t>(last));
}

// A sound's place and loudness, at its start and when changed before its first mix, sound as
// the library's own panning and distance make them; each row plays on channel 0 after the last
// one ended there, so the effect is set up again for every sound.
TEST_F(mixer_backend, PanAndLoudnessSoundAsTheLibrarysEffect)
{
	std::vector<uint8_t> ramp(3000);
	for (std::size_t i = 0; i < ramp.size(); ++i)
		ramp[i] = static_cast<uint8_t>(i * 37);
	put_sound(0, ramp);
	digi_set_digi_volume(0x6000);
	struct row {
		int pan;
		fix volume;
		int new_pan;       // -1: unchanged
		fix new_volume;    // -1: unchanged
	} rows[] = {
		{0x8000, F1_0 / 2, -1, -1}, {0, F1_0, -1, -1},           {0xffff, 0x3000, -1, -1},
		{0x4000, 2 * F1_0, -1, -1}, {0x2000, F1_0, 0xc000, 0x1234}, {0x8000, 0x7000, -1, F1_0},
	};
	for (const row &r : rows) {
		const std::vector<int16_t> ours = mix_of([&] {
			ASSERT_EQ(start(0, r.volume, r.pan), 0);
			if (r.new_pan >= 0)
				digi_mixer_set_channel_pan(0, r.new_pan);
			if (r.new_volume >= 0)
				digi_mixer_set_channel_volume(0, r.new_volume);
		});
		const std::vector<int16_t> library = mix_of([&] {
			const fix start_volume = fixmul(digi_volume, r.volume);
			const int pan = r.new_pan >= 0 ? r.new_pan : r.pan;
			const uint8_t b = static_cast<uint8_t>(pan / 256);
			const int distance = r.new_volume >= 0 ? (r.new_volume >= F1_0 ? 0 : 255 - r.new_volume / 256)
			                                       : (r.volume > F1_0 ? 0 : 255 - start_volume / 256);
			ASSERT_EQ(Mix_PlayChannel(0, &SoundChunks[0], 0), 0);
			Mix_SetPanning(0, static_cast<uint8_t>(255 - b), b);
			Mix_SetDistance(0, static_cast<uint8_t>(distance));
		});
		SDL_LockAudio();
		SDL_UnlockAudio();
		digi_mixer_free_channel(0);
		ASSERT_GT(library.size(), ramp.size()) << r.pan << " " << r.volume;
		EXPECT_EQ(ours, library) << "pan " << r.pan << ", volume " << r.volume;
	}
}

TEST_F(mixer_backend, RefusesWhatIsNotInTheSoundTable)
{
	put_refusal_sounds();
	for (const auto &r : sound_test::refused_indexes)
		EXPECT_EQ(start(r.index), -1) << r.what;
	EXPECT_EQ(SoundChunks[2].abuf, nullptr);
	EXPECT_EQ(Mix_Playing(-1), 0);
	EXPECT_EQ(start(0x10000 + 3), 0) << "narrowed to sound 3";
	EXPECT_NE(SoundChunks[3].abuf, nullptr);
}

class mixer_closed : public sound_tables {};

TEST_F(mixer_closed, DeviceThatDoesNotOpenMeansNoSound)
{
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	put_tones(1, 100);
	digi_select_system(SDLMIXER_SYSTEM);
	EXPECT_EQ(digi_init(), 1);
	EXPECT_EQ(GameArg.SoundDisabled, 1);
	const std::string line = con_buffer[CON_LINES_MAX - 1].line;
	EXPECT_EQ(line.rfind("\nError: Couldn't open audio: ", 0), 0u) << line;
	EXPECT_EQ(con_buffer[CON_LINES_MAX - 1].level, CON_URGENT);
	EXPECT_EQ(digi_start_sound(0, F1_0, 0x8000, 0, -1, -1, -1), -1);
	// Nothing reaches the library while its audio is closed.
	digi_stop_all_channels();
	digi_set_channel_pan(0, 0);
	digi_set_channel_volume(0, F1_0);
	digi_stop_sound(0);
	digi_close();
}

} // namespace
