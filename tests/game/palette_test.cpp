// The screen tint and the player's timers: additions kept within 30 either way (60 while a flash
// effect runs), the fade by game time, the flash's flicker and sound, the tint saved behind other
// windows, the ends of cloaks and invulnerability, the afterburner's sounds and the ambient sounds
// of lava and water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fresh_state.h"
#include "flight_fixture.h"
#include "game/endlevel.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "math/fix.h"
#include "sound_recording.h"
#include "util/args.h"
#include "util/console.h"
#include "view/render.h"
#include "world/object_sounds.h"

namespace {

constexpr int FLASH = 161, INVULNERABILITY_OFF = 163, LAVA = 222, WATER = 223, AFTERBURNER = 247,
              AFTERBURNER_END = 248;

void reset_state()
{
	fresh_game_state();
	Redsave = Greensave = Bluesave = 0;
	Flash_effect = 0;
	Time_flash_last_played = 0;
	Afterburner_charge = 0;
	Last_afterburner_charge = 0;
	Last_afterburner_state = 0;
	Controls = control_info{};
	FrameTime = 0;
	FakingInvul = 0;
	Endlevel_sequence = 0;
	gr_palette_gamma = 0;
	d_rand_seed = 1;
	for (player &p : Players)
		p = player{};
}

// Sound numbers the tests hear are their own sound indices.
void identity_sounds()
{
	for (int n : {FLASH, INVULNERABILITY_OFF, LAVA, WATER, AFTERBURNER, AFTERBURNER_END})
		Sounds[n] = static_cast<uint8_t>(n);
}

std::vector<sound_test::recorded_call> starts(const sound_test::recording_backend &rec)
{
	std::vector<sound_test::recorded_call> out;
	for (const auto &c : rec.calls)
		if (c.op == "start_sound")
			out.push_back(c);
	return out;
}

class Palette : public ::testing::Test {
protected:
	sound_test::recording_backend rec;
	void SetUp() override
	{
		reset_state();
		identity_sounds();
		digi_select_backend(&rec);
	}
	void TearDown() override
	{
		digi_select_backend(nullptr);
		reset_state();
	}
	// One frame of the fade at the frame time, game time moving on.
	static void frame(fix frame_time)
	{
		FrameTime = frame_time;
		GameTime64 += frame_time;
		diminish_palette_towards_normal();
	}
};

TEST_F(Palette, AdditionsAreKeptWithinTheRangeOfTheMoment)
{
	const struct {
		int flash;
		int red, green, blue;
		int want_red, want_green, want_blue;
	} steps[] = {
		{0, 20, -5, 0, 20, -5, 0},
		{0, 20, -40, 60, 30, -30, 30},
		{1, 20, -40, 20, 50, -60, 50},
		{0, 1, 1, -1, 30, -30, 30},  // the flash over: pulled back within 30
	};
	for (const auto &s : steps) {
		Flash_effect = s.flash;
		PALETTE_FLASH_ADD(s.red, s.green, s.blue);
		EXPECT_EQ(PaletteRedAdd, s.want_red);
		EXPECT_EQ(PaletteGreenAdd, s.want_green);
		EXPECT_EQ(PaletteBlueAdd, s.want_blue);
	}
}

// From 1/16 s on, every frame takes one unit for each whole 1/16 s off each component, toward 0
// without crossing it, and shows what is left.
TEST_F(Palette, TheTintFadesByWholeSixteenthsOfASecond)
{
	const struct {
		fix frame_time;
		int frames;
		int red, green, blue;
		int want_red, want_green, want_blue;
	} cases[] = {
		{F1_0 / 16, 24, 25, -25, 3, 1, -1, 0},
		{F1_0 / 16, 25, 25, -25, 0, 0, 0, 0},
		{F1_0 / 16 * 3, 1, 25, -25, 2, 22, -22, 0},
		{F1_0 / 16 * 3 + 0xfff, 1, 25, -25, 2, 22, -22, 0},  // parts of a sixteenth count for nothing
		{F1_0, 1, 25, -10, 16, 9, 0, 0},
		{F1_0 * 2, 1, 60, -60, 0, 28, -28, 0},
	};
	for (const auto &c : cases) {
		PaletteRedAdd = c.red;
		PaletteGreenAdd = c.green;
		PaletteBlueAdd = c.blue;
		for (int i = 0; i < c.frames; ++i)
			frame(c.frame_time);
		EXPECT_EQ(PaletteRedAdd, c.want_red) << c.frame_time << " x " << c.frames;
		EXPECT_EQ(PaletteGreenAdd, c.want_green);
		EXPECT_EQ(PaletteBlueAdd, c.want_blue);
		EXPECT_EQ(ogl_brightness_r, c.want_red > 0 ? c.want_red : 0) << "the tint is shown";
	}
}

// Below 1/16 s a frame takes one unit by chance, at the same rate on average: a tint of 25 is
// gone after about 1.6 s of game time.
TEST_F(Palette, ShortFramesFadeAtTheSameRateByChance)
{
	for (const fix frame_time : {fix{F1_0 / 32}, fix{F1_0 / 100}}) {
		PaletteRedAdd = 25;
		int frames = 0;
		while (PaletteRedAdd && frames < 100000) {
			frame(frame_time);
			++frames;
		}
		const double seconds = frames * (frame_time / 65536.0);
		EXPECT_GT(seconds, 1.1) << frame_time;
		EXPECT_LT(seconds, 2.2) << frame_time;
	}
}

// A flash keeps the tint on screen, its lowest red bit flickering every frame once a flash sound
// has played; the sound comes again when more than 1/8 s has passed, at a quarter of the flash's
// strength; the fade resumes when the flash is spent.
TEST_F(Palette, AFlashFlickersAndSoundsUntilItIsSpent)
{
	PaletteRedAdd = 20;
	PaletteGreenAdd = 10;
	GameTime64 = F1_0 * 10;
	Time_flash_last_played = GameTime64 - F1_0;
	Flash_effect = F1_0;
	std::vector<int> reds;
	for (int i = 0; i < 16; ++i) {
		frame(F1_0 / 16);
		reds.push_back(PaletteRedAdd);
	}
	EXPECT_EQ(Flash_effect, 0);
	for (std::size_t i = 0; i < reds.size(); ++i)
		EXPECT_EQ(reds[i], i % 2 ? 20 : 21) << "frame " << i;
	EXPECT_EQ(PaletteGreenAdd, 10) << "no fading while the flash lasts";
	const auto s = starts(rec);
	// Frames 0, 3, 6, 9, 12, 15: exactly 1/8 s after the last is not enough.
	ASSERT_EQ(s.size(), 6u);
	for (std::size_t k = 0; k < s.size(); ++k) {
		EXPECT_EQ(s[k].args[0], FLASH);
		const fix left = F1_0 - static_cast<fix>(3 * k) * (F1_0 / 16);
		EXPECT_EQ(s[k].args[1], left / 4) << "sound " << k;
	}
	frame(F1_0 / 16);
	EXPECT_EQ(PaletteGreenAdd, 9);
	EXPECT_EQ(starts(rec).size(), 6u);
}

TEST_F(Palette, TheTintIsSavedBehindOtherWindowsAndPutBack)
{
	PaletteRedAdd = 10;
	PaletteGreenAdd = -5;
	PaletteBlueAdd = 3;
	Time_flash_last_played = F1_0;
	full_palette_save();
	EXPECT_EQ(PaletteRedAdd, 0);
	EXPECT_EQ(PaletteGreenAdd, 0);
	EXPECT_EQ(PaletteBlueAdd, 0);
	EXPECT_EQ(ogl_brightness_r, 0) << "the plain palette is loaded";
	PALETTE_FLASH_ADD(7, 7, 7);  // what happens meanwhile is dropped
	palette_restore();
	EXPECT_EQ(PaletteRedAdd, 10);
	EXPECT_EQ(PaletteGreenAdd, -5);
	EXPECT_EQ(PaletteBlueAdd, 3);
	EXPECT_EQ(ogl_brightness_r, 10);
	EXPECT_EQ(ogl_brightness_b, 3);
	EXPECT_EQ(Time_flash_last_played, 0);
}

// Cloaks run out after 30 s for every player, remote copies too; only the local player hears
// it, and a network game is told.
TEST_F(Palette, CloaksAndInvulnerabilityRunOutAfterThirtySeconds)
{
	flight_test::start_log();
	N_players = 3;
	Player_num = 1;
	Players[0].flags = Players[1].flags = Players[2].flags = PLAYER_FLAGS_CLOAKED;
	Players[0].cloak_start_time = 0;
	Players[1].cloak_start_time = F1_0;
	Players[2].cloak_start_time = F1_0 * 5;
	Players[1].flags |= PLAYER_FLAGS_INVULNERABLE;
	Players[1].invulnerable_start_time = F1_0;
	GameTime64 = F1_0 * 31 + 1;  // 30 s after the second player's start is not yet over
	do_cloak_stuff();
	do_invulnerable_stuff();
	EXPECT_FALSE(Players[0].flags & PLAYER_FLAGS_CLOAKED);
	EXPECT_FALSE(Players[1].flags & PLAYER_FLAGS_CLOAKED);
	EXPECT_TRUE(Players[2].flags & PLAYER_FLAGS_CLOAKED) << "26 s is not over";
	EXPECT_FALSE(Players[1].flags & PLAYER_FLAGS_INVULNERABLE);
	auto s = starts(rec);
	ASSERT_EQ(s.size(), 2u);
	EXPECT_EQ(s[0].args[0], FLASH);
	EXPECT_EQ(s[0].args[1], F1_0);
	EXPECT_EQ(s[1].args[0], INVULNERABILITY_OFF);
	EXPECT_TRUE(flight_test::logged("multi_send").empty()) << "single player tells nobody";

	// In a network game the local end is told (the powerup given back is the drops' case); an
	// invulnerability given by entering play ends silently.
	rec.calls.clear();
	flight_test::start_log();
	Game_mode = GAME_MODE_NETWORK;
	Players[1].flags |= PLAYER_FLAGS_CLOAKED | PLAYER_FLAGS_INVULNERABLE;
	FakingInvul = 1;
	do_cloak_stuff();
	do_invulnerable_stuff();
	EXPECT_EQ(flight_test::logged("multi_send_play_sound"), std::vector<std::string>{"multi_send_play_sound 161 65536"});
	EXPECT_EQ(flight_test::logged("multi_send_decloak").size(), 1u);
	EXPECT_EQ(starts(rec).size(), 1u) << "no sound for the entry's invulnerability";
	EXPECT_EQ(FakingInvul, 0);
	EXPECT_FALSE(Players[1].flags & PLAYER_FLAGS_INVULNERABLE);
	GameArg.DbgVerbosity = 0;
}

class ShipSounds : public flight_test::world {
protected:
	void SetUp() override
	{
		world::SetUp();
		reset_state();
		build("cells 0..2 0 0\n");
		Players[Player_num].ship_object = objnum_of(ConsoleObject);
		Viewer = ConsoleObject;
		sound.calls.clear();
	}
	void TearDown() override
	{
		reset_state();
		GameArg.SoundSampleRate = 0;
		world::TearDown();
	}
	// A frame of the afterburner with the control held or not and the charge as given.
	static void afterburner(bool held, fix charge)
	{
		Controls.afterburner_held = held;
		Afterburner_charge = charge;
		do_afterburner_stuff();
	}
	std::vector<int> started_sounds() const
	{
		std::vector<int> out;
		for (const auto &c : starts(sound))
			out.push_back(c.args[0]);
		return out;
	}
};

TEST_F(ShipSounds, TheAfterburnerLoopsWhileHeldAndEndsOnceOnReleaseOrEmpty)
{
	for (const int rate : {22050, 11025}) {
		GameArg.SoundSampleRate = rate;
		sound.calls.clear();
		digi_init_sounds();
		Last_afterburner_state = 0;
		Last_afterburner_charge = 0;
		Players[Player_num].flags = PLAYER_FLAGS_AFTERBURNER;
		afterburner(false, F1_0);
		afterburner(true, F1_0);
		const auto s = starts(sound);
		ASSERT_EQ(s.size(), 1u) << rate;
		EXPECT_EQ(s[0].args[0], AFTERBURNER);
		EXPECT_NE(s[0].args[3], 0) << "looping";
		EXPECT_EQ(s[0].args[4], rate == 11025 ? 16013 : 32027);
		EXPECT_EQ(s[0].args[5], rate == 11025 ? 24226 : 48452);
		afterburner(true, F1_0 / 2);
		afterburner(false, F1_0 / 2);
		afterburner(false, F1_0);
		EXPECT_EQ(started_sounds(), (std::vector<int>{AFTERBURNER, AFTERBURNER_END})) << "released: the end once";
	}

	// Held until the charge runs out: the end sound when it reaches 0, and not again.
	sound.calls.clear();
	afterburner(true, F1_0);
	afterburner(true, F1_0 / 4);
	afterburner(true, 0);
	afterburner(true, 0);
	afterburner(false, 0);
	EXPECT_EQ(started_sounds(), (std::vector<int>{AFTERBURNER, AFTERBURNER_END}));

	// Without the afterburner the charge is gone and nothing sounds.
	sound.calls.clear();
	Players[Player_num].flags = 0;
	afterburner(false, F1_0);
	afterburner(true, F1_0);
	EXPECT_EQ(Afterburner_charge, 0);
	EXPECT_TRUE(started_sounds().empty());
}

// Lava and water segments sound on average once in four seconds, at half to full loudness; with
// both, either of the two.
TEST_F(ShipSounds, LavaAndWaterSoundNowAndThen)
{
	const int seg = ConsoleObject->segnum;
	const struct {
		uint8_t flags;
		std::vector<int> heard;
	} cases[] = {
		{S2F_AMBIENT_LAVA, {LAVA}},
		{S2F_AMBIENT_WATER, {WATER}},
		{S2F_AMBIENT_LAVA | S2F_AMBIENT_WATER, {LAVA, WATER}},
		{0, {}},
	};
	for (const auto &c : cases) {
		Segment2s[seg].s2_flags = c.flags;
		sound.calls.clear();
		FrameTime = F1_0 / 16;
		for (int i = 0; i < 16 * 400; ++i)  // 400 s of play
			do_ambient_sounds();
		std::vector<int> kinds;
		const auto s = starts(sound);
		for (const auto &call : s) {
			EXPECT_GE(call.args[1], 0x8000);
			EXPECT_LT(call.args[1], 0x10000);
			if (std::find(kinds.begin(), kinds.end(), call.args[0]) == kinds.end())
				kinds.push_back(call.args[0]);
		}
		std::sort(kinds.begin(), kinds.end());
		EXPECT_EQ(kinds, c.heard) << int(c.flags);
		if (c.flags) {
			EXPECT_GT(s.size(), 60u);
			EXPECT_LT(s.size(), 150u);
		}
	}
}

} // namespace
