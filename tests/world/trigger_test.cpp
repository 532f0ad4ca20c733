// Triggers: every type as one table, who sets them off, and their count-down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/cntrlcen.h"
#include "world/fuelcen.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "front/playsave.h"
#include "game/flicker.h"
#include "sound_recording.h"
#include "wall_fixture.h"
#include "world/lighting.h"
#include "world/switch.h"

namespace {

using namespace wall_test;

// Fires triggers in small built mines and checks the return value, the newest HUD message and what
// changed in doors, walls, lights, robot makers or the level. Each table row adds its own lines to
// a row of four cells, may adjust the game state, fires trigger 0 through check_trigger_sub and
// may then look closer or fire it again. The later tests share one mine with a door and go through
// check_trigger, where the object matters, or let the trigger's time run down. Game state is
// global, so the fixtures reset or set what their cases depend on before firing.
constexpr int FORCE_FIELD = 40;

// Trigger 0 sits on side +x of cell 0; the doors and walls it acts on lie beyond.
struct trigger_case {
	// Becomes part of the test's name, so it must be unique and hold only letters, digits and
	// underscores.
	const char *name;
	// Builder lines put after the four cells. Each holds one trigger line, which makes it trigger
	// 0.
	const char *mine;
	// 0 for flying through, 1 for shooting. The door and wall messages are expected with 1, while
	// the refused secret exit shows its message even with 0.
	int shot;
	std::function<void()> setup;  // may be empty
	// Not a plain success flag: 1 comes back from a disabled trigger but also from an exit that
	// was taken, and 0 from a door that opened.
	int result;
	const char *message;  // the newest HUD message, "" none
	// Runs after the result and message are compared, so it is free to fire the trigger again.
	std::function<void()> check;  // may be empty
};

class Triggers_ : public walls, public ::testing::WithParamInterface<trigger_case> {
public:
	// Rows change the game mode, the message setting and the destroyed control center, and these
	// globals outlive a test, so one row would otherwise decide the outcome of the next.
	void SetUp() override
	{
		walls::SetUp();
		// Every case starts as a fresh program would.
		Game_mode = GAME_MODE_OVER;
		PlayerCfg.MultiMessages = 0;
		Control_center_destroyed = 0;
		Player_num = 0;
		Players[0] = {};
	}
};

TEST_P(Triggers_, EveryType)
{
	const trigger_case &c = GetParam();
	build(std::string("cells 0..3 0 0\n") + c.mine);
	shape_clip(0, 10, F1);
	// Wall triggers treat a side with this flag as a force field, with its own messages and
	// sounds. Rows that want one put texture 40 on the side; the others get a plain wall.
	TmapInfo[FORCE_FIELD].flags |= TMI_FORCE_FIELD;
	// A positive number is an ordinary level. Exits act differently on level 0 and on negative,
	// secret levels, which rows select in their setup.
	Current_level_num = 1;
	// Without a connected player the trigger would be refused with 1 before it acts.
	Players[Player_num].connection_state = CONNECT_PLAYING;
	// Comes last so that a row can override the defaults above. Calling an empty std::function
	// would throw, hence the test.
	if (c.setup)
		c.setup();
	EXPECT_EQ(check_trigger_sub(0, Player_num, c.shot), c.result);
	// Compared before the row's check, which may fire again and bring up a newer message.
	EXPECT_EQ(last_hud_message(), c.message);
	if (c.check)
		c.check();
}

// Joins the recorded sounds in order, each closed by a semicolon: one sound 156 gives "156;" and
// silence gives "". Comparing the whole string also catches a sound too many.
std::string sounds_joined()
{
	std::string out;
	for (const std::string &s : side_sounds())
		out += s + ";";
	return out;
}

// Tells only whether a matching line exists; a row that must rule out a second call counts the
// lines instead.
bool logged(const std::string &text)
{
	return !walls::console_lines(text).empty();
}

// A wall on side +x of cell 1 has two faces, wall_on(1, 2) and wall_on(2, 0), since +x is side 2
// and -x side 0. Links name the first face, so a check on the second shows that the trigger
// reached the back as well.
INSTANTIATE_TEST_SUITE_P(
	Table, Triggers_,
	::testing::Values(
		trigger_case{"FlyingThroughOpensADoorSilently", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x\n",
		             0, {}, 0, "", [] { EXPECT_EQ(walls::wall_on(1, 2).state, WALL_DOOR_OPENING); }},
		trigger_case{"ShootingItShowsTheMessage", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x\n", 1,
		             {}, 0, "Door opened!", [] { EXPECT_EQ(walls::wall_on(2, 0).state, WALL_DOOR_OPENING); }},
		trigger_case{"TwoLinksSayDoors",
		             "door 1 0 0 +x clip 0\ndoor 2 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x link 2 0 0 +x\n",
		             1, {}, 0, "Doors opened!", [] { EXPECT_EQ(walls::wall_on(3, 0).state, WALL_DOOR_OPENING); }},
		trigger_case{"NoMessageFlag", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x flags 1\n", 1, {}, 0,
		             "", {}},
		trigger_case{"MultiplayerMessagesSetting", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x\n", 1,
		             [] {
			             Game_mode = GAME_MODE_NETWORK | 0x20;
			             // The same mine and shot bring "Door opened!" in the row above; in a
			             // network game with this setting on, the message stays away.
			             PlayerCfg.MultiMessages = 1;
		             },
		             0, "", {}},
		trigger_case{"OpenDoorBlastsABlastableWall",
		             "wall 1 0 0 +x blastable clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x\n", 0, {}, 0, "",
		             [] { EXPECT_TRUE(walls::wall_on(2, 0).flags & WALL_BLASTED); }},
		trigger_case{"OneShotActsOnce", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door oneshot link 1 0 0 +x\n", 0, {},
		             0, "",
		             [] {
			             // Both faces are closed by hand, so that a second opening would show.
			             walls::wall_on(1, 2).state = walls::wall_on(2, 0).state = WALL_DOOR_CLOSED;
			             // The first firing left the door listed as moving; the list is emptied to
			             // match the closed faces.
			             Num_open_doors = 0;
			             // The spent trigger answers 1 and leaves the door alone.
			             EXPECT_EQ(check_trigger_sub(0, Player_num, 0), 1);
			             EXPECT_EQ(walls::wall_on(1, 2).state, WALL_DOOR_CLOSED);
		             }},
		trigger_case{"CloseDoor", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x close_door link 1 0 0 +x\n", 1,
		             [] { walls::wall_on(1, 2).state = walls::wall_on(2, 0).state = WALL_DOOR_OPEN; }, 0, "Door closed!",
		             [] { EXPECT_EQ(walls::wall_on(2, 0).state, WALL_DOOR_CLOSING); }},
		trigger_case{"RobotMaker", "matcen 2 0 0 robots 0\ntrigger 0 0 0 +x matcen link 2 0 0 +x\n", 1, [] { init_all_matcens(); },
		             0, "", [] { EXPECT_EQ(Station[RobotCenters[Segment2s[2].matcen_num].fuelcen_num].enabled, 1); }},
		trigger_case{"RobotMakerIdlesInMultiplayerWithoutRobots",
		             "matcen 2 0 0 robots 0\ntrigger 0 0 0 +x matcen link 2 0 0 +x\n", 1,
		             [] {
			             // Set up as in the row before, so that only the game mode explains why
			             // the robot maker stays off.
			             init_all_matcens();
			             Game_mode = GAME_MODE_NETWORK | 0x20;
		             },
		             0, "", [] { EXPECT_EQ(Station[RobotCenters[Segment2s[2].matcen_num].fuelcen_num].enabled, 0); }},
		trigger_case{"Exit", "trigger 0 0 0 +x exit\n", 0, {}, 1, "",
		             [] {
			             EXPECT_EQ(walls::console_lines("start_endlevel_sequence").size(), 1u);
			             EXPECT_EQ(check_trigger_sub(0, 2, 0), 0);  // another player's exit is not ours
			             // The count runs over the whole test, so still 1 means that the other
			             // player's exit started nothing.
			             EXPECT_EQ(walls::console_lines("start_endlevel_sequence").size(), 1u);
		             }},
		trigger_case{"ExitOnLevelZero", "trigger 0 0 0 +x exit\n", 0, [] { Current_level_num = 0; }, 1, "",
		             [] { EXPECT_FALSE(logged("start_endlevel_sequence")); }},
		trigger_case{"ExitOfASecretLevel", "trigger 0 0 0 +x exit\n", 0, [] { Current_level_num = -1; }, 1, "",
		             [] { EXPECT_TRUE(logged("ExitSecretLevel")); }},
		trigger_case{"ExitOfASecretLevelWhileDying", "trigger 0 0 0 +x exit\n", 0,
		             [] {
			             // Negative shields mark the ship as dying: the exit then returns 0
			             // instead of 1 and the level is not left.
			             Current_level_num = -1;
			             Players[Player_num].shields = -1;
		             },
		             0, "", [] { EXPECT_FALSE(logged("ExitSecretLevel")); }},
		trigger_case{"SecretExit", "trigger 0 0 0 +x secret_exit\n", 0, [] { Control_center_destroyed = 1; }, 1, "",
		             [] {
			             EXPECT_TRUE(logged("EnterSecretLevel"));
			             // The setup made it 1, so 0 shows that entering the secret level cleared
			             // it.
			             EXPECT_EQ(Control_center_destroyed, 0);
		             }},
		trigger_case{"SecretExitRefusedInMultiplayer", "trigger 0 0 0 +x secret_exit\n", 0,
		             [] { Game_mode = GAME_MODE_NETWORK | 0x20; }, 0, "Secret Level Teleporter disabled in multiplayer!",
		             [] {
			             EXPECT_EQ(sounds_joined(), "156;");
			             EXPECT_FALSE(logged("EnterSecretLevel"));
		             }},
		trigger_case{"IllusionOff", "wall 1 0 0 +x illusion\ntrigger 0 0 0 +x illusion_off link 1 0 0 +x\n", 1, {}, 0,
		             "Illusion off!",
		             [] {
			             EXPECT_TRUE(walls::wall_on(2, 0).flags & WALL_ILLUSION_OFF);
			             // One sound, although both faces changed.
			             EXPECT_EQ(sounds_joined(), "246;");
		             }},
		trigger_case{"IllusionOn", "wall 1 0 0 +x illusion flags 32\ntrigger 0 0 0 +x illusion_on link 1 0 0 +x\n", 1, {},
		             0, "Illusion on!", [] { EXPECT_FALSE(walls::wall_on(2, 0).flags & WALL_ILLUSION_OFF); }},
		trigger_case{"UnlockDoors", "door 1 0 0 +x clip 0 locked keys red\ntrigger 0 0 0 +x unlock_doors link 1 0 0 +x\n", 1,
		             {}, 0, "Door unlocked!",
		             [] {
			             EXPECT_FALSE(walls::wall_on(1, 2).flags & WALL_DOOR_LOCKED);
			             // The door was built with a red key; unlocking drops the key as well as
			             // the lock, or the door would still ask for it.
			             EXPECT_EQ(walls::wall_on(1, 2).keys, KEY_NONE);
		             }},
		trigger_case{"LockDoors", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x lock_doors link 1 0 0 +x\n", 1, {}, 0,
		             "Door locked!", [] { EXPECT_TRUE(walls::wall_on(1, 2).flags & WALL_DOOR_LOCKED); }},
		trigger_case{"OpenWallRemovesAForceFieldAtOnce",
		             "wall 1 0 0 +x closed\ntexture 1 0 0 +x 40\ntrigger 0 0 0 +x open_wall link 1 0 0 +x\n", 1,
		             [] {
			             // The field hums on both its sides, as the level start links it.
			             for (const auto &[seg, side] : {std::pair{1, 2}, std::pair{2, 0}}) {
				             vms_vector c;
				             compute_center_point_on_side(c, &Segments[seg], side);
				             // A negative result means the sound was not linked. A failed
				             // assertion leaves only this lambda, so the trigger still fires
				             // afterwards.
				             ASSERT_GE(digi_link_sound_to_pos(42, seg, side, c, 1, F1 / 2), 0);
			             }
			             // Without this, the later check that the hum is gone could pass without a
			             // hum ever having played.
			             ASSERT_TRUE(linked_at(42, 2, 0));
			             // Drops the two hums from the record, so that the sounds compared later
			             // come from the trigger alone.
			             recorder->calls.clear();
		             },
		             0, "Force field deactivated!",
		             [] {
			             EXPECT_FALSE(linked_at(42, 1, 2)) << "the hum of both sides stops";
			             EXPECT_FALSE(linked_at(42, 2, 0));
			             EXPECT_EQ(walls::wall_on(1, 2).type, WALL_OPEN);
			             EXPECT_EQ(walls::wall_on(2, 0).type, WALL_OPEN);
			             // Nothing is queued to fade: the wall is open at once, without a frame
			             // having run.
			             EXPECT_EQ(Num_cloaking_walls, 0);
			             EXPECT_EQ(sounds_joined(), "43;");
		             }},
		trigger_case{"OpenWallFadesAPlainWall", "wall 1 0 0 +x closed\ntrigger 0 0 0 +x open_wall link 1 0 0 +x\n", 1, {}, 0,
		             "Wall opened!",
		             [] {
			             EXPECT_EQ(walls::wall_on(1, 2).state, WALL_DOOR_CLOAKING);
			             FrameTime = F1 / 4;
			             // Four frames of a quarter second make one full second, after which the
			             // wall is cloaked but not yet open; the fifth frame opens it.
			             walls::frames(4);
			             EXPECT_EQ(walls::wall_on(2, 0).type, WALL_CLOAKED);
			             walls::frames(1);
			             EXPECT_EQ(walls::wall_on(2, 0).type, WALL_OPEN);
		             }},
		trigger_case{"OpenWallOnAnOpenWallChangesNothing", "wall 1 0 0 +x open\ntrigger 0 0 0 +x open_wall link 1 0 0 +x\n", 1,
		             {}, 0, "", [] { EXPECT_EQ(Num_cloaking_walls, 0); }},
		trigger_case{"CloseWallRaisesAForceField",
		             "wall 1 0 0 +x open\ntexture 1 0 0 +x 40\ntrigger 0 0 0 +x close_wall link 1 0 0 +x\n", 1, {}, 0,
		             "Force field activated!",
		             [] {
			             EXPECT_EQ(walls::wall_on(2, 0).type, WALL_CLOSED);
			             // The hum starts on the linked side only, not once for each face.
			             EXPECT_EQ(sounds_joined(), "42 at 1:2 looping;");
			             EXPECT_TRUE(linked_at(42, 1, 2));
		             }},
		trigger_case{"CloseWallFadesInAPlainWall", "wall 1 0 0 +x open\ntrigger 0 0 0 +x close_wall link 1 0 0 +x\n", 1, {}, 0,
		             "Wall closed!", [] { EXPECT_EQ(walls::wall_on(2, 0).state, WALL_DOOR_DECLOAKING); }},
		trigger_case{"IllusoryWall", "wall 1 0 0 +x closed\ntrigger 0 0 0 +x illusory_wall link 1 0 0 +x\n", 1, {}, 0, "",
		             [] { EXPECT_EQ(walls::wall_on(2, 0).type, WALL_ILLUSION); }},
		trigger_case{"LightOffOnUnlitSidesIsSilent", "trigger 0 0 0 +x light_off link 1 0 0 -y\n", 1, {}, 0, "",
		             [] { EXPECT_EQ(Light_subtracted[1], 0); }},
		trigger_case{"LightOff", "texture 1 0 0 -y 1 185\nflicker 1 0 0 -y 0xff\ntrigger 0 0 0 +x light_off link 1 0 0 -y\n",
		             1, {}, 0, "Lights off!",
		             [] {
			             // One bit for each side, and -y is side 3, so the mask is 8.
			             EXPECT_EQ(Light_subtracted[1], 1 << 3);
			             // The result is 0 whether or not a light changed, so it cannot tell the
			             // two apart.
			             EXPECT_EQ(check_trigger_sub(0, Player_num, 1), 0);  // already off: nothing changes
		             }},
		trigger_case{"LightOn", "texture 1 0 0 -y 1 185\ntrigger 0 0 0 +x light_on link 1 0 0 -y\n", 1,
		             [] { Light_subtracted[1] = 1 << 3; }, 0, "Lights on!", [] { EXPECT_EQ(Light_subtracted[1], 0); }},
		trigger_case{"Disabled", "door 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x flags 4\n", 0, {}, 1, "",
		             [] { EXPECT_EQ(walls::wall_on(1, 2).state, WALL_DOOR_CLOSED); }}),
	[](const ::testing::TestParamInfo<trigger_case> &i) { return std::string(i.param.name); });

// One mine for tests about who fires: trigger 0 on side 2 of cell 0 opens the door of cell 1, so
// the door's state tells whether the trigger went off.
class SettingOff : public walls {
public:
	void SetUp() override
	{
		walls::SetUp();
		build("cells 0..3 0 0\ndoor 1 0 0 +x clip 0\ntrigger 0 0 0 +x open_door link 1 0 0 +x\n");
		// Makes object 0 the local ship, which is the object number the multiplayer test passes to
		// check_trigger.
		Players[Player_num].ship_object = 0;
		Players[Player_num].connection_state = CONNECT_PLAYING;
	}
};

TEST_F(SettingOff, OnlyTheLocalShipOrTheGuideBotSetsTriggersOff)
{
	const int robot = place(OBJ_ROBOT, units(15, 10, 10));
	// The refusal is tested first, because a door already opening could not show it. The same
	// robot then passes once its type is marked as a companion.
	Robot_info[Objects[robot].id].companion = 0;
	check_trigger(&Segments[0], 2, static_cast<int16_t>(robot), 0);
	EXPECT_EQ(wall_on(1, 2).state, WALL_DOOR_CLOSED);
	Robot_info[Objects[robot].id].companion = 1;
	check_trigger(&Segments[0], 2, static_cast<int16_t>(robot), 0);
	EXPECT_EQ(wall_on(1, 2).state, WALL_DOOR_OPENING);
}

TEST_F(SettingOff, InMultiplayerTheOthersAreToldAndWatchersSetNothingOff)
{
	Game_mode = GAME_MODE_NETWORK | 0x20;
	check_trigger(&Segments[0], 2, 0, 0);
	// The log line carries the trigger's number, 0.
	EXPECT_TRUE(logged("multi_send_trigger 0"));
	// Player numbers past the table or below 0 are refused with 1 and must not be used to index
	// Players.
	EXPECT_EQ(check_trigger_sub(0, MAX_PLAYERS + 1, 0), 1);
	EXPECT_EQ(check_trigger_sub(0, -1, 0), 1);
	// A valid number is not enough: a player who is not connected is refused too.
	Players[3].connection_state = 0;
	EXPECT_EQ(check_trigger_sub(0, 3, 0), 1);
}

TEST_F(SettingOff, TriggerTimesCountDownUntilNegative)
{
	Triggers[0].time = F1 / 4;
	FrameTime = F1 / 10;
	for (int i = 0; i < 5; ++i)
		triggers_frame_process();
	// In fixed point 16384 loses 6553 a frame: 9831, 3278, then -3275. Once negative it stays put,
	// so five calls take off only three frames.
	EXPECT_EQ(Triggers[0].time, F1 / 4 - 3 * (F1 / 10));
}

} // namespace
