// Doors as timelines, blasting, hits with keys and locks, toggles and illusions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/fireball.h"
#include "fatal.h"
#include "front/newdemo.h"
#include "world/door.h"
#include "wall_fixture.h"

namespace {

using namespace wall_test;

// Clip slots, matching the numbers after "clip" in the grid descriptions. The frame count comes
// from shape_clip, so a slot's name is only its usual shape: some tests give slot 0 or 1 no frames
// at all.
constexpr int TEN_FRAMES = 0, FOUR_FRAMES = 1, NO_FRAMES = 2;

// One moment of a door's life: after `step` frames of 0.1 s, the frame both sides show, the
// opened flag, the state of both walls and how many doors are in motion.
struct moment {
	// Counted from the start of the test, not from the previous moment, so a timeline must list
	// its steps in ascending order.
	int step;
	int frame;
	// Follows the frame, not the state: in the ten-frame timelines it is set at frame 6 while
	// opening and is gone at frame 4 while closing.
	bool opened;
	uint8_t state;
	int active;
};

// One door between two cells. Walls[0] is its wall on side 2 of segment 0 and Walls[1] the one on
// side 0 of segment 1; tests set flags on both, as the two sides are separate records.
class Doors : public walls {
protected:
	// Frames already run on behalf of expect_timeline. A test that calls frames() between two
	// timelines has to add them here, or the next timeline runs too far.
	int done = 0;

	void SetUp() override
	{
		walls::SetUp();
		build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0\n");
		shape_clip(TEN_FRAMES, 10, F1);
	}

	// Runs to each moment in turn and compares.
	void expect_timeline(const std::vector<moment> &timeline)
	{
		for (const moment &m : timeline) {
			// Only the difference is run: going from step 5 to step 6 advances a single frame.
			frames(m.step - done);
			done = m.step;
			SCOPED_TRACE("step " + std::to_string(m.step));
			EXPECT_EQ(overlay_frame(0, 2), m.frame);
			EXPECT_EQ(overlay_frame(1, 0), m.frame);
			for (int w = 0; w < 2; ++w) {
				EXPECT_EQ((Walls[w].flags & WALL_DOOR_OPENED) != 0, m.opened) << "wall " << w;
				EXPECT_EQ(Walls[w].state, m.state) << "wall " << w;
			}
			EXPECT_EQ(Num_open_doors, m.active);
		}
	}

	// x = 20 is the plane between the two 20-unit cells, so a robot 2 units in radius reaches into
	// both. Returns the object number, which callers check for being negative.
	int robot_in_doorway() { return place(OBJ_ROBOT, units(20, 10, 10), 2 * F1); }
};

// The clip lasts one second over ten frames, so each 0.1 s step shows the next frame. Frame 9 is
// the last one: the door counts as open at step 9 and its record is released, leaving no active
// door.
TEST_F(Doors, OpenFrameByFrameAndStayOpen)
{
	wall_open_door(0, 2);
	EXPECT_EQ(side_sounds(), std::vector<std::string>{"140"});
	expect_timeline({
		{1, 1, false, WALL_DOOR_OPENING, 1},
		{3, 3, false, WALL_DOOR_OPENING, 1},
		{5, 5, false, WALL_DOOR_OPENING, 1},
		{6, 6, true, WALL_DOOR_OPENING, 1},
		{9, 9, true, WALL_DOOR_OPEN, 0},
		{20, 9, true, WALL_DOOR_OPEN, 0},
	});
	EXPECT_EQ(side_doorway_flags(0, 2), WID_TRANSILLUSORY_WALL);
}

// The five seconds run from the start of the opening, not from the moment the door stands open. A
// step is F1 / 10 = 6553, so 50 steps make 327650, just short of 5 * F1 = 327680, and the closing
// begins at step 51.
TEST_F(Doors, SelfClosingDoorClosesAfterFiveSecondsFromItsOpening)
{
	Walls[0].flags = Walls[1].flags = WALL_DOOR_AUTO;
	wall_open_door(0, 2);
	expect_timeline({
		{9, 9, true, WALL_DOOR_WAITING, 1},
		{50, 9, true, WALL_DOOR_WAITING, 1},  // 5.0 s not yet passed
	});
	frames(1);
	// Keeps the count in line with the frame run directly above, so that the next timeline's step
	// 52 is one frame away and not two.
	++done;
	EXPECT_EQ(Walls[0].state, WALL_DOOR_CLOSING);
	expect_timeline({
		{52, 8, true, WALL_DOOR_CLOSING, 1},
		{55, 5, true, WALL_DOOR_CLOSING, 1},
		{56, 4, false, WALL_DOOR_CLOSING, 1},
		{60, 0, false, WALL_DOOR_CLOSED, 0},
	});
	EXPECT_EQ(side_sounds(), (std::vector<std::string>{"140", "141"}));
}

TEST_F(Doors, SomethingInTheDoorwayKeepsASelfClosingDoorOpen)
{
	Walls[0].flags = Walls[1].flags = WALL_DOOR_AUTO;
	wall_open_door(0, 2);
	frames(40);
	const int robot = robot_in_doorway();
	ASSERT_GE(robot, 0);
	EXPECT_EQ(is_door_free(0, 2), 0);
	// Ten more seconds, far beyond the waiting time, so only the robot can be holding the door.
	frames(100);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_WAITING);
	// A shot in the doorway does not hold it.
	obj_delete(robot);
	ASSERT_GE(place(OBJ_WEAPON, units(20, 10, 10), 2 * F1), 0);
	EXPECT_EQ(is_door_free(0, 2), 1);
	// The wait is long over, so the first frame starts the closing and nine more finish it; the
	// eleventh is spare.
	frames(11);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_CLOSED);
}

