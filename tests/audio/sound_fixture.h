#pragma once
// Test support for the sound back ends: game sounds of our own in GameSounds (numbered tones,
// whose pitch tells their number, or samples given byte by byte), SDL's silent "dummy" audio
// driver, and the options and settings start-up would leave.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "audio/digi.h"
#include "sound_writer.h"
#include "util/args.h"
#include "util/config.h"

namespace sound_test {

// Starts that both back ends refuse, with put_refusal_sounds' sounds.
struct refused_index {
	const char *what;
	int index;
};
inline constexpr refused_index refused_indexes[] = {
	{"negative", -1},
	{"beyond 32767, negative once narrowed", 40000},
	{"past the table", MAX_SOUND_FILES},
	{"without samples", 2},
	{"never loaded", 10},
};

class sound_tables : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		GameArg = game_args{};
		GameArg.SoundSampleRate = 22050;
		GameCfg.DigiVolume = 8;
	}
	void TearDown() override
	{
		for (digi_sound &s : GameSounds)
			s = {};
		// A device that did not open leaves SDL's audio started without a driver, which the next
		// test's start would keep.
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}

	void put_sound(int index, std::vector<uint8_t> samples)
	{
		auto &store = samples_[static_cast<std::size_t>(index)];
		store = std::move(samples);
		GameSounds[index] = {0, 0, static_cast<int32_t>(store.size()), store.empty() ? nullptr : store.data()};
	}
	// Sounds 0 .. count - 1 as numbered tones.
	void put_tones(int count, int length)
	{
		for (int i = 0; i < count; ++i)
			put_sound(i, qtools::numbered_tone(i, length));
	}
	// Sounds 0 to 3 with samples but for sound 2, for refused_indexes.
	void put_refusal_sounds()
	{
		put_tones(4, 100);
		put_sound(2, {});
	}

private:
	std::array<std::vector<uint8_t>, MAX_SOUND_FILES> samples_;
};

} // namespace sound_test
