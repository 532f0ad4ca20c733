// Physics on builder mines: drag and thrust against their closed forms, one long frame against
// ten short ones, the cases a move must get right as one table (no cast without motion, drag 0,
// free spinning, bouncing twice, the force field's limit, sliding, a closed door, gravity, the
// scrolling camera's push, sticking, levelling, turns), and the steady thrust of a velocity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "data/gamedata.h"
#include "data/robot.h"
#include "flight_fixture.h"
#include "game/camera.h"
#include "game/gameseq.h"
#include "world/mission.h"
#include "world/physics.h"

namespace {

using namespace flight_test;

constexpr const char *ROOM = "size 200\ncells 0 0 0\n";  // one cell of 200 units, far from every wall
constexpr const char *CORRIDOR = "size 20\ncells 0..9 0 0\n";

class Physics : public flight_test::world {
public:
	void SetUp() override
	{
		world::SetUp();
		FrameTime = F1_0 / 10;
		gravity = gravity_on = 0;
		master_cam_objnum = -1;
		camera_wall_state = 0;
		// A ship thrown off a force field is hurt, not killed.
		Players[Player_num].shields = INITIAL_SHIELDS;
	}

	// A physics object with mass 1 and no drag at the point.
	static object &body(uint8_t type, const vms_vector &pos, fix size = units(1))
	{
		object &o = Objects[place(type, 0, pos, size)];
		o.mtype.phys_info.mass = F1_0;
		// The parked ship leaves the segment lists: a body on its spot would bump into it.
		obj_unlink(objnum_of(ConsoleObject));
		return o;
	}
};

double mag(const vms_vector &v)
{
	return dist(of(v), {0, 0, 0});
}

struct drag_case {
	double drag, thrust, frame;  // frame in seconds
};

void PrintTo(const drag_case &c, std::ostream *os)
{
	*os << "drag " << c.drag << " thrust " << c.thrust << " frame " << c.frame;
}

class PhysicsDrag : public Physics, public ::testing::WithParamInterface<drag_case> {};

// With n whole steps of 1/64 s and r the rest in steps: v = (v0 - a(1-d)/d)(1-d)^n + a(1-d)/d,
// then v = (v + a r)(1 - r d); without thrust v0 (1-d)^n (1 - r d).
TEST_P(PhysicsDrag, VelocityFollowsTheStepwiseClosedForm)
{
	const drag_case c = GetParam();
	build(ROOM);
	park_console();
	object &o = body(OBJ_ROBOT, at(100, 100, 100));
	physics_info &pi = o.mtype.phys_info;
	pi.drag = units(c.drag);
	pi.mass = 2 * F1_0;
	pi.velocity = at(6, -3, 2);
	if (c.thrust != 0) {
		pi.flags |= PF_USES_THRUST;
		pi.thrust = at(c.thrust, 0, -c.thrust);
	}
	FrameTime = units(c.frame);
	const double d = to_units(pi.drag), ft = to_units(FrameTime) * 64;
	const double n = std::floor(ft), r = ft - n;
	auto closed = [&](double v0, double thrust) {
		const double a = thrust / 2;
		double v = a == 0 ? v0 * std::pow(1 - d, n) : (v0 - a * (1 - d) / d) * std::pow(1 - d, n) + a * (1 - d) / d;
		return (v + a * r) * (1 - r * d);
	};
	const vms_vector start = o.pos;
	do_physics_sim(&o);
	const double want[3] = {closed(6, to_units(pi.thrust.x)), closed(-3, 0), closed(2, to_units(pi.thrust.z))};
	const double got[3] = {to_units(pi.velocity.x), to_units(pi.velocity.y), to_units(pi.velocity.z)};
	for (int k = 0; k < 3; ++k)
		EXPECT_NEAR(got[k], want[k], 1e-4 * (n + 2)) << k;
	// The move goes with the velocity after drag, over the frame.
	EXPECT_NEAR(o.pos.x - start.x, fixmul(pi.velocity.x, FrameTime), 4);
	EXPECT_NEAR(o.pos.z - start.z, fixmul(pi.velocity.z, FrameTime), 4);
}

INSTANTIATE_TEST_SUITE_P(Steps, PhysicsDrag,
                         ::testing::Values(drag_case{0.033, 0, 0.1}, drag_case{0.2, 0, 1.0 / 64}, drag_case{0.1, 0, 0.01},
                                           drag_case{0.033, 3, 0.1}, drag_case{0.5, 8, 0.25}, drag_case{0.1, 2, 0.005}));

// Drag and thrust go in whole 1/64-second steps and the rest: the velocity does not depend on
// how the time is cut into frames. The position takes each frame's final velocity, so it lies
// between the starting and final velocities' moves.
TEST_F(Physics, OneLongFrameAndTenShortOnesEndAtOneVelocity)
{
	build(ROOM);
	park_console();
	vms_vector pos[2], vel[2];
	const vms_vector start = at(60, 100, 100), v0 = at(20, 5, -8);
	for (int run = 0; run < 2; ++run) {
		object &o = body(OBJ_ROBOT, start);
		physics_info &pi = o.mtype.phys_info;
		pi.mass = 4 * F1_0;
		pi.drag = units(0.033);
		pi.flags |= PF_USES_THRUST;
		pi.velocity = v0;
		pi.thrust = at(0.6, 0, 0.3);
		const int frames = run ? 10 : 1;
		FrameTime = run ? 655 : 6553;
		for (int f = 0; f < frames; ++f)
			do_physics_sim(&o);
		pos[run] = o.pos;
		vel[run] = o.mtype.phys_info.velocity;
		obj_delete(objnum_of(&o));
	}
	vms_vector dv;
	vm_vec_sub(dv, vel[0], vel[1]);
	EXPECT_LT(mag(dv), 0.002 * mag(vel[0])) << to_units(vel[0].x) << " " << to_units(vel[1].x);
	const double t = to_units(6553);
	for (int run = 0; run < 2; ++run) {
		const dvec p = of(pos[run]), s0 = of(start), a = of(v0), b = of(vel[0]);
		EXPECT_GE(p.x - s0.x, std::min(a.x, b.x) * t - 0.01) << run;
		EXPECT_LE(p.x - s0.x, std::max(a.x, b.x) * t + 0.01) << run;
		EXPECT_GE(p.z - s0.z, std::min(a.z, b.z) * t - 0.01) << run;
		EXPECT_LE(p.z - s0.z, std::max(a.z, b.z) * t + 0.01) << run;
	}
}

TEST_F(Physics, SteadyThrustHoldsTheVelocityAgainstDrag)
{
	build(ROOM);
	park_console();
	object &o = body(OBJ_ROBOT, at(40, 100, 100));
	physics_info &pi = o.mtype.phys_info;
	pi.mass = 4 * F1_0;
	pi.drag = units(0.033);
	pi.flags |= PF_USES_THRUST;
	pi.velocity = at(30, 0, 10);
	set_thrust_from_velocity(&o);
	for (int f = 0; f < 10; ++f)
		do_physics_sim(&o);
	EXPECT_NEAR(to_units(pi.velocity.x), 30, 0.1);
	EXPECT_NEAR(to_units(pi.velocity.z), 10, 0.1);
}

// A shot that walls do not stop (a skarned plasma shot): what it meets is left to the physics.
void skarned_plasma(object &o)
{
	o.id = 13;
	o.skarned = 1;
}

struct move_case {
	const char *name;
	const char *level;
	std::function<void()> run;
};

void expect_at(const vms_vector &p, double x, double y, double z)
{
	EXPECT_LT(dist(of(p), {x, y, z}), 1.0 / 256) << to_units(p.x) << " " << to_units(p.y) << " " << to_units(p.z);
}

void PrintTo(const move_case &c, std::ostream *os)
{
	*os << c.name;
}

const move_case move_cases[] = {
	{"NoMotionOnlyRotatesAndDoesNotCast", ROOM,
	 [] {
		 object &o = Physics::body(OBJ_ROBOT, at(100, 100, 100));
		 o.mtype.phys_info.rotvel = {F1_0 / 4, 0, 0};
		 n_phys_segs = 7;  // a move empties it
		 const vms_vector start = o.pos;
		 do_physics_sim(&o);
		 EXPECT_EQ(n_phys_segs, 7);
		 EXPECT_EQ(o.pos.x, start.x);
		 EXPECT_EQ(o.pos.y, start.y);
		 EXPECT_NE(o.orient.fvec.y, 0);  // pitched
	 }},
	{"DragZeroAndFreeSpinningKeepTheirSpeeds", ROOM,
	 [] {
		 object &o = Physics::body(OBJ_ROBOT, at(100, 100, 100));
		 physics_info &pi = o.mtype.phys_info;
		 pi.velocity = at(3, 0, 0);
		 pi.rotvel = {0, F1_0 / 8, 0};
		 do_physics_sim(&o);
		 EXPECT_EQ(pi.velocity.x, units(3));
		 EXPECT_EQ(pi.rotvel.y, F1_0 / 8);
		 pi.drag = units(0.1);
		 pi.flags = PF_FREE_SPINNING;
		 do_physics_sim(&o);
		 EXPECT_EQ(pi.rotvel.y, F1_0 / 8);
		 EXPECT_LT(pi.velocity.x, units(3));
		 pi.flags = 0;
		 do_physics_sim(&o);
		 EXPECT_LT(pi.rotvel.y, F1_0 / 8);
	 }},
	{"AWeaponThatBouncesTwiceSlidesOnItsThirdHit", CORRIDOR,
	 [] {
		 object &o = Physics::body(OBJ_WEAPON, at(190, 10, 10), units(0.5));
		 skarned_plasma(o);
		 physics_info &pi = o.mtype.phys_info;
		 pi.flags = PF_BOUNCE | PF_BOUNCES_TWICE;
		 // Into the end wall, then back along the corridor into the first cell's wall.
		 pi.velocity = at(100, 0, 20);
		 do_physics_sim(&o);
		 EXPECT_LT(pi.velocity.x, 0) << "first bounce";
		 EXPECT_EQ(pi.flags, PF_BOUNCE | PF_BOUNCES_TWICE | PF_BOUNCED_ONCE);
		 for (int f = 0; f < 40 && pi.flags & PF_BOUNCE; ++f)
			 do_physics_sim(&o);
		 EXPECT_EQ(pi.flags, 0) << "after the second bounce";
		 EXPECT_FALSE(o.flags & OF_SHOULD_BE_DEAD);
		 // The next wall: a slide, the velocity into the wall gone.
		 pi.velocity = at(0, 0, 50);
		 do_physics_sim(&o);
		 EXPECT_LE(pi.velocity.z, F1_0);
		 EXPECT_GE(pi.velocity.z, 0);
	 }},
	{"AForceFieldThrowsAShipBackAtMostAtTheLimit", "size 20\ncells 0..3 0 0\ntexture 3 0 0 +x 22\n",
	 [] {
		 object &o = *ConsoleObject;
		 o.pos = at(79 - to_units(o.size), 10, 10);
		 obj_relink(0, 3);
		 physics_info &pi = o.mtype.phys_info;
		 pi.drag = 0;
		 pi.flags = 0;
		 pi.velocity = at(60, 0, 0);
		 do_physics_sim(&o);
		 EXPECT_LT(pi.velocity.x, 0);
		 EXPECT_LE(vm_vec_mag_quick(pi.velocity), MAX_OBJECT_VEL);
		 EXPECT_GT(vm_vec_mag_quick(pi.velocity), 99 * F1_0);
	 }},
	{"AForceFieldTakesNoStickingWeapon", "size 20\ncells 0..3 0 0\ntexture 3 0 0 +x 22\ntexture 0 0 0 -x 1\n",
	 [] {
		 start_log();
		 object &o = Physics::body(OBJ_WEAPON, at(70, 10, 10), units(0.5));
		 skarned_plasma(o);
		 physics_info &pi = o.mtype.phys_info;
		 pi.flags = PF_STICK;
		 pi.velocity = at(100, 0, 0);
		 do_physics_sim(&o);
		 EXPECT_LT(pi.velocity.x, 0) << "thrown back";
		 EXPECT_TRUE(logged("add_stuck_object").empty());
		 o.pos = at(10, 10, 10);
		 obj_relink(objnum_of(&o), 0);
		 pi.velocity = at(-100, 0, 0);
		 do_physics_sim(&o);
		 EXPECT_EQ(pi.velocity.x, 0);
		 EXPECT_EQ(logged("add_stuck_object").size(), 1u);
		 EXPECT_NEAR(to_units(o.pos.x), 0.5, 1.0 / 256);
	 }},
	{"ARobotSlidingIntoACornerLeavesAtTheSpeedItMade", CORRIDOR,
	 [] {
		 // Into the +z wall, then along it into the end wall.
		 object &o = Physics::body(OBJ_ROBOT, at(185, 10, 17), units(2));
		 physics_info &pi = o.mtype.phys_info;
		 pi.velocity = at(150, 0, 30);
		 const vms_vector start = o.pos;
		 do_physics_sim(&o);
		 expect_at(o.pos, 198, 10, 18);
		 vms_vector moved;
		 vm_vec_sub(moved, o.pos, start);
		 EXPECT_EQ(pi.velocity.x, fixmul(moved.x, fixdiv(F1_0, FrameTime)));
		 EXPECT_EQ(pi.velocity.z, fixmul(moved.z, fixdiv(F1_0, FrameTime)));
		 EXPECT_NEAR(to_units(pi.velocity.x), 130, 0.05);
		 EXPECT_NEAR(to_units(pi.velocity.z), 10, 0.05);
	 }},
	{"AShipAtAClosedDoorStopsItsSizeAwayInItsSegment", "size 20\ncells 0..3 0 0\nwall 1 0 0 +x door\n",
	 [] {
		 object &o = *ConsoleObject;
		 o.pos = at(30, 10, 10);
		 obj_relink(0, 1);
		 o.mtype.phys_info.velocity = at(200, 0, 0);
		 do_physics_sim(&o);
		 EXPECT_EQ(o.segnum, 1);
		 EXPECT_NEAR(to_units(o.pos.x), 40 - to_units(o.size), 1.0 / 256);
	 }},
	{"GravityPullsEverythingButCameras", ROOM,
	 [] {
		 gravity_on = 1;
		 gravity = 10;
		 for (uint8_t type : {OBJ_PLAYER, OBJ_ROBOT, OBJ_WEAPON, OBJ_CAMERA}) {
			 object &o = Physics::body(type, at(100, 100, 100));
			 do_physics_sim(&o);
			 EXPECT_EQ(o.mtype.phys_info.velocity.y, type == OBJ_CAMERA ? 0 : -gravity * FrameTime) << int{type};
			 obj_delete(objnum_of(&o));
		 }
	 }},
	{"TheScrollingCameraCarriesTheShipWhileFree", ROOM,
	 [] {
		 object &cam = Physics::body(OBJ_CAMERA, at(100, 100, 50));
		 cam.mtype.phys_info.thrust = at(0, 0, 2);
		 master_cam_objnum = objnum_of(&cam);
		 object &ship = *ConsoleObject;
		 ship.pos = at(100, 100, 100);
		 obj_relink(0, 0);
		 for (uint8_t state : {0, 3}) {
			 camera_wall_state = state;
			 ship.mtype.phys_info.thrust = at(1, 0, 0);
			 ship.mtype.phys_info.velocity = vmd_zero_vector;
			 do_physics_sim(&ship);
			 EXPECT_EQ(ship.mtype.phys_info.thrust.z, state == 0 ? units(2) : 0) << int{state};
			 EXPECT_EQ(ship.mtype.phys_info.thrust.x, units(1));
		 }
	 }},
	{"AWeaponLeavingTheMineDies", "size 20\ncells 0 0 0\ncells 2 0 0\n",
	 [] {
		 // The cell's +x side leads to a cell that does not touch it: a path into the gap ends in
		 // no segment.
		 Segments[0].children[2] = 1;
		 Segments[1].children[0] = 0;
		 object &o = Physics::body(OBJ_WEAPON, at(10, 10, 10), units(0.5));
		 o.mtype.phys_info.velocity = at(150, 0, 0);
		 do_physics_sim(&o);
		 EXPECT_TRUE(o.flags & OF_SHOULD_BE_DEAD);
	 }},
	{"LevellingRollsTheShipTowardsTheFloor", ROOM,
	 [] {
		 object &o = *ConsoleObject;
		 o.pos = at(100, 100, 100);
		 obj_relink(0, 0);
		 vms_matrix m;
		 vm_angles_2_matrix(m, {0, 0x1000, 0});  // banked 1/16 turn
		 o.orient = m;
		 o.mtype.phys_info.flags = PF_LEVELLING;
		 o.mtype.phys_info.velocity = at(0, 0, 1);
		 const fixang before = vm_vec_delta_ang(o.orient.uvec, {0, F1_0, 0}, &o.orient.fvec);
		 do_physics_sim(&o);
		 const fixang after = vm_vec_delta_ang(o.orient.uvec, {0, F1_0, 0}, &o.orient.fvec);
		 EXPECT_NEAR(std::abs(before) - std::abs(after), fixmul(8192, FrameTime), 8);
	 }},
	{"AHitRobotTurnsAwayAndPausesItsAI", ROOM,
	 [] {
		 object &o = Physics::body(OBJ_ROBOT, at(100, 100, 100));
		 o.id = 0;
		 Robot_info[0].thief = 0;
		 Robot_info[0].attack_type = 0;
		 o.ctype.ai_info.skip_ai_count = 0;
		 FrameTime = F1_0 / 32;
		 phys_apply_rot(&o, at(16, 0, 0));
		 // 1 / (8 x 1/32 s) = 4 frames of pause.
		 EXPECT_EQ(o.ctype.ai_info.skip_ai_count, 4);
		 EXPECT_GT(o.mtype.phys_info.rotvel.y, 0) << "turning towards +x";
		 EXPECT_EQ(o.mtype.phys_info.rotvel.z, 0);
		 phys_apply_force(&o, at(3, 0, 0));
		 EXPECT_EQ(o.mtype.phys_info.velocity.x, units(3));
	 }},
};

class PhysicsMove : public Physics, public ::testing::WithParamInterface<move_case> {};

TEST_P(PhysicsMove, Holds)
{
	build(GetParam().level);
	park_console();
	GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsMove, ::testing::ValuesIn(move_cases),
                         [](const ::testing::TestParamInfo<move_case> &i) { return std::string(i.param.name); });

} // namespace
