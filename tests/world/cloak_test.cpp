// Cloaking walls, stuck objects and the glass a blast breaks: the edge cases as one table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/eclip.h"
#include "data/gamedata.h"
#include "front/newdemo.h"
#include "world/door.h"
#include "sound_recording.h"
#include "wall_fixture.h"

namespace {

using namespace wall_test;

// Drives a wall's fade by setting FrameTime by hand and calling wall_frame_process, then reads the
// wall's type, state and corner lights. The same row of cells serves the table of stuck objects:
// shots are registered against a wall, and the cases check whether opening, sweeping, blasting or
// clearing shortens their life. Each table entry is a function run on a freshly built level, and
// some entries replace that level with their own. The glass cases start a blast in a chosen cell
// and read back from the console which segments were asked to break, in call order.
constexpr int GLASS = 30;  // a texture the tests make breakable

// The members are public because the table's lambdas are not members of the class and could not
// reach protected ones.
class Cloaking : public walls {
public:
	// Eleven closed walls with their partners in a row of cells, corner lights 1.0 on the sides.
	void SetUp() override
	{
		walls::SetUp();
		// Each wall is followed by its partner, so wall 0 is side 2 of segment 0 and wall 1 is
		// side 0 of segment 1. Every fade is expected to change both.
		build("cells 0..11 0 0\nwall 0..10 0 0 +x closed\nlight 0..11 0 0 1\n");
		ConsoleObject->orient = vmd_identity_matrix;
	}

	// The light value of one corner. The fades scale these values and must give back exactly 1.0
	// at the end, so the cases compare corners for equality.
	static fix corner(int seg, int side, int k = 0) { return Segments[seg].sides[side].uvls[k].l; }

	// The life is set to 3 seconds so that a released shot, which is left F1 / 8, can be told from
	// one that was not touched.
	int stuck_shot(int seg, int side, const vms_vector &at)
	{
		const int shot = place(OBJ_WEAPON, at);
		Objects[shot].lifeleft = 3 * F1;
		add_stuck_object(&Objects[shot], seg, side);
		return shot;
	}

