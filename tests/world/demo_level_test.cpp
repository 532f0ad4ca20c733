// The first demonstration level as the level loader reads it: its light switch (the room beside
// the lamp turns the lamp off as the ship enters and on as it leaves), its blue door with the
// key waiting in the corridor, its centres, robot maker and hostages, and the reactor whose
// death opens the way to the exit.
#include <gtest/gtest.h>

#include <vector>

#include "demodata.h"
#include "level_settle.h"
#include "wall_fixture.h"
#include "combat/cntrlcen.h"
#include "game/gameseq.h"
#include "world/door.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/lighting.h"

namespace {

using namespace wall_test;

class DemoLevel : public walls {
public:
	void SetUp() override
	{
		walls::SetUp();
		qtools::grid_level g = qtools::parse_grid(qtools::demo_levels()[0].description);
		qtools::settle_level(g.level, qtools::complete_ham());
		mount({{"demo.rl2", g.write().bytes}});
		init_objects();
		ASSERT_EQ(load_level("demo.rl2"), 0);
		grid = g;
		Player_num = 0;
		Players[0] = {};
		Players[0].ship_object = objnum_of(ConsoleObject);
		Game_mode = GAME_MODE_OVER;
	}

	int seg(int x, int y, int z) const { return grid.segment_at({x, y, z}); }

	std::vector<fix> lamp_corners() const
	{
		std::vector<fix> out;
		for (const uvl &c : Segments[seg(0, 0, 3)].sides[1].uvls)
			out.push_back(c.l);
		return out;
	}
};

TEST_F(DemoLevel, TheRoomBesideTheLampIsItsSwitch)
{
	ASSERT_EQ(ConsoleObject->type, OBJ_PLAYER);
	const std::vector<fix> on = lamp_corners();
	const int ship = objnum_of(ConsoleObject);
	check_trigger(&Segments[seg(0, 0, 3)], 2, static_cast<int16_t>(ship), 0);  // into the room
	const std::vector<fix> off = lamp_corners();
	for (std::size_t k = 0; k < on.size(); ++k)
		EXPECT_LT(off[k], on[k]) << "corner " << k;
	check_trigger(&Segments[seg(1, 0, 3)], 0, static_cast<int16_t>(ship), 0);  // and out again
	EXPECT_EQ(lamp_corners(), on);
}

TEST_F(DemoLevel, TheBlueDoorOpensForTheKeyInTheCorridor)
{
	int keys = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		keys += Objects[i].type == OBJ_POWERUP && Objects[i].id == 4 && Objects[i].segnum == seg(0, 0, 5);
	EXPECT_EQ(keys, 1) << "the blue key lies in the corridor before the door";
	const int door = seg(0, 0, 6);
	EXPECT_EQ(wall_on(door, 0).keys, KEY_BLUE);
	// The ship flies at the door.
	vm_vector_2_matrix(ConsoleObject->orient, units(-1, 0, 0), nullptr, nullptr);
	ConsoleObject->mtype.phys_info.velocity = units(-10, 0, 0);
	EXPECT_EQ(wall_hit_process(door, 0, 0, Player_num, ConsoleObject), WHP_NO_KEY);
	EXPECT_EQ(wall_on(door, 0).state, WALL_DOOR_CLOSED);
	Players[0].flags |= PLAYER_FLAGS_BLUE_KEY;
	EXPECT_EQ(wall_hit_process(door, 0, 0, Player_num, ConsoleObject), WHP_DOOR);
	EXPECT_EQ(wall_on(door, 0).state, WALL_DOOR_OPENING);
}

TEST_F(DemoLevel, ItHoldsCentresARobotMakerOnATriggerAndTwoHostages)
{
	EXPECT_EQ(Segment2s[seg(2, 0, 3)].special, SEGMENT_IS_FUELCEN);
	EXPECT_EQ(Segment2s[seg(-1, 0, 3)].special, SEGMENT_IS_REPAIRCEN);
	EXPECT_EQ(obj_return_num_of_type(OBJ_HOSTAGE), 2);
	const int maker = seg(-1, 0, 8);
	ASSERT_EQ(Segment2s[maker].special, SEGMENT_IS_ROBOTMAKER);
	const matcen_info &mi = RobotCenters[Segment2s[maker].matcen_num];
	EXPECT_EQ(mi.robot_flags[0], (1u << 0) | (1u << 3));
	init_all_matcens();
	const fuelcen &st = Station[mi.fuelcen_num];
	EXPECT_EQ(st.enabled, 0);
	// The ship flies through the corridor's trigger before the maker's room.
	check_trigger(&Segments[seg(0, 0, 7)], 4, static_cast<int16_t>(objnum_of(ConsoleObject)), 0);
	EXPECT_EQ(st.enabled, 1);
}

TEST_F(DemoLevel, TheReactorsDeathOpensTheWayToTheExit)
{
	const int cc = obj_find_first_of_type(OBJ_CNTRLCEN);
	ASSERT_GE(cc, 0);
	EXPECT_EQ(Objects[cc].segnum, seg(0, 0, 10));
	const int door = seg(0, 0, 11);
	EXPECT_EQ(wall_on(door, 4).state, WALL_DOOR_CLOSED);
	Current_level_num = 1;
	Difficulty_level = 1;
	init_controlcen_for_level();
	EXPECT_EQ(Objects[cc].shields, 120 * F1_0) << "the level's strength";
	Control_center_destroyed = 0;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	EXPECT_NE(wall_on(door, 4).state, WALL_DOOR_CLOSED);
	EXPECT_EQ(Total_countdown_time, 60);
	Control_center_destroyed = 0;
}

} // namespace