// The door turns round within its existing record. It started closing at step 51, shows frame 8 at
// step 52, and needs just two frames to stand open and wait again.
TEST_F(Doors, ARobotInTheDoorwayReopensAClosingDoor)
{
	Walls[0].flags = Walls[1].flags = WALL_DOOR_AUTO;
	wall_open_door(0, 2);
	frames(52);  // a frame into closing
	ASSERT_EQ(overlay_frame(0, 2), 8);
	ASSERT_GE(robot_in_doorway(), 0);
	frames(1);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPENING);
	EXPECT_EQ(Walls[1].state, WALL_DOOR_OPENING);
	EXPECT_EQ(Num_open_doors, 1);  // the same record
	frames(1);
	EXPECT_EQ(overlay_frame(0, 2), 9);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_WAITING);
}

// Reversing mirrors the elapsed time instead of restarting it. Three closing steps are 19659, so
// the opening resumes at 65536 - 19659 = 45877; one more step gives 52430, which is frame 8 at
// 6553 a frame. A fresh start would show frame 1.
TEST_F(Doors, ADoorHitWhileClosingReopensFromItsFrame)
{
	wall_open_door(0, 2);
	frames(9);
	wall_close_door(0, 2);
	frames(3);
	ASSERT_EQ(overlay_frame(0, 2), 6);
	ASSERT_EQ(Walls[0].state, WALL_DOOR_CLOSING);
	EXPECT_EQ(wall_hit_process(0, 2, F1, Player_num, ConsoleObject), WHP_DOOR);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPENING);
	EXPECT_EQ(Num_open_doors, 1);
	EXPECT_EQ(ActiveDoors[0].time, F1 - 3 * (F1 / 10));
	frames(1);
	EXPECT_EQ(overlay_frame(0, 2), 8);  // onwards from where it was, not from the start
	frames(1);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPEN);
}

// Neither request may take a record: the first finds the door closed, the second finds a robot in
// the doorway.
TEST_F(Doors, TriggersCloseOnlyAFreeDoorThatIsNotAlreadyClosing)
{
	wall_close_door(0, 2);  // closed already
	EXPECT_EQ(Num_open_doors, 0);
	wall_open_door(0, 2);
	frames(9);
	ASSERT_GE(robot_in_doorway(), 0);
	wall_close_door(0, 2);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPEN);
	EXPECT_EQ(Num_open_doors, 0);
}

TEST_F(Doors, AClipWithoutFramesOpensAndClosesAtOnce)
{
	// With no frames to step through, one frame of game time is enough to finish each movement.
	shape_clip(TEN_FRAMES, 0, F1);
	wall_open_door(0, 2);
	frames(1);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPEN);
	EXPECT_TRUE(Walls[1].flags & WALL_DOOR_OPENED);
	wall_close_door(0, 2);
	frames(1);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_CLOSED);
	EXPECT_EQ(Num_open_doors, 0);
}