	// Runs remove_obsolete_stuck_objects over n ticks.
	static void ticks(int n)
	{
		// The tick count moves on after each call, so n calls see n consecutive tick values. The
		// cases expect 32 of them to be enough to find a stale entry.
		for (int i = 0; i < n; ++i) {
			remove_obsolete_stuck_objects();
			++d_tick_count;
		}
	}
};

struct cloak_case {
	const char *name;
	std::function<void(Cloaking &)> run;
};

// Joins the fixture with the row parameter, so SetUp has already built the eleven walls when a
// row's function runs.
class CloakCases : public Cloaking, public ::testing::WithParamInterface<cloak_case> {};

TEST_P(CloakCases, Run)
{
	GetParam().run(*this);
}

// The last argument names each test after its row, so row names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	EdgeCases, CloakCases,
	::testing::Values(
		cloak_case{"FadesOutOverOneSecond",
		           [](Cloaking &) {
			           FrameTime = F1 / 4;
			           start_wall_cloak(0, 2);
			           EXPECT_EQ(Walls[0].state, WALL_DOOR_CLOAKING);
			           EXPECT_EQ(Walls[1].state, WALL_DOOR_CLOAKING);
			           EXPECT_EQ(side_sounds(), std::vector<std::string>{"160"});
			           // At 0.25 s the light factor is (0.5 - 0.25) / 0.5 = 0.5: the lights fall
			           // to nothing over the first half second, while the wall still counts as
			           // closed.
			           wall_frame_process();
			           // A quarter second in: half the saved lights on both sides.
			           EXPECT_EQ(Cloaking::corner(0, 2), F1 / 2);
			           EXPECT_EQ(Cloaking::corner(1, 0, 3), F1 / 2);
			           EXPECT_EQ(Walls[0].type, WALL_CLOSED);
			           FrameTime = F1 / 2;
			           wall_frame_process();  // 0.75 s: cloaked, lights back
			           EXPECT_EQ(Walls[0].type, WALL_CLOAKED);
			           // The cloak value is the time left in fixed point shifted down by 10: at
			           // 0.75 s, 16384 >> 10 = 16.
			           EXPECT_EQ(Walls[1].cloak_value, (F1 / 4) >> 10);
			           EXPECT_EQ(Cloaking::corner(0, 2), F1);
			           EXPECT_EQ(side_doorway_flags(0, 2), WID_CLOAKED_WALL);
			           // The clock now stands at 1.25 s. Both walls of the pair have left the
			           // table, and the partner no longer blocks the way either.
			           wall_frame_process();  // past 1.0 s
			           EXPECT_EQ(Walls[0].type, WALL_OPEN);
			           EXPECT_EQ(Walls[1].state, WALL_DOOR_CLOSED);
			           EXPECT_EQ(Num_cloaking_walls, 0);
			           EXPECT_EQ(side_doorway_flags(1, 0), WID_NO_WALL);
		           }},
		cloak_case{"DecloakingReversesWithItsTimeAndTheSavedLights",
		           [](Cloaking &) {
			           FrameTime = F1 * 3 / 10;
			           start_wall_cloak(0, 2);
			           wall_frame_process();  // 0.3 s: lights at 0.4
			           const fix at_reversal = Cloaking::corner(0, 2);
			           // With 0.3 s gone the factor is (0.5 - 0.3) / 0.5 = 0.4. It is computed
			           // with the same fixed-point steps, so the comparison can be exact.
			           EXPECT_EQ(at_reversal, fixmul(F1, fixdiv(F1 / 2 - FrameTime, F1 / 2)));
			           // The reversal is asked for from the partner's side and must find the
			           // running entry instead of taking a second one. Its time becomes 1.0 - 0.3
			           // = 0.7 s, the point of the fade in that looks the same.
			           start_wall_decloak(1, 0);
			           EXPECT_EQ(Num_cloaking_walls, 1);
			           EXPECT_EQ(CloakingWalls[0].time, F1 - FrameTime);
			           EXPECT_EQ(Walls[0].state, WALL_DOOR_DECLOAKING);
			           // One fixed-point unit is the shortest possible frame: it makes the fade
			           // act without moving it visibly, so any jump in the light would come from
			           // the reversal itself.
			           FrameTime = 1;
			           wall_frame_process();  // just past 0.7 s of the fade in: closed, lights rising from 0.4
			           EXPECT_EQ(Walls[0].type, WALL_CLOSED);
			           EXPECT_GE(Cloaking::corner(0, 2), at_reversal);
			           EXPECT_LE(Cloaking::corner(0, 2), at_reversal + 8);
			           FrameTime = F1 / 2;
			           wall_frame_process();
			           EXPECT_EQ(Walls[0].state, WALL_DOOR_CLOSED);
			           EXPECT_EQ(Cloaking::corner(0, 2), F1);  // the light it had before the change
			           EXPECT_EQ(Cloaking::corner(1, 0), F1);
		           }},
		cloak_case{"DecloakingFadesInAWallThatWasOpened",
		           [](Cloaking &) {
			           Walls[0].type = Walls[1].type = WALL_OPEN;
			           start_wall_cloak(0, 2);  // open already: nothing
			           EXPECT_EQ(Num_cloaking_walls, 0);
			           FrameTime = F1 / 4;
			           start_wall_decloak(0, 2);
			           EXPECT_EQ(side_sounds(), std::vector<std::string>{"161"});
			           wall_frame_process();
			           EXPECT_EQ(Walls[1].type, WALL_CLOAKED);
			           EXPECT_EQ(Walls[1].cloak_value, (F1 / 4) >> 10);
			           // The two calls bring the clock from 0.25 s to 0.75 s. The lights come back
			           // in the second half, so they stand at (0.75 - 0.5) / 0.5 = 0.5.
			           wall_frame_process();
			           wall_frame_process();  // 0.75 s: closed, lights at half
			           EXPECT_EQ(Walls[0].type, WALL_CLOSED);
			           EXPECT_EQ(Cloaking::corner(0, 2), F1 / 2);
			           // Two more quarters take the clock to 1.25 s, clearly past the end of the
			           // fade.
			           wall_frame_process();
			           wall_frame_process();
			           EXPECT_EQ(Num_cloaking_walls, 0);
			           EXPECT_EQ(Cloaking::corner(0, 2), F1);
			           start_wall_decloak(0, 2);  // closed already
			           EXPECT_EQ(Num_cloaking_walls, 0);
		           }},
		cloak_case{"AnEleventhWallOpensAtOnce",
		           [](Cloaking &) {
			           for (int s = 0; s < MAX_CLOAKING_WALLS; ++s)
				           start_wall_cloak(s, 2);
			           ASSERT_EQ(Num_cloaking_walls, MAX_CLOAKING_WALLS);
			           // With no entry free the wall skips the fade and opens in the same call,
			           // partner included. Its state stays WALL_DOOR_CLOSED, which here only means
			           // that no change is running.
			           start_wall_cloak(10, 2);
			           EXPECT_EQ(Num_cloaking_walls, MAX_CLOAKING_WALLS);
			           EXPECT_EQ(walls::wall_on(10, 2).type, WALL_OPEN);
			           EXPECT_EQ(walls::wall_on(11, 0).type, WALL_OPEN);
			           EXPECT_EQ(walls::wall_on(10, 2).state, WALL_DOOR_CLOSED);
			           // While all ten are in use, no decloak starts either.
			           walls::wall_on(10, 2).type = WALL_OPEN;
			           start_wall_decloak(10, 2);
			           EXPECT_EQ(walls::wall_on(10, 2).state, WALL_DOOR_CLOSED);
		           }},
		cloak_case{"DemoPlaybackLeavesCloakingToTheDemo",
		           [](Cloaking &) {
			           // During playback the call must leave the table empty. While recording, one
			           // frame writes one line for the wall pair.
			           Newdemo_state = ND_STATE_PLAYBACK;
			           start_wall_cloak(0, 2);
			           EXPECT_EQ(Num_cloaking_walls, 0);
			           Newdemo_state = ND_STATE_RECORDING;
			           start_wall_cloak(0, 2);
			           wall_frame_process();
			           EXPECT_EQ(walls::console_lines("demo: cloaking wall 0 1 type 5 state 5").size(), 1u);
			           Newdemo_state = ND_STATE_NORMAL;
		           }},
		cloak_case{"AShotStuckInAClosedDoorLeavesWhenItOpens",
		           [](Cloaking &c) {
			           c.build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0\n");
			           walls::shape_clip(0, 10, F1);
			           const int shot = c.stuck_shot(0, 2, units(19.5, 10, 10));
			           EXPECT_EQ(Num_stuck_objects, 1);
			           Cloaking::ticks(64);
			           EXPECT_EQ(Objects[shot].lifeleft, 3 * F1);
			           EXPECT_EQ(Num_stuck_objects, 1);
			           // Setting the state directly bypasses wall_open_door, so only the periodic
			           // sweep can notice that the shot has lost its hold.
			           Walls[0].state = WALL_DOOR_OPENING;  // opened by a way that does not release it
			           Cloaking::ticks(32);
			           EXPECT_EQ(Objects[shot].lifeleft, F1 / 8);
			           EXPECT_EQ(Num_stuck_objects, 0);
		           }},
		cloak_case{"OpeningADoorReleasesAtOnce",
		           [](Cloaking &c) {
			           c.build("cells 0..1 0 0\ndoor 0 0 0 +x clip 0\n");
			           walls::shape_clip(0, 10, F1);
			           // The shot sticks to the far side of the door while the door is opened from
			           // segment 0, so the release has to cover both walls of the pair.
			           const int shot = c.stuck_shot(1, 0, units(20.5, 10, 10));
			           wall_open_door(0, 2);
			           walls::frames(1);
			           EXPECT_EQ(Objects[shot].lifeleft, F1 / 8);
			           EXPECT_EQ(Num_stuck_objects, 0);
		           }},
		cloak_case{"AReusedSlotIsFreedWithoutTouchingItsNewObject",
		           [](Cloaking &c) {
			           const int shot = c.stuck_shot(0, 2, units(19.5, 10, 10));
			           obj_delete(shot);
			           const int other = c.place(OBJ_WEAPON, units(5, 10, 10));
			           // The deleted shot's number is handed out again at once, so an object
			           // number alone does not prove that an entry still means the same object.
			           ASSERT_EQ(other, shot);
			           Objects[other].lifeleft = 3 * F1;
			           Cloaking::ticks(32);
			           EXPECT_EQ(Num_stuck_objects, 0);
			           EXPECT_EQ(Objects[other].lifeleft, 3 * F1);
			           // Releasing the wall's objects leaves it alone too.
			           c.stuck_shot(0, 2, units(19.5, 10, 10));
			           const int before = Num_stuck_objects;
			           // Points the entry at the unrelated shot, which imitates a reused slot
			           // without deleting anything. The entry has to go while that shot keeps its
			           // 3 seconds.
			           Stuck_objects[0].objnum = static_cast<int16_t>(other);
			           kill_stuck_objects(0);
			           EXPECT_EQ(Num_stuck_objects, before - 1);
			           EXPECT_EQ(Objects[other].lifeleft, 3 * F1);
		           }},
		cloak_case{"AThirtyThirdStuckObjectIsNotRemembered",
		           [](Cloaking &c) {
			           // Calls 0 to 31 fill the table and call 32, on segment 2, finds no room.
			           // Entry 30 is still inside, which is why wall 0 holds four.
			           for (int i = 0; i < MAX_STUCK_OBJECTS + 1; ++i)
				           c.stuck_shot(i % 10, 2, units(19.5 + 20 * (i % 10), 10, 10));
			           EXPECT_EQ(Num_stuck_objects, MAX_STUCK_OBJECTS);
			           kill_stuck_objects(0);  // wall 0 held entries 0, 10, 20, 30
			           EXPECT_EQ(Num_stuck_objects, MAX_STUCK_OBJECTS - 4);
			           clear_stuck_objects();
			           EXPECT_EQ(Num_stuck_objects, 0);
		           }},
		cloak_case{"AShotStuckInABlastedWallDies",
		           [](Cloaking &c) {
			           Walls[0].flags |= WALL_BLASTED;
			           const int shot = c.stuck_shot(0, 2, units(19.5, 10, 10));
			           // A blasted wall has nothing to hold a shot, so the shot is marked dead as
			           // it is added. The entry is still counted, hence the 1 below.
			           EXPECT_TRUE(Objects[shot].flags & OF_SHOULD_BE_DEAD);
			           c.stuck_shot(0, 0, units(0.5, 10, 10));  // no wall: ignored
			           EXPECT_EQ(Num_stuck_objects, 1);
		           }},
		cloak_case{"StuckFlaresDieWhenTheShipIsPlaced",
		           [](Cloaking &c) {
			           const int flare = c.place(OBJ_WEAPON, units(19.5, 10, 10), F1, FLARE_ID);
			           Objects[flare].lifeleft = 3 * F1;
			           add_stuck_object(&Objects[flare], 0, 2);
			           const int shot = c.stuck_shot(0, 2, units(19.5, 12, 10));
			           // Clearing empties the table for all, but only the flare has its life cut;
			           // the ordinary shot keeps its own.
			           clear_stuck_objects();
			           EXPECT_EQ(Objects[flare].lifeleft, F1 / 8);
			           EXPECT_EQ(Objects[shot].lifeleft, 3 * F1);
		           }}),
	[](const ::testing::TestParamInfo<cloak_case> &i) { return std::string(i.param.name); });

