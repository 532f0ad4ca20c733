#pragma once
// Test support for the sound back ends: game sounds of our own in GameSounds (numbered tones,
// whose pitch tells their number, or samples given byte by byte), SDL's silent "dummy" audio
// driver, and the options and settings start-up would leave.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "audio/digi.h"
#include "sound_writer.h"
#include "util/args.h"
#include "util/config.h"

namespace sound_test {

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

private:
	std::array<std::vector<uint8_t>, MAX_SOUND_FILES> samples_;
};

} // namespace sound_test
