// The local player's death: the camera, the spin, the fireballs and the explosion by time, the
// keys that end it, and its end: a new ship at the checkpoint while lives remain, the game's end
// without them; the hostage line from the text table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "data/text.h"
#include "game/camera.h"
#include "game/checkpoint.h"
#include "game/death.h"
#include "game/gamecntl.h"
#include "game/lives.h"
#include "game/sidescroll.h"
#include "platform/key.h"
#include "platform/window.h"

namespace {

using namespace combat_test;

// The game window's stand-in: closing it ends the game as the real one does.
int ignore_events(window *, const event_record *event, void *)
{
	// Closing the window clears Game_wind, so a test can tell the game's end by a null pointer.
	// Every event, the close included, still returns 0.
	if (event->type == EVENT_WINDOW_CLOSE)
		Game_wind = nullptr;
	return 0;
}

// Each test drives the death by hand: die() starts it, frame() moves time on one step, key()
// offers a key. The state lives in globals, so it is set before each test and cleared after it.
class Death : public combat {
protected:
	void SetUp() override
	{
		combat::SetUp();
		arm(CORRIDOR);
		Players[0].lives = 3;
		Viewer = ConsoleObject;
		Viewer_save = nullptr;
		Dead_player_camera = nullptr;
		Player_is_dead = Player_exploded = Player_eggs_dropped = Death_sequence_aborted = 0;
		time_dead = 0;
		// In units of 65536 to the second this is about a sixtieth, so 200 frames make 218400, or
		// some 3.3 seconds.
		FrameTime = 1092;
		// The checkpoint: start 1 in the first cell, the ship far from it.
		NumNetPlayerPositions = 2;
		// Start 0 is where the ship is now and start 1 is the checkpoint, so a ship brought back
		// to the wrong start shows in its segment and position.
		Player_init[0] = {ConsoleObject->pos, ConsoleObject->orient, static_cast<int16_t>(ConsoleObject->segnum)};
		compute_segment_center(Player_init[1].pos, &Segments[0]);
		Player_init[1].orient = vmd_identity_matrix;
		Player_init[1].segnum = 0;
		last_checkpoint = 1;
		// The checkpoint's camera state and speed differ from the current ones (stopped, rate 0),
		// so a test can see that they were restored.
		last_checkpoint_cam_state = CAMERA_SCROLL;
		last_checkpoint_cam_speed = 7;
		level_scroll_rate = 0;
		camera_state = last_camera_state = CAMERA_STOPPED;
		Game_wind = window_create(nullptr, 0, 0, 10, 10, ignore_events, nullptr);
		ASSERT_NE(Game_wind, nullptr);
		// A fixed seed makes the random parts of the death repeat from run to run.
		d_srand(5);
	}
	void TearDown() override
	{
		// A test that ran the game to its end has already closed the window, and Game_wind is null
		// then.
		if (Game_wind)
			window_close(Game_wind);
		Game_wind = nullptr;
		Player_is_dead = Player_exploded = Player_eggs_dropped = Death_sequence_aborted = 0;
		Dead_player_camera = Viewer_save = nullptr;
		combat::TearDown();
	}
	// A failed ASSERT here leaves only this helper, and the calling test goes on; the same holds
	// for until_exploded().
	void die()
	{
		start_player_death_sequence(ConsoleObject);
		ASSERT_TRUE(Player_is_dead);
	}
	// No game loop runs in these tests, so the clock has to be advanced here before the death code
	// sees the frame.
	void frame()
	{
		GameTime64 += FrameTime;
		dead_player_frame();
	}
	// Hands the key straight to the death's input handler, past any window; 1 means the key was
	// taken, 0 that it was ignored.
	static int key(int keycode)
	{
		event_record e{};
		e.type = EVENT_KEY_COMMAND;
		e.keycode = keycode;
		return HandleDeathInput(&e);
	}
	// The limit of 200 frames turns an explosion that never comes into a failure instead of an
	// endless loop.
	void until_exploded()
	{
		for (int i = 0; i < 200 && !Player_exploded; ++i)
			frame();
		ASSERT_TRUE(Player_exploded);
	}
};

TEST_F(Death, FireballsOnlyBeforeTwoSecondsAndTheExplosionOnTheFirstFramePastThem)
{
	const int ship = objnum_of(ConsoleObject);
	die();
	ASSERT_NE(Dead_player_camera, nullptr);
	EXPECT_EQ(Dead_player_camera->type, OBJ_CAMERA);
	EXPECT_EQ(Viewer, Dead_player_camera);
	EXPECT_EQ(Objects[ship].control_type, CT_NONE);
	fix last_fireball = -1, exploded_at = -1, before_explosion = -1;
	for (int i = 0; i < 200; ++i) {
		const int fireballs_before = static_cast<int>(std::count_if(
		    Objects, Objects + Highest_object_index + 1, [](const object &o) { return o.type == OBJ_FIREBALL; }));
		const fix before = time_dead;
		frame();
		const int fireballs = static_cast<int>(std::count_if(
		    Objects, Objects + Highest_object_index + 1, [](const object &o) { return o.type == OBJ_FIREBALL; }));
		// A rise in the count across one frame means a new fireball. Rises from the exploding
		// frame onwards are left out, since they do not belong to the time before it.
		if (fireballs > fireballs_before && !Player_exploded)
			last_fireball = time_dead;
		// Keeps the time on both sides of the exploding frame. If the limit were 2 * F1_0 (131072)
		// and time_dead grew by 1092 a frame, these would be 131040 and 132132.
		if (Player_exploded && exploded_at < 0) {
			exploded_at = time_dead;
			before_explosion = before;
		}
	}
	// Without this check the next one would pass with no fireball at all, as last_fireball starts
	// at -1.
	EXPECT_GT(last_fireball, 0) << "some fireballs in two seconds";
	EXPECT_LE(last_fireball, DEATH_EXPLODE_TIME);
	EXPECT_GT(exploded_at, DEATH_EXPLODE_TIME);
	EXPECT_LE(before_explosion, DEATH_EXPLODE_TIME);
	EXPECT_EQ(Objects[ship].type, OBJ_GHOST);
	EXPECT_EQ(Objects[ship].render_type, RT_NONE);
	EXPECT_EQ(Player_eggs_dropped, 1);
	EXPECT_EQ(Objects[ship].mtype.phys_info.rotvel.x, 0) << "the spin has stopped";
	EXPECT_GT(vm_vec_dist_quick(Dead_player_camera->pos, Objects[ship].pos), 0) << "the camera backed away";
}

TEST_F(Death, EarlyAndFunctionKeysNeverEndItALaterKeyGivesANewShipAtTheCheckpoint)
{
	die();
	frame();
	EXPECT_EQ(key(KEY_A), 0) << "before the explosion";
	EXPECT_FALSE(Death_sequence_aborted);
	until_exploded();
	// A modifier does not turn a function key into an ordinary one, so two of these carry Shift or
	// Alt.
	for (int k : std::vector<int>{KEY_F1, KEY_F5, KEY_F10, KEY_F11, KEY_F12, KEY_F5 | KEY_SHIFTED, KEY_F12 | KEY_ALTED})
		EXPECT_EQ(key(k), 0) << k;
	EXPECT_FALSE(Death_sequence_aborted);
	EXPECT_EQ(key(KEY_SPACEBAR | KEY_SHIFTED), 1);
	EXPECT_TRUE(Death_sequence_aborted);
	// Emptied so that the message read below can only come from the coming frame.
	HUD_nmessages = 0;
	frame();
	EXPECT_FALSE(Player_is_dead);
	// The count includes the ship now flying while the message does not: 3 lives become 2, and the
	// text says 1.
	EXPECT_EQ(Players[0].lives, 2);
	EXPECT_EQ(last_hud_message(), "1 lives remaining!");
	EXPECT_EQ(ConsoleObject->type, OBJ_PLAYER);
	EXPECT_EQ(ConsoleObject->control_type, CT_FLYING);
	EXPECT_EQ(ConsoleObject->segnum, 0);
	EXPECT_EQ(ConsoleObject->pos.z, Player_init[1].pos.z) << "at the checkpoint";
	EXPECT_EQ(Viewer, ConsoleObject);
	EXPECT_EQ(Dead_player_camera, nullptr);
	EXPECT_EQ(camera_state, CAMERA_SCROLL) << "scrolling again";
	EXPECT_EQ(level_scroll_rate, 7) << "at the checkpoint's rate";
	EXPECT_EQ(Players[0].shields, StartingShields);
	EXPECT_NE(Game_wind, nullptr);
}

TEST_F(Death, TheThirdDeathEndsTheGameAndAShipWithoutLivesStaysDead)
{
	for (int life = 3; life >= 1; --life) {
		// The window must outlast the first two deaths; only the one that takes the last life may
		// close it.
		ASSERT_NE(Game_wind, nullptr) << life;
		die();
		until_exploded();
		EXPECT_EQ(key(KEY_ENTER), 1);
		frame();
	}
	EXPECT_EQ(Players[0].lives, 0);
	EXPECT_EQ(Game_wind, nullptr) << "game over closes the game window";
	EXPECT_FALSE(Player_is_dead) << "nothing of the death is left for the next game";
	// Dead at no lives (a network game's shared pool): no key ends it.
	Players[0].lives = 0;
	die();
	until_exploded();
	EXPECT_EQ(key(KEY_ENTER), 0);
	EXPECT_FALSE(Death_sequence_aborted);
}

// Esc with a modifier held is not Esc: once the ship has exploded it is a key like any other.
TEST_F(Death, EscWithAModifierEndsTheDeathLikeAnyKey)
{
	// These three rounds use up the three lives from SetUp. A fourth would start with none left,
	// where keys are refused, so adding a case means raising the lives too.
	for (int k : {KEY_ESC | KEY_SHIFTED, KEY_ESC | KEY_CTRLED, KEY_ESC | KEY_ALTED}) {
		die();
		until_exploded();
		EXPECT_EQ(key(k), 1) << k;
		EXPECT_TRUE(Death_sequence_aborted) << k;
		frame();
		EXPECT_FALSE(Player_is_dead) << k;
	}
}

TEST_F(Death, NoSecondSequenceWhileADeathCameraLives)
{
	const int camera = obj_create(OBJ_CAMERA, 0, ConsoleObject->segnum, ConsoleObject->pos, nullptr, 0, CT_NONE,
	                              MT_NONE, RT_NONE);
	ASSERT_GE(camera, 0);
	Dead_player_camera = &Objects[camera];
	const int deaths = Players[0].deaths;
	// Thrust is set to something other than zero so that a started sequence stopping the ship
	// would show.
	ConsoleObject->mtype.phys_info.thrust = {F1_0, 0, 0};
	// Called directly because die() asserts that the player is dead, and here the call must change
	// nothing.
	start_player_death_sequence(ConsoleObject);
	EXPECT_FALSE(Player_is_dead);
	EXPECT_EQ(Players[0].deaths, deaths);
	EXPECT_EQ(Viewer, ConsoleObject);
	EXPECT_EQ(ConsoleObject->mtype.phys_info.thrust.x, F1_0) << "the ship flies on";
}

// A long death (a network game waiting): the camera stays at its full distance and the time
// never wraps.
TEST_F(Death, AnHourAndMoreDeadKeepsTheCameraAtItsDistance)
{
	die();
	until_exploded();
	// Raised only after the explosion, which needs the small steps. 500 frames of 10 seconds make
	// 5000 seconds, about 83 minutes.
	FrameTime = 10 * F1_0;
	for (int i = 0; i < 500; ++i) {
		frame();
		ASSERT_GT(time_dead, 4 * F1_0) << i;
		ASSERT_EQ(Camera_to_player_dist_goal, 20 * F1_0 + ConsoleObject->size) << i;
	}
}

TEST_F(Death, ACameraThatCannotBeMadeIsTriedAgainEveryFrame)
{
	std::vector<int> fillers;
	// Fills the object table until creation fails, leaving no slot for the camera.
	for (int n; (n = obj_create(OBJ_CLUTTER, 0, ConsoleObject->segnum, ConsoleObject->pos, nullptr, F1_0, CT_NONE,
	                            MT_NONE, RT_NONE)) >= 0;)
		fillers.push_back(n);
	die();
	EXPECT_EQ(Viewer, ConsoleObject);
	EXPECT_EQ(Dead_player_camera, Viewer_save) << "the old viewer stands in";
	frame();
	EXPECT_EQ(Viewer, ConsoleObject);
	// Frees a single slot, which is enough for the next frame to make the camera and switch the
	// view to it.
	obj_delete(fillers.back());
	frame();
	ASSERT_NE(Dead_player_camera, Viewer_save);
	EXPECT_EQ(Viewer, Dead_player_camera);
	EXPECT_EQ(Dead_player_camera->type, OBJ_CAMERA);
}

TEST_F(Death, TheCameraMovesOutAlongItsDirectionWhenTheRayIsClear)
{
	// The camera starts exactly on the ship, so there is no direction between them to follow.
	vms_vector camera = ConsoleObject->pos;
	Camera_to_player_dist_goal = 5 * F1_0;
	set_camera_pos(camera, ConsoleObject);
	EXPECT_EQ(camera.x, ConsoleObject->pos.x + 5 * F1_0) << "no direction: along +x";
	EXPECT_EQ(camera.y, ConsoleObject->pos.y);
	vms_vector far = ConsoleObject->pos;
	// At 30 units the camera is already beyond the goal of 5, and it must not be pulled back in.
	far.x -= 30 * F1_0;
	const vms_vector kept = far;
	set_camera_pos(far, ConsoleObject);
	EXPECT_EQ(far.x, kept.x) << "far enough already";
}

struct hostage_case {
	const char *name;
	const char *text524;
	int hostages;
	const char *line;
};

// Lets the test library print a failing case by its name instead of its raw bytes.
void PrintTo(const hostage_case &c, std::ostream *os)
{
	*os << c.name;
}

class HostageLine : public ::testing::TestWithParam<hostage_case> {
protected:
	// Text_string keeps bare pointers to these buffers, so they live in the fixture, and TearDown
	// clears the pointers before the buffers go away.
	char none[16] = "No hostages", one[16] = "One hostage", many[64] = {};
	void TearDown() override { Text_string[522] = Text_string[523] = Text_string[524] = nullptr; }
};

TEST_P(HostageLine, UsesTheTextAsAFormatOnlyWithOneIntegerConversion)
{
	const hostage_case &c = GetParam();
	// Copied through "%s" so that the percent signs of the case reach the table unchanged.
	std::snprintf(many, sizeof many, "%s", c.text524);
	Text_string[522] = none;
	Text_string[523] = one;
	Text_string[524] = many;
	char buf[128];
	hostage_loss_message(buf, sizeof buf, c.hostages);
	EXPECT_STREQ(buf, c.line);
}

// Counts 0 and 1 take their own texts and ignore text 524. For more, "%%" is not counted as a
// conversion, so "100%% of %3i" with 4 gives "100% of   4", padded to three places. The refused
// texts all give the built-in "3 hostages lost", which lacks the exclamation mark of the accepted
// one. Used as formats, "%s" would read the number as a pointer and "%n" would write to memory.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostageLine,
    ::testing::Values(hostage_case{"none", "%d lost", 0, "No hostages"}, hostage_case{"one", "%d lost", 1, "One hostage"},
                      hostage_case{"many", "%d hostages lost!", 3, "3 hostages lost!"},
                      hostage_case{"width_and_percent", "100%% of %3i", 4, "100% of   4"},
                      hostage_case{"a_string_conversion", "%s lost", 3, "3 hostages lost"},
                      hostage_case{"two_conversions", "%d of %d", 3, "3 hostages lost"},
                      hostage_case{"none_at_all", "lost", 3, "3 hostages lost"},
                      hostage_case{"a_trailing_percent", "%d lost %", 3, "3 hostages lost"},
                      hostage_case{"a_count_store", "%d%n", 3, "3 hostages lost"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
