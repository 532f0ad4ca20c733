// Robot animation: gun positions in the world through turned sub-models, the joint lists built
// from a model's tree, and reading them back into an object's angles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fatal.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "graphics/g3_recording.h"
#include "world/object.h"
#include "world/robot_pose.h"

namespace {

// Checks gun positions, the building of joint lists and their reading against one small robot,
// rebuilt in the global model, robot and joint tables before each test. The gun tests turn the
// object or its sub-models and compare calc_gun_point with positions worked out by hand. The list
// tests give each state and sub-model its own angles and pass them to robot_set_angles. They then
// read the rows with robot_get_anim_state or copy one state into the object with set_robot_state.
constexpr fix ONE = F1_0;
constexpr fixang QUARTER = 0x4000;  // turns x into -z and z into x about the up axis

vms_vector v(int x, int y, int z)
{
	return {x * ONE, y * ONE, z * ONE};
}

// Model 0: the body, sub-model 1 on it at (0, 1, 0), sub-model 2 on that at (0, 0, 2), and
// sub-model 3 on the body. Robot type 0 has gun 0 at (0, 0, 1) on sub-model 2 and gun 1 at
// (1, 2, 3) on the body.
class Robots : public ::testing::Test {
protected:
	// Value-initialised, so the animation angles start at zero. Tests that expect untouched angles
	// depend on this.
	object obj{};

	void SetUp() override
	{
		polymodel &pm = Polygon_models[0];
		// The table is global, so what an earlier test left in this slot is cleared first.
		pm = {};
		pm.n_models = 4;
		pm.submodel_parents[0] = 255;
		pm.submodel_parents[1] = 0;
		pm.submodel_parents[2] = 1;
		pm.submodel_parents[3] = 0;
		// Offsets are relative to the parent: sub-model 2 rests at (0, 1, 2) from the body.
		pm.submodel_offsets[1] = v(0, 1, 0);
		pm.submodel_offsets[2] = v(0, 0, 2);
		N_polygon_models = 1;

		robot_info &r = Robot_info[0];
		r = {};
		r.model_num = 0;
		r.n_guns = 2;
		r.gun_submodels[0] = 2;
		r.gun_points[0] = v(0, 0, 1);
		r.gun_submodels[1] = 0;
		r.gun_points[1] = v(1, 2, 3);
		N_robot_types = 1;
		N_robot_joints = 0;

		obj.id = 0;
		obj.pos = v(10, 20, 30);
		obj.orient = vmd_identity_matrix;
	}