// Doors in mines of their own.
class DoorMines : public walls {};

// Only part a is opened by the call. The link brings in part b, so one record moves four walls,
// two for each part.
TEST_F(DoorMines, BothPartsOfATwoPartDoorMoveTogether)
{
	build("cells 0..1 0..1 0\ndoor 0 0 0 +x clip 0\ndoor 0 1 0 +x clip 0\nlinked 0 0 0 +x 0 1 0 +x\n");
	shape_clip(TEN_FRAMES, 10, F1);
	// Segment numbers are looked up from grid coordinates, since with two rows of cells they
	// cannot be read off the x position.
	const int a = grid.segment_at({0, 0, 0}), b = grid.segment_at({0, 1, 0});
	const int a_back = grid.segment_at({1, 0, 0}), b_back = grid.segment_at({1, 1, 0});
	wall_open_door(a, 2);
	ASSERT_EQ(ActiveDoors[0].n_parts, 2);
	for (int step = 1; step <= 9; ++step) {
		frames(1);
		SCOPED_TRACE("step " + std::to_string(step));
		EXPECT_EQ(overlay_frame(a, 2), step);
		EXPECT_EQ(overlay_frame(b, 2), step);
		EXPECT_EQ(overlay_frame(b_back, 0), step);
		EXPECT_EQ(wall_on(b, 2).state, wall_on(a, 2).state);
		EXPECT_EQ(wall_on(b_back, 0).state, wall_on(a_back, 0).state);
	}
	EXPECT_EQ(wall_on(b, 2).state, WALL_DOOR_OPEN);
	EXPECT_EQ(Num_open_doors, 0);
}

// The mine has 91 doors, one more than there are records. The request for the last one is dropped,
// not queued: its wall stays closed until it is asked again after the others have finished.
TEST_F(DoorMines, NoDoorStartsWhileAllNinetyRecordsMove)
{
	build("cells 0..91 0 0\ndoor 0..90 0 0 +x clip 0\n");
	shape_clip(TEN_FRAMES, 10, F1);
	for (int s = 0; s < MAX_DOORS; ++s)
		wall_open_door(s, 2);
	ASSERT_EQ(Num_open_doors, MAX_DOORS);
	wall_open_door(MAX_DOORS, 2);
	EXPECT_EQ(wall_on(MAX_DOORS, 2).state, WALL_DOOR_CLOSED);
	EXPECT_EQ(Num_open_doors, MAX_DOORS);
	// A finished door removes its record a frame later in the worst case; then the last one starts.
	frames(20);
	EXPECT_EQ(Num_open_doors, 0);
	wall_open_door(MAX_DOORS, 2);
	EXPECT_EQ(wall_on(MAX_DOORS, 2).state, WALL_DOOR_OPENING);
}

TEST_F(Doors, AFrameOfADoorWhoseWallWentIsReportedAndSkipped)
{
	wall_open_door(0, 2);
	// Removes the wall under a moving door. The next frame must report it once and drop the
	// record, or the message would come back every frame.
	Segments[0].sides[2].wall_num = -1;
	frames(1);
	EXPECT_EQ(console_lines("Trying to do_door_open on illegal wall 2").size(), 1u);
	EXPECT_EQ(Num_open_doors, 0);
}

class Blasting : public walls {
protected:
	void SetUp() override
	{
		walls::SetUp();
		build("cells 0..1 0 0\nwall 0 0 0 +x blastable clip 1\n");
		shape_clip(FOUR_FRAMES, 4, F1);
	}

	// The parent type is what separates the tests below: a shot from a player damages the wall,
	// one from a robot does not.
	int shot_of(uint8_t parent_type)
	{
		const int s = place(OBJ_WEAPON, units(15, 10, 10));
		Objects[s].ctype.laser_info.parent_type = parent_type;
		return s;
	}
};

