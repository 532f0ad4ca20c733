// The plain back end: its callback's bytes against the mixing rules written out independently,
// the channel search with its take-over and persistence, the effects volume, refusals, and a
// close and new open. The device is SDL's dummy driver, paused, with the audio lock held by
// the test, so the callback runs only when the test calls it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "audio/digi_audio.h"
#include "data/gamedata.h"
#include "sound_fixture.h"
#include "util/error.h"
#include "world/object_sounds.h"

namespace {

using sound_test::sound_tables;

class plain_backend : public sound_tables {
protected:
	void SetUp() override
	{
		sound_tables::SetUp();
		// The channels as at load, before the device runs the callback over them: sixteen, none
		// playing (one left so would hold another test's samples), searched from the first,
		// where the cases count from.
		digi_audio_set_max_channels(16);
		next_channel = 0;
		digi_select_system(SDLAUDIO_SYSTEM);
		ASSERT_EQ(digi_init(), 0);
		SDL_PauseAudio(1);
		lock();
	}
	void TearDown() override
	{
		unlock();
		digi_close();
		sound_tables::TearDown();
	}
	void lock()
	{
		SDL_LockAudio();
		locked_ = true;
	}
	void unlock()
	{
		if (locked_)
			SDL_UnlockAudio();
		locked_ = false;
	}
	// One callback of `frames` stereo frames, on a buffer that held something else.
	static std::vector<uint8_t> callback(int frames)
	{
		std::vector<uint8_t> buffer(static_cast<std::size_t>(frames) * 2, 0x33);
		digi_audio_mixcallback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
		return buffer;
	}
	static int start(int sound, fix volume = F1_0, int pan = 0x8000, int looping = 0, int owner = -1)
	{
		return digi_start_sound(sound, volume, pan, looping, -1, -1, owner);
	}

private:
	bool locked_ = false;
};

// ---- the callback, byte for byte ----

struct voice {
	std::vector<uint8_t> samples;
	fix volume;
	int pan;
	int looping;
};

// The mixing rules in plain integer arithmetic: each voice's volume times the effects volume,
// its pan taking up to all of one side, each side's gain at most 1.0, every product truncated
// toward zero, and each voice's addition saturated to 0..255 in channel order.
std::vector<uint8_t> reference_mix(const std::vector<voice> &voices, fix effects, int frames)
{
	std::vector<int> out(static_cast<std::size_t>(frames) * 2, 0x80);
	for (const voice &v : voices) {
		const long long volume = static_cast<long long>(v.volume) * effects / 65536;
		long long left = volume, right = volume;
		if (v.pan >= 0x8000)
			left = volume * 2 * (65536 - v.pan) / 65536;
		else
			right = volume * 2 * v.pan / 65536;
		left = std::min(left, 65536LL);
		right = std::min(right, 65536LL);
		std::size_t pos = 0;
		for (int f = 0; f < frames; ++f) {
			if (pos == v.samples.size()) {
				if (!v.looping)
					break;
				pos = 0;
			}
			const long long s = v.samples[pos++] - 128;
			int &l = out[static_cast<std::size_t>(f) * 2], &r = out[static_cast<std::size_t>(f) * 2 + 1];
			l = std::clamp(static_cast<int>(l + s * left / 65536), 0, 255);
			r = std::clamp(static_cast<int>(r + s * right / 65536), 0, 255);
		}
	}
	return {out.begin(), out.end()};
}

std::vector<uint8_t> repeated(uint8_t value, int n)
{
	return std::vector<uint8_t>(static_cast<std::size_t>(n), value);
}

struct mix_case {
	const char *name;
	std::vector<voice> voices;
	int buffer_frames;
	int buffers;
	std::vector<uint8_t> head;  // the first output bytes, worked out by hand
};

// Numbered tone 3: five samples of 0xC0 (+64), five of 0x40 (-64).
const std::vector<uint8_t> tone3 = qtools::numbered_tone(3, 40);

const mix_case mix_cases[] = {
	// At the full effects volume (0x8000) a sound of volume 1.0 has gain one half: +64 gives +32.
	{"centre", {{tone3, F1_0, 0x8000, 0}}, 64, 1, {0xA0, 0xA0, 0xA0, 0xA0}},
	{"full_left", {{tone3, F1_0, 0, 0}}, 64, 1, {0xA0, 0x80, 0xA0, 0x80}},
	// Only 1/32768 of the volume stays left: nothing of a 64 step.
	{"full_right", {{tone3, F1_0, 0xFFFF, 0}}, 64, 1, {0x80, 0xA0, 0x80, 0xA0}},
	{"quarter_right", {{tone3, F1_0, 0x4000, 0}}, 64, 1, {0xA0, 0x90}},
	// Gain 1.0 (volume 2.0): +127 twice saturates at 255, -128 twice at 0.
	{"clip_high", {{repeated(0xFF, 8), 2 * F1_0, 0x8000, 0}, {repeated(0xFF, 8), 2 * F1_0, 0x8000, 0}}, 8, 1, {0xFF, 0xFF}},
	{"clip_low", {{repeated(0x00, 8), 2 * F1_0, 0x8000, 0}, {repeated(0x00, 8), 2 * F1_0, 0x8000, 0}}, 8, 1, {0x00, 0x00}},
	// Saturation happens per voice: 128 + 127 + 127 stops at 255 before -128 brings it to 127.
	{"clip_then_down",
	 {{repeated(0xFF, 8), 2 * F1_0, 0x8000, 0}, {repeated(0xFF, 8), 2 * F1_0, 0x8000, 0}, {repeated(0x00, 8), 2 * F1_0, 0x8000, 0}},
	 8, 1, {0x7F, 0x7F}},
	// Volume 8.0 gives gain 4.0 before the limit: played at 1.0, +64 stays +64.
	{"above_one", {{tone3, 8 * F1_0, 0x8000, 0}}, 16, 1, {0xC0, 0xC0}},
	// -63 at gain one half is -31.5: truncated toward zero to -31.
	{"toward_zero", {{repeated(0x41, 8), F1_0, 0x8000, 0}}, 8, 1, {0x61, 0x61}},
	// Seven samples looped over three buffers of 16 frames: no gap at the wrap or between buffers.
	{"looping_wrap", {{{0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}, 2 * F1_0, 0x8000, 1}}, 16, 3,
	 {0x90, 0x90, 0xA0, 0xA0, 0xB0, 0xB0, 0xC0, 0xC0, 0xD0, 0xD0, 0xE0, 0xE0, 0xF0, 0xF0, 0x90, 0x90}},
	// A sound's end: silence after its seventh frame, and on in the next buffer.
	{"sound_end", {{{0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}, 2 * F1_0, 0x8000, 0}}, 5, 3,
	 {0x90, 0x90, 0xA0, 0xA0, 0xB0, 0xB0, 0xC0, 0xC0, 0xD0, 0xD0, 0xE0, 0xE0, 0xF0, 0xF0, 0x80, 0x80}},
	{"two_pans", {{tone3, F1_0, 0, 0}, {qtools::numbered_tone(1, 40), F1_0, 0xFFFF, 1}}, 32, 2, {0xA0, 0xA0}},
};

void PrintTo(const mix_case &c, std::ostream *os)
{
	*os << c.name;
}

class plain_mix : public plain_backend, public ::testing::WithParamInterface<mix_case> {};

TEST_P(plain_mix, CallbackMatchesTheMixingRules)
{
	const mix_case &c = GetParam();
	for (std::size_t i = 0; i < c.voices.size(); ++i) {
		put_sound(static_cast<int>(i), c.voices[i].samples);
		ASSERT_EQ(start(static_cast<int>(i), c.voices[i].volume, c.voices[i].pan, c.voices[i].looping), static_cast<int>(i));
	}
	std::vector<uint8_t> got;
	for (int b = 0; b < c.buffers; ++b) {
		std::vector<uint8_t> part = callback(c.buffer_frames);
		got.insert(got.end(), part.begin(), part.end());
	}
	const std::vector<uint8_t> want = reference_mix(c.voices, digi_volume, c.buffer_frames * c.buffers);
	EXPECT_EQ(got, want);
	ASSERT_GE(got.size(), c.head.size());
	EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<long>(c.head.size())), c.head);
	for (std::size_t i = 0; i < c.voices.size(); ++i) {
		// A sound that ends with the last buffer stops at the next one.
		const bool runs = c.voices[i].looping || c.voices[i].samples.size() >= static_cast<std::size_t>(c.buffer_frames * c.buffers);
		EXPECT_EQ(digi_is_channel_playing(static_cast<int>(i)), runs ? 1 : 0) << "voice " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, plain_mix, ::testing::ValuesIn(mix_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the channel search ----

TEST_F(plain_backend, SeventeenthPlainStartTakesOverChannelZero)
{
	put_tones(17, 1000);
	for (int i = 0; i < 16; ++i)
		ASSERT_EQ(start(i), i);
	EXPECT_EQ(start(16), 0);
	EXPECT_EQ(SoundSlots[0].soundno, 16);
	EXPECT_EQ(SoundSlots[0].position, 0);
	// The search goes on after the channel it took.
	EXPECT_EQ(start(3), 1);
}

struct persistent_case {
	const char *name;
	fix volume;
	int looping;
	int owner;  // -1 none, else the sound object's number plus the start's number
};

void PrintTo(const persistent_case &c, std::ostream *os)
{
	*os << c.name;
}

class plain_persistent : public plain_backend, public ::testing::WithParamInterface<persistent_case> {};

TEST_P(plain_persistent, SixteenPersistentChannelsRefuseTheSeventeenth)
{
	const persistent_case &c = GetParam();
	put_tones(17, 1000);
	for (int i = 0; i < 16; ++i)
		ASSERT_EQ(start(i, c.volume, 0x8000, c.looping, c.owner < 0 ? -1 : c.owner + i), i);
	EXPECT_EQ(start(16), -1);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(SoundSlots[i].soundno, i);
	// The failed search left its start where it was: the first free channel after it is taken.
	digi_stop_sound(9);
	EXPECT_EQ(start(16), 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, plain_persistent,
                         ::testing::Values(persistent_case{"looping", F1_0, 1, -1},
                                           persistent_case{"owned", F1_0, 0, 20},
                                           persistent_case{"above_one", F1_0 + 1, 0, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(plain_backend, EndedChannelRunsOnAndCanBeTakenOver)
{
	put_tones(17, 1000);
	for (int i = 0; i < 16; ++i)
		ASSERT_EQ(start(i, F1_0, 0x8000, 1), i);
	digi_end_sound(3);
	EXPECT_EQ(digi_is_channel_playing(3), 1);
	EXPECT_EQ(SoundSlots[3].soundobj, -1);
	EXPECT_EQ(start(16), 3);
}

// Under the persistence rule an owned channel and the queue's (started above 1.0) are never taken
// over, so the records that would be are made by hand.
TEST_F(plain_backend, TakeOverTellsTheOwnerAndEndsTheQueuesHead)
{
	put_tones(18, 1000);
	for (int i = 0; i < 16; ++i)
		ASSERT_EQ(start(i), i);
	SoundSlots[0].soundobj = 7;
	SoundObjects[7].flags = SNDOBJ_IN_USE | SNDOBJ_LOOPING;
	SoundObjects[7].channel = 0;
	N_active_sound_objects = 1;
	SoundQ_head = 30;
	SoundQ_tail = 1;
	SoundQ_num = 3;
	SoundQ_channel = 1;

	EXPECT_EQ(start(16), 0);
	EXPECT_EQ(SoundObjects[7].channel, -1);
	EXPECT_EQ(N_active_sound_objects, 0);
	EXPECT_EQ(SoundQ_channel, 1) << "the queue keeps its channel until that is taken";

	EXPECT_EQ(start(17), 1);
	EXPECT_EQ(SoundQ_head, 31);
	EXPECT_EQ(SoundQ_num, 2);
	EXPECT_EQ(SoundQ_channel, -1);
}

// ---- volumes and refusals ----

struct effects_case {
	fix asked, stored;
};

void PrintTo(const effects_case &c, std::ostream *os)
{
	*os << c.asked << " stored as " << c.stored;
}

class plain_effects : public plain_backend, public ::testing::WithParamInterface<effects_case> {};

TEST_P(plain_effects, EffectsVolumeIsScaledAndLimited)
{
	put_tones(1, 1000);
	digi_set_digi_volume(GetParam().asked);
	EXPECT_EQ(digi_volume, GetParam().stored);
	const int ch = start(0, F1_0);
	ASSERT_GE(ch, 0);
	EXPECT_EQ(SoundSlots[ch].volume, GetParam().stored);
	digi_set_channel_volume(ch, F1_0 / 2);
	EXPECT_EQ(SoundSlots[ch].volume, GetParam().stored / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, plain_effects,
                         ::testing::Values(effects_case{0x7FFF, 0x8000}, effects_case{0x8000, 0x8000},
                                           effects_case{0x10000, 0x8000}, effects_case{0x4000, 0x4000},
                                           effects_case{1, 1}, effects_case{0, 0}, effects_case{-5, 0}));

TEST_F(plain_backend, ChannelSettingsReachOnlyPlayingChannels)
{
	put_tones(2, 8);
	ASSERT_EQ(start(0, F1_0, 0x8000), 0);
	ASSERT_EQ(start(1, F1_0, 0x8000), 1);
	callback(16);  // both end
	digi_set_channel_pan(0, 0x1234);
	digi_set_channel_volume(0, 0x2000);
	EXPECT_EQ(SoundSlots[0].pan, 0x8000);
	EXPECT_EQ(SoundSlots[0].volume, 0x8000);
	ASSERT_EQ(start(1, F1_0, 0x8000), 2);
	digi_set_channel_pan(2, 0x1234);
	EXPECT_EQ(SoundSlots[2].pan, 0x1234);
	// Channel numbers outside the table are ignored.
	digi_set_channel_pan(-1, 0);
	digi_set_channel_volume(SOUND_SLOTS, 0);
	digi_stop_sound(SOUND_SLOTS);
	EXPECT_EQ(digi_is_channel_playing(-1), 0);
}

TEST_F(plain_backend, RefusesWhatIsNotInTheSoundTable)
{
	put_refusal_sounds();
	for (const auto &r : sound_test::refused_indexes)
		EXPECT_EQ(start(r.index), -1) << r.what;
	EXPECT_EQ(start(0x10000 + 3), 0) << "narrowed to sound 3";
	EXPECT_EQ(SoundSlots[0].soundno, 3);
}

TEST_F(plain_backend, IsSoundPlayingAsksByGameSoundNumber)
{
	put_tones(6, 100);
	Sounds[10] = 5;
	Sounds[11] = 4;
	ASSERT_EQ(start(5), 0);
	EXPECT_EQ(digi_is_sound_playing(10), 1);
	EXPECT_EQ(digi_is_sound_playing(11), 0);
	digi_stop_all_channels();
	EXPECT_EQ(digi_is_sound_playing(10), 0);
	Sounds[10] = Sounds[11] = 255;
}

TEST_F(plain_backend, CloseThenInitLeavesNothingPlaying)
{
	put_tones(2, 100);
	ASSERT_EQ(start(0, F1_0, 0x8000, 1), 0);
	ASSERT_EQ(start(1, F1_0, 0x8000, 0), 1);
	unlock();
	digi_close();
	ASSERT_EQ(digi_init(), 0);
	SDL_PauseAudio(1);
	lock();
	EXPECT_EQ(digi_is_channel_playing(0), 0);
	EXPECT_EQ(digi_is_channel_playing(1), 0);
	EXPECT_EQ(callback(64), repeated(0x80, 128));
}

TEST_F(plain_backend, MaxChannelsWidenTheSearchAndStopEverything)
{
	put_tones(33, 1000);
	for (int i = 0; i < 16; ++i)
		ASSERT_EQ(start(i, F1_0, 0x8000, 1), i);
	digi_audio_set_max_channels(40);
	EXPECT_EQ(digi_audio_get_max_channels(), SOUND_SLOTS);
	EXPECT_EQ(digi_is_channel_playing(0), 0);
	for (int i = 0; i < SOUND_SLOTS; ++i)
		ASSERT_EQ(start(i, F1_0, 0x8000, 1), i);
	EXPECT_EQ(start(32, F1_0, 0x8000, 1), -1);
	digi_audio_set_max_channels(0);
	EXPECT_EQ(digi_audio_get_max_channels(), 1);
}

// ---- without a device ----

class plain_closed : public sound_tables {};

TEST_F(plain_closed, UnopenedBackEndRefusesAndStaysSilent)
{
	put_tones(1, 100);
	digi_select_system(SDLAUDIO_SYSTEM);
	EXPECT_EQ(digi_start_sound(0, F1_0, 0x8000, 0, -1, -1, -1), -1);
	EXPECT_EQ(digi_is_channel_playing(0), 0);
	std::vector<uint8_t> buffer(16, 0x33);
	digi_audio_mixcallback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
	EXPECT_EQ(buffer, repeated(0x80, 16));
}

TEST_F(plain_closed, DeviceThatDoesNotOpenWarnsAndGivesOne)
{
	static std::string warning;
	set_warn_func([](const char *text) { warning = text; });
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	put_tones(1, 100);
	digi_select_system(SDLAUDIO_SYSTEM);
	EXPECT_EQ(digi_init(), 1);
	EXPECT_EQ(warning.rfind("Warning: \nError: Couldn't open audio: ", 0), 0u) << warning;
	EXPECT_EQ(digi_start_sound(0, F1_0, 0x8000, 0, -1, -1, -1), -1);
	clear_warn_func();
}

} // namespace