	void TearDown() override
	{
		N_polygon_models = 0;
		N_robot_types = 0;
		N_robot_joints = 0;
	}
};

struct gun_case {
	const char *name;
	int gun;
	bool object_turned;
	bool sub_model_1_turned, sub_model_2_turned;
	vms_vector expected;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const gun_case &c, std::ostream *os)
{
	*os << c.name;
}

class GunPoint : public Robots, public ::testing::WithParamInterface<gun_case> {};

TEST_P(GunPoint, ThroughEverySubModelUpToTheBody)
{
	const gun_case &c = GetParam();
	// Gun 1 at (1, 2, 3) turns to (3, 2, -1), which added to the position (10, 20, 30) gives (13,
	// 22, 29).
	if (c.object_turned)
		obj.orient = {{0, 0, -ONE}, {0, ONE, 0}, {ONE, 0, 0}};  // facing +x
	if (c.sub_model_1_turned)
		obj.rtype.pobj_info.anim_angles[1].h = QUARTER;
	if (c.sub_model_2_turned)
		obj.rtype.pobj_info.anim_angles[2].h = QUARTER;
	vms_vector p;
	calc_gun_point(&p, &obj, c.gun);
	// Exact comparison works because quarter turns multiply by 0, 1 or -1 only, so no rounding
	// enters.
	EXPECT_EQ(p, c.expected);
}

// With everything turned, the gun is at (2, 1, -1) from the body once the offset of sub-model 1 is
// added. The object's own turn makes that (-1, 1, -2), and the position makes it (9, 21, 28).
INSTANTIATE_TEST_SUITE_P(
	Guns, GunPoint,
	::testing::Values(
		// On the body: the object's orientation and position alone.
		gun_case{"on_the_body", 1, false, false, false, v(11, 22, 33)},
		gun_case{"on_the_body_of_a_turned_object", 1, true, false, false, v(13, 22, 29)},
		// (0, 0, 1) + (0, 0, 2) + (0, 1, 0).
		gun_case{"on_a_sub_model_of_a_sub_model", 0, false, false, false, v(10, 21, 33)},
		// Turned on sub-model 2 to (1, 0, 0), then moved.
		gun_case{"its_sub_model_turned", 0, false, false, true, v(11, 21, 32)},
		// (1, 0, 2) after sub-model 2, turned again on sub-model 1 to (2, 0, -1).
		gun_case{"both_sub_models_turned", 0, false, true, true, v(12, 21, 29)},
		gun_case{"both_turned_in_a_turned_object", 0, true, true, true, v(9, 21, 28)},
		gun_case{"past_the_guns_is_gun_0", 2, false, false, false, v(10, 21, 33)},
		gun_case{"negative_is_gun_0", -1, false, false, false, v(10, 21, 33)}),
	[](const auto &info) { return std::string(info.param.name); });

// Angles of sub-model m in state s, distinct for every pair.
vms_angles state_angles(int s, int m)
{
	// State 3 of sub-model 2 gives p = 0x302, b = -3 and h = 2, so a mixed-up state or sub-model
	// shows in the values.
	return {static_cast<fixang>(0x100 * s + m), static_cast<fixang>(-s), static_cast<fixang>(m)};
}

void fill_states(vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS])
{
	// Slots past the model's n_models are filled too, so a joint wrongly made for one would carry
	// recognisable angles.
	for (int s = 0; s < N_ANIM_STATES; ++s)
		for (int m = 0; m < MAX_SUBMODELS; ++m)
			angs[s][m] = state_angles(s, m);
}

TEST_F(Robots, JointListsOfTwoGunsAndTheBody)
{
	// Gun 0 sits on sub-model 2 under sub-model 1; gun 1 on sub-model 1, which it takes over.
	robot_info &r = Robot_info[0];
	r.gun_submodels[1] = 1;
	vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS];
	fill_states(angs);
	// A start above zero shows that new lists go after the joints already in use.
	N_robot_joints = 3;
	robot_set_angles(&r, &Polygon_models[0], angs);
	// Sub-models 1, 2 and 3 get one joint per state; the body itself gets none.
	ASSERT_EQ(N_robot_joints, 3 + 3 * N_ANIM_STATES);
	// Rows 0 and 1 belong to the guns. Row 2, just after the last gun, is the body's and holds
	// what no gun took.
	const int sub_model_of_row[3] = {2, 1, 3};
	for (int row = 0; row < 3; ++row)
		for (int s = 0; s < N_ANIM_STATES; ++s) {
			SCOPED_TRACE(testing::Message() << "row " << row << " state " << s);
			jointpos *jl;
			// An assertion, because jl is dereferenced below and must point at a real list.
			ASSERT_EQ(robot_get_anim_state(&jl, 0, row, s), 1);
			EXPECT_EQ(jl, &Robot_joints[3 + N_ANIM_STATES * row + s]);
			EXPECT_EQ(jl->jointnum, sub_model_of_row[row]);
			const vms_angles want = state_angles(s, sub_model_of_row[row]);
			EXPECT_EQ(jl->angles.p, want.p);
			EXPECT_EQ(jl->angles.b, want.b);
			EXPECT_EQ(jl->angles.h, want.h);
		}
}

TEST_F(Robots, AModelOfOneSubModelGivesEmptyLists)
{
	// Only the body is left, and it has no joint of its own.
	Polygon_models[0].n_models = 1;
	vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS];
	fill_states(angs);
	N_robot_joints = 5;
	robot_set_angles(&Robot_info[0], &Polygon_models[0], angs);
	EXPECT_EQ(N_robot_joints, 5);
	for (int row = 0; row <= 2; ++row)
		for (int s = 0; s < N_ANIM_STATES; ++s) {
			jointpos *jl;
			EXPECT_EQ(robot_get_anim_state(&jl, 0, row, s), 0);
			// An empty list still records where it would have started.
			EXPECT_EQ(Robot_info[0].anim_states[row][s].offset, 5);
		}
}