// The wall starts with 100 hit points and the clip has four frames. 30 damage leaves 70 and shows
// frame 1; 50 more leaves 20, less than a quarter, which shows the last frame, 3, and blasts the
// wall. Both sides take the damage together.
TEST_F(Blasting, APlayersShotsBreakTheWallFrameByFrame)
{
	const int shot = shot_of(OBJ_PLAYER);
	EXPECT_EQ(wall_hit_process(0, 2, 30 * F1, Player_num, &Objects[shot]), WHP_BLASTABLE);
	EXPECT_EQ(overlay_frame(0, 2), 1);
	EXPECT_EQ(overlay_frame(1, 0), 1);
	EXPECT_EQ(Walls[1].hps, 70 * F1);
	EXPECT_FALSE(Walls[0].flags & WALL_BLASTED);
	wall_hit_process(0, 2, 50 * F1, Player_num, &Objects[shot]);
	EXPECT_EQ(overlay_frame(0, 2), 3);
	EXPECT_TRUE(Walls[0].flags & WALL_BLASTED);
	EXPECT_TRUE(Walls[1].flags & WALL_BLASTED);
	EXPECT_EQ(side_doorway_flags(1, 0) & WID_FLY_FLAG, WID_FLY_FLAG);
	// A blasted wall takes no more.
	wall_damage(0, 2, 10 * F1);
	// Still 100 - 30 - 50: the further 10 is not subtracted.
	EXPECT_EQ(Walls[0].hps, 20 * F1);
}

// 90 damage would have blasted the wall, so the untouched hit points and the missing overlay (-1)
// show that none of it was applied. The result still names the wall blastable.
TEST_F(Blasting, ARobotsShotDoesNoDamageButCountsAsBlastable)
{
	const int shot = shot_of(OBJ_ROBOT);
	EXPECT_EQ(wall_hit_process(0, 2, 90 * F1, 1, &Objects[shot]), WHP_BLASTABLE);
	EXPECT_EQ(Walls[0].hps, 100 * F1);
	EXPECT_EQ(overlay_frame(0, 2), -1);
}

TEST_F(Blasting, AClipWithoutFramesBlastsAtTheFirstDamage)
{
	shape_clip(FOUR_FRAMES, 0, F1);
	wall_damage(0, 2, F1);
	EXPECT_TRUE(Walls[0].flags & WALL_BLASTED);
}

TEST_F(Blasting, AnExplodingClipHandsTheWallToTheExplosion)
{
	shape_clip(FOUR_FRAMES, 4, F1, WCF_EXPLODES);
	// Empties the list first, so that the new explosion is found in entry 0 and entry 1 can prove
	// that the second side added none.
	init_exploding_walls();
	wall_toggle(0, 2);
	EXPECT_EQ(expl_wall_list[0].segnum, 0);
	EXPECT_EQ(expl_wall_list[0].sidenum, 2);
	EXPECT_EQ(expl_wall_list[1].segnum, -1) << "one explosion";
	EXPECT_FALSE(Walls[1].flags & WALL_BLASTED) << "blasted as the explosion ends";
	// A whole second in one frame carries the explosion to its end, where the walls become
	// blasted.
	FrameTime = F1_0;
	do_exploding_wall_frame();
	EXPECT_TRUE(Walls[1].flags & WALL_BLASTED);
}

TEST_F(DoorMines, DestroyingAWallThatCannotBeBlastedIsFatal)
{
	build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0\n");
	EXPECT_EQ(fatal_message_of([] { wall_destroy(0, 2); }),
	          "Error: Hey bub, you are trying to destroy an indestructable wall.");
}

struct hit_case {
	const char *name;
	const char *wall;  // the wall statement on side +x of cell 0
	uint32_t player_flags;
	// Only the sign matters here: at 5 a refusal is shown to the player, at -5 the result is the
	// same but no message appears.
	double forward_speed;  // of the ship along its forward vector
	int game_mode;
	int result;
	const char *message;  // "" none
	uint8_t state_after;
};

// The TEST_F cases further down share this fixture but run without a parameter, so they must not
// call GetParam.
class Hits : public walls, public ::testing::WithParamInterface<hit_case> {};