class Glass : public walls {
public:

	// Makes the texture breakable and puts a weapon in the middle of the cell. It overwrites the
	// texture's data, so a case that wants other values has to set them after this call.
	int blast_in(int seg)
	{
		TmapInfo[GLASS].eclip_num = -1;
		TmapInfo[GLASS].destroyed = GLASS + 1;
		const int blast = place(OBJ_WEAPON, units(10 + 20 * seg, 10, 10));
		Objects[blast].ctype.laser_info.parent_num = 0;
		return blast;
	}

	// The segment numbers follow the word "blowup " in each console line, 7 characters on from
	// where it starts, and keep the order of the calls.
	static std::vector<int> broken()
	{
		std::vector<int> out;
		for (const std::string &line : console_lines("check_effect_blowup "))
			out.push_back(std::stoi(line.substr(line.find("blowup ") + 7)));
		return out;
	}
};

TEST_F(Glass, ABlastBreaksGlassAtMostFiveSegmentsAway)
{
	build("cells 0..7 0 0\ntexture 0..7 0 0 -y 1 30\n");
	blast_nearby_glass(&Objects[blast_in(0)], 1000 * F1);
	// Five away is searched, but lies beyond the five segments of the distance through the mine.
	EXPECT_EQ(broken(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Glass, TheSearchPassesOnlySidesThatCanBeFlownThrough)
{
	build("cells 0..7 0 0\ntexture 0..7 0 0 -y 1 30\nwall 2 0 0 +x closed\nwall 0 0 0 -x illusion\n");
	blast_nearby_glass(&Objects[blast_in(1)], 1000 * F1);
	// The blast's own cell comes first, then its neighbours over side 0 and side 2. The closed
	// wall after cell 2 keeps the search from cells 3 to 7.
	EXPECT_EQ(broken(), (std::vector<int>{1, 0, 2}));
}

// Half the damage is the reach: 20 gives 10.0, which does not exceed the distance of 10.0, while
// 22 gives 11.0 and breaks the glass.
TEST_F(Glass, OnlyBreakableOverlaysWithinHalfTheDamageBreak)
{
	build("cells 0..2 0 0\ntexture 0..2 0 0 -y 1 30\n");
	const int blast = blast_in(0);
	TmapInfo[GLASS].destroyed = -1;
	blast_nearby_glass(&Objects[blast], 1000 * F1);
	EXPECT_TRUE(broken().empty());
	// An effect clip decides by its destroyed bitmap, and a one-shot clip never breaks.
	TmapInfo[GLASS].eclip_num = 3;
	Effects[3].destroyed_bitmap = 5;
	Effects[3].flags = 2;
	blast_nearby_glass(&Objects[blast], 1000 * F1);
	EXPECT_TRUE(broken().empty());
	Effects[3].flags = 0;
	// The own segment's glass lies 10.0 from the blast.
	blast_nearby_glass(&Objects[blast], 20 * F1);
	EXPECT_TRUE(broken().empty());
	blast_nearby_glass(&Objects[blast], 22 * F1);
	EXPECT_EQ(broken(), std::vector<int>{0});
}

} // namespace