TEST_F(Robots, AFullJointTableStopsTheLists)
{
	vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS];
	fill_states(angs);
	// Two slots are free but the first state alone needs three joints, so the table runs out while
	// the lists are being built.
	N_robot_joints = MAX_ROBOT_JOINTS - 2;
	EXPECT_EQ(fatal_message_of([&] { robot_set_angles(&Robot_info[0], &Polygon_models[0], angs); }),
	          "Error: Too many robot joints.  Max is 1600.");
	// Both free slots are used, and the count stops at the capacity instead of passing it.
	EXPECT_EQ(N_robot_joints, MAX_ROBOT_JOINTS);
}

struct anim_state_case {
	const char *name;
	int n_joints, offset;
	int row, state;
	int expected;
};

void PrintTo(const anim_state_case &c, std::ostream *os)
{
	*os << c.name;
}

class AnimState : public Robots, public ::testing::WithParamInterface<anim_state_case> {};

TEST_P(AnimState, ListsOutsideTheJointsInUseCountNone)
{
	const anim_state_case &c = GetParam();
	// A list is usable only if offset plus count stays within these 10 joints: 6 + 4 just fits, 6
	// + 5 does not.
	N_robot_joints = 10;
	// The stored list is at row 1, state 2 in each case, while the row and state asked for may
	// differ. The casts are needed because braces reject narrowing from int.
	Robot_info[0].anim_states[1][2] = {static_cast<int16_t>(c.n_joints), static_cast<int16_t>(c.offset)};
	jointpos *jl = nullptr;
	EXPECT_EQ(robot_get_anim_state(&jl, 0, c.row, c.state), c.expected);
	if (c.expected) {
		EXPECT_EQ(jl, &Robot_joints[c.offset]);
	}
}

INSTANTIATE_TEST_SUITE_P(Lists, AnimState,
                         ::testing::Values(anim_state_case{"inside", 2, 3, 1, 2, 2},
                                           anim_state_case{"up_to_the_last_joint", 4, 6, 1, 2, 4},
                                           anim_state_case{"past_the_last_joint", 5, 6, 1, 2, 0},
                                           anim_state_case{"negative_offset", 2, -1, 1, 2, 0},
                                           anim_state_case{"negative_count", -2, 3, 1, 2, 0},
                                           anim_state_case{"row_past_the_body", 4, 6, MAX_GUNS + 1, 2, 0},
                                           anim_state_case{"state_past_the_last", 4, 6, 1, N_ANIM_STATES, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Robots, StateTakesTheAnglesOfEveryRow)
{
	vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS];
	fill_states(angs);
	robot_set_angles(&Robot_info[0], &Polygon_models[0], angs);
	set_robot_state(&obj, 3);
	// Sub-models 2 and 1 come from gun 0's row and sub-model 3 from the body's, so a skipped row
	// leaves zeros here.
	for (int m = 1; m < 4; ++m) {
		EXPECT_EQ(obj.rtype.pobj_info.anim_angles[m].p, state_angles(3, m).p) << m;
		EXPECT_EQ(obj.rtype.pobj_info.anim_angles[m].h, state_angles(3, m).h) << m;
	}
	// No list names sub-model 0. Had it been written, p would be 0x300.
	EXPECT_EQ(obj.rtype.pobj_info.anim_angles[0].p, 0);
}

TEST_F(Robots, StateLeavesATypeWithoutGunsAlone)
{
	vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS];
	fill_states(angs);
	robot_set_angles(&Robot_info[0], &Polygon_models[0], angs);
	// Set after the lists are built, so usable joints exist and only the gun count can keep them
	// from being applied.
	Robot_info[0].n_guns = -1;
	set_robot_state(&obj, 3);
	// The OR is zero only when all three angles are zero.
	for (const vms_angles &a : obj.rtype.pobj_info.anim_angles)
		EXPECT_EQ(a.p | a.b | a.h, 0);
}

} // namespace