TEST_P(Hits, KeysAndLocks)
{
	const hit_case &c = GetParam();
	build(std::string("cells 0..1 0 0\n") + c.wall + "\n");
	shape_clip(TEN_FRAMES, 10, F1);
	Players[Player_num].flags = c.player_flags;
	Game_mode = c.game_mode;
	// With the identity orientation the ship's forward vector is +z, so the speed along z is its
	// forward speed. The door lies towards +x, so the message does not depend on flying at the
	// door itself.
	ConsoleObject->orient = vmd_identity_matrix;
	ConsoleObject->mtype.phys_info.velocity = units(0, 0, c.forward_speed);
	EXPECT_EQ(wall_hit_process(0, 2, F1, Player_num, ConsoleObject), c.result);
	EXPECT_EQ(last_hud_message(), c.message);
	EXPECT_EQ(Walls[0].state, c.state_after);
}

INSTANTIATE_TEST_SUITE_P(
	Walls, Hits,
	::testing::Values(
		hit_case{"BlueDoorWithoutKey", "door 0 0 0 +x clip 0 keys blue", 0, 5, 0, WHP_NO_KEY, "BLUE ACCESS DENIED",
		         WALL_DOOR_CLOSED},
		hit_case{"BlueDoorBackingInto", "door 0 0 0 +x clip 0 keys blue", 0, -5, 0, WHP_NO_KEY, "", WALL_DOOR_CLOSED},
		hit_case{"BlueDoorWithKey", "door 0 0 0 +x clip 0 keys blue", PLAYER_FLAGS_BLUE_KEY, 5, 0, WHP_DOOR, "",
		         WALL_DOOR_OPENING},
		hit_case{"RedKeyOpensNoGoldDoor", "door 0 0 0 +x clip 0 keys gold", PLAYER_FLAGS_RED_KEY, 5, 0, WHP_NO_KEY,
		         "YELLOW ACCESS DENIED", WALL_DOOR_CLOSED},
		hit_case{"RedDoor", "door 0 0 0 +x clip 0 keys red", PLAYER_FLAGS_BLUE_KEY, 5, 0, WHP_NO_KEY, "RED ACCESS DENIED",
		         WALL_DOOR_CLOSED},
		hit_case{"Locked", "door 0 0 0 +x clip 0 locked", 0, 5, 0, WHP_NO_KEY, "Cannot open this door", WALL_DOOR_CLOSED},
		hit_case{"LockedInMultiplayer", "door 0 0 0 +x clip 0 locked", 0, 5, GAME_MODE_NETWORK | 0x20, WHP_NO_KEY,
		         "Cannot open this door", WALL_DOOR_CLOSED},
		hit_case{"PlainWall", "wall 0 0 0 +x closed", 0, 5, 0, WHP_NOT_SPECIAL, "", WALL_DOOR_CLOSED},
		hit_case{"Illusion", "wall 0 0 0 +x illusion", 0, 5, 0, WHP_NOT_SPECIAL, "", WALL_DOOR_CLOSED}),
	[](const ::testing::TestParamInfo<hit_case> &i) { return std::string(i.param.name); });

// The silent hits come first, because last_hud_message would go on returning a text once one had
// been shown. Player number 3 is turned away even with the local ship as the object.
TEST_F(Hits, OnlyTheLocalPlayerOpensDoorsAndOnlyItsShipOrShotsTalk)
{
	build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0 keys red\n");
	EXPECT_EQ(wall_hit_process(0, 2, F1, 3, ConsoleObject), WHP_NOT_SPECIAL);
	const int robot = place(OBJ_ROBOT, units(15, 10, 10));
	EXPECT_EQ(wall_hit_process(0, 2, F1, Player_num, &Objects[robot]), WHP_NO_KEY);
	EXPECT_EQ(last_hud_message(), "");
	const int shot = place(OBJ_WEAPON, units(15, 10, 10));
	Objects[shot].ctype.laser_info.parent_type = OBJ_PLAYER;
	EXPECT_EQ(wall_hit_process(0, 2, F1, Player_num, &Objects[shot]), WHP_NO_KEY);
	EXPECT_EQ(last_hud_message(), "RED ACCESS DENIED");
}

TEST_F(Hits, InMultiplayerTheOthersHearOfTheOpenedDoor)
{
	build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0 auto\n");
	shape_clip(TEN_FRAMES, 10, F1);
	Game_mode = GAME_MODE_NETWORK | 0x20;
	EXPECT_EQ(wall_hit_process(0, 2, F1, Player_num, ConsoleObject), WHP_DOOR);
	// The line names segment 0 and side 2, and one hit sends it once.
	EXPECT_EQ(console_lines("multi_send_door_open 0 2 16").size(), 1u);
}

