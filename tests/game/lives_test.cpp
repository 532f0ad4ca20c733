// The lives and skarnation messages, the skarned state and its hold switch, lava, water and
// checkpoints: what each sends, what each receiver does with good and bad messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "combat/fireball.h"
#include "combat/damage.h"
#include "game/camera.h"
#include "game/checkpoint.h"
#include "game/gamepal.h"
#include "game/lives.h"
#include "game/sidescroll.h"
#include "game/skarnation.h"
#include "graphics/palette.h"
#include "util/config.h"
#include "world/collide.h"
#include "world/segment.h"

namespace {

using namespace combat_test;

// Packets captured by record_send since the last SetUp, in sending order. It is global because the
// seam takes a plain function pointer, which cannot carry a fixture.
std::vector<std::vector<uint8_t>> sent;

void record_send(const uint8_t *buf, int len, int to_player, int priority)
{
	EXPECT_EQ(to_player, -1) << "to everybody";
	EXPECT_EQ(priority, LIVES_MESSAGE_PRIORITY);
	// The bytes are copied, so a sender may reuse or drop its buffer once the call returns.
	sent.emplace_back(buf, buf + len);
}

class Lives : public combat {
protected:
	void SetUp() override
	{
		combat::SetUp();
		arm();
		sent.clear();
		Multi_send_data_seam = record_send;
		std::strcpy(Players[0].callsign, "alpha");
		std::strcpy(Players[1].callsign, "bravo");
		// Bravo has no ship object, so a message about player 1 can only be seen in the Players
		// table.
		Players[1].ship_object = -1;
		Players[1].skarned_bits = 0;
		Players[0].lives = 3;
		GameCfg.GammaLevel = 5;
		og_brightness_value = 5;
		last_key_state = 0;
		transition_time = 0;
		ctt = 0;
		flash_value = 0;
	}
	void TearDown() override
	{
		// The seam is removed before the base teardown, so nothing sent from there on lands in the
		// recording.
		Multi_send_data_seam = nullptr;
		GameCfg.GammaLevel = 0;
		gr_palette_set_gamma(0);
		combat::TearDown();
	}
};

struct send_case {
	const char *name;
	void (*sender)();
	// The HUD number is one below the lives count: subtracting at 3 leaves 2 and shows 1,
	// subtracting at 1 leaves 0 and shows -1, and adding at 3 gives 4 and shows 3.
	uint8_t lives_before;
	std::vector<uint8_t> bytes;
	uint8_t lives_after;
	const char *hud;
};

class Senders : public Lives, public ::testing::WithParamInterface<send_case> {};

// One call has to do both halves: put a single packet on the wire and change the local player at
// once, since nothing here feeds the packet back in.
TEST_P(Senders, SendTheirBytesAndApplyTheReceiverLocally)
{
	const send_case &c = GetParam();
	Game_mode = GAME_MODE_NETWORK;
	N_players = 2;
	Players[0].connection_state = CONNECT_PLAYING;
	Players[0].lives = c.lives_before;
	c.sender();
	// An ASSERT, because sent[0] below must not be read when nothing was sent.
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], c.bytes);
	EXPECT_EQ(Players[0].lives, c.lives_after);
	EXPECT_EQ(last_hud_message(), c.hud);
}

// The first byte is the message type: 84 adds a life, 85 subtracts one, 86 carries the count and
// 87 the number of the player who switched. The last two are two bytes long.
INSTANTIATE_TEST_SUITE_P(
    Cases, Senders,
    ::testing::Values(send_case{"subtract_at_3", send_subtract_life, 3, {85}, 2, "1 lives remaining!"},
                      send_case{"subtract_at_1", send_subtract_life, 1, {85}, 0, "-1 lives remaining!"},
                      send_case{"add_at_3", send_add_life, 3, {84}, 4, "total lives increased to 3!"},
                      send_case{"count_of_7", send_lives_count, 7, {86, 7}, 7, "6 lives remaining!"},
                      send_case{"skarnation", send_skarnation, 3, {87, 0}, 3, "alpha is now skarned"}),
    [](const auto &info) { return std::string(info.param.name); });

struct receive_case {
	const char *name;
	std::vector<uint8_t> bytes;
	int game_mode;
	uint8_t lives_before;
	// The return value: bytes taken from the buffer. A complete but rejected message still counts
	// in full, a cut-short one counts the single byte present, and a foreign type or empty buffer
	// gives 0.
	int consumed;
	uint8_t lives_after;
	uint32_t bravo_bits;  // player 1's skarned bits afterwards
};

class Receivers : public Lives, public ::testing::WithParamInterface<receive_case> {};