// The row is long enough to contain segment 595, whose locked door on side 5 opens in multiplayer
// on level 7. Its neighbour 594, locked in the same way, stays shut, so the exception belongs to
// that one door and not to the level.
TEST_F(Hits, OneLockedDoorOpensInMultiplayerOnLevelSeven)
{
	build("size 2\ncells 0..595 0 0\ndoor 595 0 0 -z clip 0 locked single\ndoor 594 0 0 -z clip 0 locked single\n");
	shape_clip(TEN_FRAMES, 10, F1);
	Game_mode = GAME_MODE_NETWORK | 0x20;
	Current_level_num = 7;
	EXPECT_EQ(wall_hit_process(595, 5, F1, Player_num, ConsoleObject), WHP_DOOR);
	EXPECT_EQ(wall_hit_process(594, 5, F1, Player_num, ConsoleObject), WHP_NO_KEY);
	Current_level_num = 6;
	Game_mode = 0;
	// The first hit set this wall moving, so it is put back to closed before the lock is tried
	// again outside multiplayer on level 6.
	wall_on(595, 5).state = WALL_DOOR_CLOSED;
	EXPECT_EQ(wall_hit_process(595, 5, F1, Player_num, ConsoleObject), WHP_NO_KEY);
}

TEST_F(Blasting, TogglesOutOfRangeOrWithoutAWallDoNothing)
{
	Newdemo_state = ND_STATE_RECORDING;
	// Sides run from 0 to 5 and the mine has segments 0 and 1, so the first four pairs are out of
	// range; side 0 of segment 0 exists but has no wall. Recording makes a toggle leave a console
	// line, and the valid call afterwards proves that this probe works.
	for (const auto &[seg, side] : {std::pair{0, 6}, {0, -1}, {-1, 2}, {2, 2}, {0, 0}})
		wall_toggle(seg, side);
	EXPECT_TRUE(console_lines("demo: wall toggle").empty());
	EXPECT_FALSE(Walls[0].flags & WALL_BLASTED);
	wall_toggle(0, 2);
	EXPECT_EQ(console_lines("demo: wall toggle 0 2").size(), 1u);
	EXPECT_TRUE(Walls[0].flags & WALL_BLASTED);
	// The recording state is global and would otherwise carry over into later tests.
	Newdemo_state = ND_STATE_NORMAL;
}

// The second toggle finds the door open and neither closes it nor takes a record.
TEST_F(Doors, ToggleOpensOnlyAClosedDoor)
{
	wall_toggle(0, 2);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPENING);
	frames(9);
	wall_toggle(0, 2);
	EXPECT_EQ(Walls[0].state, WALL_DOOR_OPEN);
	EXPECT_EQ(Num_open_doors, 0);
}

// Each switch is thrown from one side and checked on the other as well. The shot sticks to the
// wall of segment 1, yet switching off from segment 0 releases it: its life drops from three
// seconds to an eighth of one and its stuck entry goes.
TEST_F(DoorMines, IllusionsSwitchOnBothSidesAndReleaseWhatStuckInThem)
{
	build("cells 0..1 0 0\nwall 0 0 0 +x illusion\n");
	const int shot = place(OBJ_WEAPON, units(19, 10, 10));
	Objects[shot].lifeleft = 3 * F1;
	add_stuck_object(&Objects[shot], 1, 0);
	wall_illusion_off(0, 2);
	EXPECT_EQ(Walls[0].flags & WALL_ILLUSION_OFF, WALL_ILLUSION_OFF);
	EXPECT_EQ(Walls[1].flags & WALL_ILLUSION_OFF, WALL_ILLUSION_OFF);
	EXPECT_EQ(side_doorway_flags(1, 0), WID_NO_WALL);
	EXPECT_EQ(Objects[shot].lifeleft, F1 / 8);
	EXPECT_EQ(Num_stuck_objects, 0);
	wall_illusion_on(1, 0);
	EXPECT_EQ(Walls[0].flags & WALL_ILLUSION_OFF, 0);
	EXPECT_EQ(side_doorway_flags(0, 2), WID_ILLUSORY_WALL);
}

} // namespace