TEST_P(Receivers, ApplyGoodMessagesAndDropBadOnes)
{
	const receive_case &c = GetParam();
	Game_mode = c.game_mode;
	N_players = 2;
	// Both players are connected, so a dropped skarnation in these cases is due to the player
	// number or the length, not to the connection.
	Players[0].connection_state = Players[1].connection_state = CONNECT_PLAYING;
	Players[0].lives = c.lives_before;
	const fix gamma = gr_palette_get_gamma();
	EXPECT_EQ(multi_process_lives_message(c.bytes.data(), static_cast<int>(c.bytes.size())), c.consumed);
	EXPECT_EQ(Players[0].lives, c.lives_after);
	EXPECT_EQ(Players[1].skarned_bits, c.bravo_bits);
	EXPECT_EQ(Players[0].skarned_bits, 0u);
	EXPECT_EQ(gr_palette_get_gamma(), gamma) << "another player's switch leaves the local gamma";
	EXPECT_TRUE(sent.empty()) << "receivers send nothing";
}

constexpr int NET = GAME_MODE_NETWORK;

// The lives byte is clamped at both ends: 85 at 0 stays 0 instead of wrapping to 255, and 84 at
// 255 stays 255. Player 12 lies past the table, while player 5 is merely beyond the two in the
// game; both messages are consumed and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Receivers,
    ::testing::Values(receive_case{"subtract", {85}, NET, 2, 1, 1, 0},
                      receive_case{"subtract_at_0_stays_0", {85}, NET, 0, 1, 0, 0},
                      receive_case{"add_at_255_stays_255", {84}, NET, 255, 1, 255, 0},
                      receive_case{"count", {86, 9}, NET, 2, 2, 9, 0},
                      receive_case{"skarnation_of_bravo", {87, 1}, NET, 2, 2, 2, 1},
                      receive_case{"skarnation_past_the_table", {87, 12}, NET, 2, 2, 2, 0},
                      receive_case{"skarnation_of_a_player_not_in_the_game", {87, 5}, NET, 2, 2, 2, 0},
                      receive_case{"skarnation_cut_short", {87}, NET, 2, 1, 2, 0},
                      receive_case{"count_cut_short", {86}, NET, 2, 1, 2, 0},
                      receive_case{"another_type", {83, 1}, NET, 2, 0, 2, 0},
                      receive_case{"empty", {}, NET, 2, 0, 2, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Player 1 is within N_players here, so only the connection state can reject the message. Its two
// bytes are still consumed, which keeps a reader in step with whatever follows.
TEST_F(Lives, AnUnconnectedPlayersSkarnationIsDropped)
{
	Game_mode = NET;
	N_players = 2;
	Players[1].connection_state = 0;
	const uint8_t msg[] = {87, 1};
	EXPECT_EQ(multi_process_lives_message(msg, 2), 2);
	EXPECT_EQ(Players[1].skarned_bits, 0u);
}

// Each send_skarnation call toggles the state: on, off, then on again. Switching on sets the
// active gamma to 0 but leaves the configured level alone; switching off writes the kept level to
// both.
TEST_F(Lives, TheLocalSwitchDarkensThePaletteAndKeepsTheConfiguredGamma)
{
	gr_palette_set_gamma(5);
	send_skarnation();
	EXPECT_EQ(ConsoleObject->skarned, 1);
	EXPECT_EQ(Players[0].skarned_bits & 1, 1u);
	EXPECT_EQ(gr_palette_get_gamma(), 0);
	EXPECT_EQ(GameCfg.GammaLevel, 5);
	GameCfg.GammaLevel = 7;  // changed in the options while skarned
	send_skarnation();
	EXPECT_EQ(ConsoleObject->skarned, 0);
	EXPECT_EQ(last_hud_message(), "alpha is no longer skarned");
	EXPECT_EQ(GameCfg.GammaLevel, 5) << "the gamma kept at the switch comes back";
	EXPECT_EQ(gr_palette_get_gamma(), 5);
	send_skarnation();
	// The configured level is spoilt on purpose, so that the 5 expected below can only come from
	// the value kept at the switch.
	GameCfg.GammaLevel = 0;
	do_skarnation_window_close();
	EXPECT_EQ(GameCfg.GammaLevel, 5) << "closing the game window gives the gamma back";
	EXPECT_EQ(ConsoleObject->skarned, 1) << "but not the state";
}

// Frames of the hold as the game runs them: the frame driver's step, then the controls pass.
class Hold : public Lives {
protected:
	int switches = 0;
	bool flushed = false;  // the flush took the key: it reads as up until pressed again
	// Runs whole frames only, since the division truncates: at a frame time of 655, 1.9 s gives
	// 190 frames. The flushed flag outlives the call, so a later call with the key still held
	// reads as up until a call with held 0 clears it.
	void frames(fix seconds, uint8_t held)
	{
		if (!held)
			flushed = false;
		const int n = static_cast<int>(seconds / FrameTime);
		for (int i = 0; i < n; ++i) {
			GameTime64 += FrameTime;
			Controls.skarnation_held = flushed ? 0 : held;
			// A toggle is found by comparing the state around the three steps, whichever of them
			// makes it.
			const uint8_t before = ConsoleObject->skarned;
			do_skarnation_transition();
			do_forced_stuff();
			diminish_palette_towards_normal();
			if (ConsoleObject->skarned != before) {
				++switches;
				flushed = true;
			}
		}
	}
};

TEST_F(Hold, NineteenTenthsOfASecondDoNotSwitchAndTheFlashFades)
{
	FrameTime = F1_0 / 100;
	frames(19 * F1_0 / 10, 1);
	EXPECT_EQ(switches, 0);
	EXPECT_EQ(flash_value, 60);
	EXPECT_GT(PaletteRedAdd, 0);
	frames(5 * F1_0, 0);
	EXPECT_EQ(switches, 0);
	EXPECT_EQ(std::vector<int>({PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd}), std::vector<int>({0, 0, 0}));
}

TEST_F(Hold, TwoSecondsSwitchOnceAndHoldingOnDoesNotSwitchAgain)
{
	FrameTime = F1_0 / 100;
	// The extra fiftieth of a second covers rounding: 200 frames of 655 make 131000, just short of
	// the 131072 in two seconds, while the 202 frames run here make 132310.
	frames(2 * F1_0 + F1_0 / 50, 1);
	EXPECT_EQ(switches, 1);
	EXPECT_EQ(ConsoleObject->skarned, 1);
	EXPECT_EQ(Controls.skarnation_held, 0) << "the inputs are flushed";
	EXPECT_EQ(PaletteRedAdd, 0);
	frames(3 * F1_0, 1);
	EXPECT_EQ(switches, 1) << "holding on after the switch";
	// Ten frames with the key up clear the flushed flag; without them the next hold would read as
	// released throughout.
	frames(F1_0 / 10, 0);
	frames(2 * F1_0 + F1_0 / 50, 1);
	EXPECT_EQ(switches, 2) << "pressed again";
	EXPECT_EQ(ConsoleObject->skarned, 0);
}

TEST_F(Lives, ShieldsFromSkarnedHitsByDifficulty)
{
	// The full amount comes back at difficulties 0 and 1, half at 2 and 3, and a third at 4.
	// Shields start at 250 so that a cap at or below that would show.
	const fix expected[] = {10 * F1_0, 10 * F1_0, 5 * F1_0, 5 * F1_0, 10 * F1_0 / 3};
	for (int d = 0; d < 5; ++d) {
		Difficulty_level = d;
		Players[0].shields = 250 * F1_0;
		ConsoleObject->skarned = 1;
		EXPECT_EQ(give_skarnation_shields(10 * F1_0), expected[d]) << d;
		EXPECT_EQ(Players[0].shields, 250 * F1_0 + expected[d]) << "no cap, difficulty " << d;
		ConsoleObject->skarned = 0;
		EXPECT_EQ(give_skarnation_shields(10 * F1_0), 0);
	}
}

// Eight frames of 1/8 s make one second, taking 12 down to 7. Twenty more would take 12.5 points,
// more than is left, so the drain must stop at 0, and it does so without killing the player.
TEST_F(Lives, TheDrainTakesFivePointsASecondAtDifficultyFourAndStopsAtZero)
{
	Difficulty_level = 4;
	ConsoleObject->skarned = 1;
	FrameTime = F1_0 / 8;
	Players[0].shields = 12 * F1_0;
	for (int i = 0; i < 8; ++i)
		handle_skarnation_state();
	EXPECT_EQ(Players[0].shields, 7 * F1_0);
	for (int i = 0; i < 20; ++i)
		handle_skarnation_state();
	EXPECT_EQ(Players[0].shields, 0);
	EXPECT_FALSE(Player_is_dead);
}

TEST_F(Lives, OmegaWithNoRobotInRangeCountsNone)
{
	kill_onscreen_robots();
	EXPECT_EQ(last_hud_message(), "0 robots destroyed");
}

// Lava, water and checkpoints on a row of four cells along x: starts 0 and 1 in cell 0, 2 in
// cell 2, 3 in cell 3; cell 1 is lava, cell 3 water.
class Specials : public Lives {
protected:
	void SetUp() override
	{
		Lives::SetUp();
		// Arms again on this fixture's own row, replacing the level that Lives::SetUp prepared;
		// the start positions below are computed from these segments.
		arm("size 20\ncells 0..3 0 0\nspecial 1 0 0 6\nspecial 3 0 0 5\n");
		const int segs[] = {0, 0, 2, 3};
		for (int n = 0; n < 4; ++n) {
			Player_init[n] = {};
			compute_segment_center(Player_init[n].pos, &Segments[segs[n]]);
			Player_init[n].segnum = static_cast<int16_t>(segs[n]);
		}
		NumNetPlayerPositions = 4;
		last_checkpoint = 0;
		last_player_segnum = -1;
		master_cam_parent_objnum = -1;
		Last_volatile_scrape_sound_time = 0;
		GameTime64 = 0;
		move_to(0);
		HUD_nmessages = 0;
	}
	void move_to(int seg)
	{
		compute_segment_center(ConsoleObject->pos, &Segments[seg]);
		// Relinking keeps the object's segment in step with its position; check() passes that
		// segment number on, so moving the position alone would test the old cell.
		obj_relink(objnum_of(ConsoleObject), seg);
	}
	void check()
	{
		GameTime64 += FrameTime;
		fuelcen_check_for_gradius_special(ConsoleObject->segnum);
	}
	// The "checkpoint reached" lines a check shows.
	int check_lines()
	{
		// Emptied first, so the count covers this one check and a doubled line would be seen as 2.
		HUD_nmessages = 0;
		check();
		int n = 0;
		for (int i = 0; i < HUD_nmessages; ++i)
			n += std::string(HUD_messages[i].message) == "checkpoint reached";
		return n;
	}
};

TEST_F(Specials, CheckpointsOncePerNewStartSegmentTheHigherOfTwo)
{
	EXPECT_EQ(check_lines(), 0) << "the level's start segment is the checkpoint already";
	move_to(2);
	EXPECT_EQ(check_lines(), 1);
	EXPECT_EQ(check_lines(), 0) << "once per new segment";
	EXPECT_EQ(last_checkpoint, 2);
	move_to(0);
	EXPECT_EQ(check_lines(), 1) << "one line for the two starts";
	EXPECT_EQ(last_checkpoint, 1) << "of two starts in a segment, the higher";
	move_to(3);
	// Cell 3 holds start 3 and is newly entered, so outside a cooperative game this move would be
	// expected to count.
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_COOP;
	EXPECT_EQ(check_lines(), 0);
	EXPECT_EQ(last_checkpoint, 1) << "none in cooperative games";
}

TEST_F(Specials, LavaBurnsAndItsSoundRepeatsAtMostEveryQuarterSecond)
{
	FrameTime = 1092;
	move_to(1);
	Players[0].shields = 100 * F1_0;
	// Game time starts again at a level start: the last level's sound time lies ahead.
	Last_volatile_scrape_sound_time = 50 * F1_0;
	int sounds = 0;
	// 65536 / 1092 gives 60 frames. A quarter second is 16384, and 15 frames make only 16380, so
	// the sound repeats every 16 frames: at frames 1, 17, 33 and 49, which is four.
	const int frames = F1_0 / 1092;  // one second
	for (int i = 0; i < frames; ++i) {
		const fix64 before = Last_volatile_scrape_sound_time;
		check();
		// A changed timestamp stands for a sound played.
		sounds += Last_volatile_scrape_sound_time != before;
	}
	EXPECT_EQ(last_hit_by, LAST_HIT_BY_NON_WEAPON);
	// The tolerance is about one frame's loss: fixmul(100000, 1092) is 1666, plus 1, against an
	// expected total of 100007.
	EXPECT_NEAR(100 * F1_0 - Players[0].shields, 1526 * F1_0 / 1000, fixmul(100000, 1092) + 1);
	EXPECT_GT(PaletteRedAdd, 0);
	EXPECT_EQ(sounds, 4) << "at once, then every quarter second";
	Players[0].flags |= PLAYER_FLAGS_INVULNERABLE;
	// Cleared so that a positive value afterwards must come from the invulnerable frames.
	PaletteRedAdd = 0;
	const fix shields = Players[0].shields;
	for (int i = 0; i < 20; ++i)
		check();
	EXPECT_EQ(Players[0].shields, shields) << "invulnerable: no loss";
	EXPECT_GT(PaletteRedAdd, 0) << "but the flash";
	// Invulnerability is taken away again, so that only being dead can explain the unchanged
	// shields.
	Players[0].flags = 0;
	Player_is_dead = 1;
	for (int i = 0; i < 20; ++i)
		check();
	EXPECT_EQ(Players[0].shields, shields) << "nothing while dead";
}
} // namespace
