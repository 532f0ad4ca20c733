// The object table on a mine from the grid builder: slots, the free list, signatures, segment
// lists, creation and deletion, the sweep and the clean-up of a full table, attachments, the
// resets, compressing with renumbering, and robots' gun points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/fireball.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "object_fixture.h"
#include "platform/timer.h"
#include "world/collide.h"
#include "world/robot_pose.h"

namespace {

using namespace object_test;

// Creates objects until the table is full; their numbers.
std::vector<int> fill_table(uint8_t type = OBJ_HOSTAGE)
{
	std::vector<int> made;
	// Creation failing is the only stop condition, so a type with a limit of its own, such as
	// debris, would end the loop before the table is full. The default type has to be one that
	// stops only at a full table.
	for (int n; (n = make(type)) != -1;)
		made.push_back(n);
	return made;
}

// Turns the signature counter until it has just handed out 32767.
void run_signatures_to_the_top()
{
	// The counter runs from 0 to 32767, so 32768 calls are enough to meet each value once. The
	// bound also ends the loop if some object holds 32767 and it is never handed out.
	for (int i = 0; i < 32768 && obj_get_signature() != 32767; ++i) {
	}
}

// One row of the edge case table. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores, and no two rows may share one.
struct edge_case {
	const char *name;
	void (*run)(table &t);
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of edge_case. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const edge_case &c, std::ostream *os)
{
	*os << c.name;
}

class EdgeCases : public table, public ::testing::WithParamInterface<edge_case> {
public:
	vms_vector centre_of(int segnum) const { return centre(segnum); }
};

TEST_P(EdgeCases, Hold)
{
	// An ASSERT that fails inside a case returns from that case's lambda only, so the table check
	// below still runs and may report a second failure.
	GetParam().run(*this);
	EXPECT_EQ(table_problems(), "");
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in edge_case.
// Each case starts from a newly set up table that holds only the console ship in slot 0, so the
// first object made lands in slot 1.
const edge_case Edge_cases[] = {
	{"a_full_table_creates_nothing_and_changes_nothing",
	 [](table &) {
		 // The console ship already holds slot 0, so one fewer than MAX_OBJECTS can be made.
		 ASSERT_EQ(fill_table().size(), static_cast<std::size_t>(MAX_OBJECTS - 1));
		 // The copy lives on the heap because a whole object table is large for a stack frame.
		 // Comparing it byte by byte later also catches writes to fields that no single
		 // expectation names.
		 auto before = std::make_unique<object[]>(MAX_OBJECTS);
		 std::memcpy(before.get(), Objects, sizeof Objects);
		 const int n = num_objects, h = Highest_object_index, head = Segments[0].objects;
		 EXPECT_EQ(make(OBJ_ROBOT), -1);
		 EXPECT_EQ(obj_allocate(), -1);
		 EXPECT_EQ(std::memcmp(before.get(), Objects, sizeof Objects), 0);
		 EXPECT_EQ(num_objects, n);
		 EXPECT_EQ(Highest_object_index, h);
		 EXPECT_EQ(Segments[0].objects, head);
	 }},
	{"freeing_the_highest_slot_lowers_the_index_past_free_slots",
	 [](table &) {
		 for (int i = 1; i <= 6; ++i)
			 ASSERT_EQ(make(OBJ_ROBOT), i);
		 // Slots 4 and 5 become holes below the highest slot. When 6 goes, the index must step
		 // down over both, from 6 to 3, and not merely to 5.
		 obj_delete(4);
		 obj_delete(5);
		 EXPECT_EQ(Highest_object_index, 6);  // another slot: unchanged
		 obj_delete(6);
		 EXPECT_EQ(Highest_object_index, 3);
	 }},
	{"the_last_freed_slot_is_handed_out_first",
	 [](table &) {
		 for (int i = 1; i <= 6; ++i)
			 ASSERT_EQ(make(OBJ_ROBOT), i);
		 // The free list works as a stack: 5 goes on, then 3, so 3 comes off first and 5 next.
		 // Only then does the untouched slot 7 follow.
		 obj_delete(5);
		 obj_delete(3);
		 EXPECT_EQ(make(OBJ_ROBOT), 3);
		 EXPECT_EQ(make(OBJ_ROBOT), 5);
		 EXPECT_EQ(make(OBJ_ROBOT), 7);
	 }},
	{"after_32767_the_signature_is_0",
	 [](table &) {
		 // The signature is written straight into the record, so obj_signatures_changed() must
		 // follow before the next one is asked for. Moving the ship to 7 leaves 0 free for the
		 // wrap.
		 Objects[0].signature = 7;  // nobody holds 0
		 obj_signatures_changed();
		 run_signatures_to_the_top();
		 EXPECT_EQ(obj_get_signature(), 0);
	 }},
	{"after_32767_the_signature_skips_one_in_use",
	 [](table &) {
		 ASSERT_EQ(Objects[0].signature, 0);  // the console ship's
		 // From 32767 the counter wraps to 0, finds it held by the ship and goes on to 1.
		 run_signatures_to_the_top();
		 EXPECT_EQ(obj_get_signature(), 1);
	 }},
	{"after_32767_a_freed_signature_comes_round_again_and_a_held_one_does_not",
	 [](table &) {
		 const int kept = make(OBJ_ROBOT), freed = make(OBJ_ROBOT);
		 ASSERT_NE(kept, -1);
		 ASSERT_NE(freed, -1);
		 const int kept_sig = Objects[kept].signature, freed_sig = Objects[freed].signature;
		 // The loop and the last check below rely on the two signatures being neighbours: once the
		 // values under kept_sig are used up, the next free one is kept_sig + 1.
		 ASSERT_EQ(freed_sig, kept_sig + 1);
		 obj_delete(freed);
		 run_signatures_to_the_top();
		 // 0 is the console ship's; then up to the kept one, which is skipped, and the freed one.
		 for (int expect = 1; expect < kept_sig; ++expect)
			 ASSERT_EQ(obj_get_signature(), expect);
		 EXPECT_EQ(obj_get_signature(), freed_sig);
	 }},
	{"a_signature_past_the_counters_range_is_no_fault",
	 [](table &) {
		 const int n = make(OBJ_ROBOT);
		 ASSERT_NE(n, -1);
		 const int next = Objects[n].signature + 1;
		 // 40000 lies above the counter's top of 32767. It must neither upset the search for a
		 // free value nor move the counter, which still hands out the value after the robot's
		 // original one.
		 Objects[n].signature = 40000;  // a stored record's, say
		 obj_signatures_changed();
		 EXPECT_EQ(obj_get_signature(), next);
		 // This puts back the robot's original signature, because the test body runs
		 // table_problems() after the case returns.
		 Objects[n].signature = next - 1;  // the table's checks want signatures in range
	 }},
	{"a_position_just_outside_the_segment_links_where_it_lies",
	 [](table &t) {
		 // One unit past segment 0's +x side, inside segment 1.
		 const vms_vector p = units(21, 10, 10);
		 // Segment 0 is passed as the starting guess although x = 21 is past its wall at 20. The
		 // object must be linked into the list of the segment that really contains the point.
		 const int n = make(OBJ_ROBOT, 0, &p, 0);
		 ASSERT_NE(n, -1);
		 EXPECT_EQ(Objects[n].segnum, 1);
		 EXPECT_EQ(Segments[1].objects, n);
		 (void)t;
	 }},
	{"free_object_slots_takes_debris_then_lone_explosions",
	 [](table &) {
		 // Slots 1 to 1304 hold hostages; then five explosions, ten debris, twenty weapons.
		 for (int i = 1; i <= 1304; ++i)
			 ASSERT_EQ(make(OBJ_HOSTAGE), i);
		 for (int i = 0; i < 5; ++i) {
			 const int n = make(OBJ_FIREBALL);
			 ASSERT_EQ(n, 1305 + i);
			 // An explosion counts as lone here when delete_objnum is -1, so the field is set by
			 // hand to make these five candidates.
			 Objects[n].ctype.expl_info.delete_objnum = -1;
		 }
		 for (int i = 0; i < 10; ++i)
			 ASSERT_EQ(make(OBJ_DEBRIS), 1310 + i);
		 for (int i = 0; i < 20; ++i)
			 ASSERT_EQ(make(OBJ_WEAPON), 1320 + i);
		 ASSERT_EQ(Highest_object_index, 1339);
		 // With the ship 1340 slots are in use, so ten must go. The first ten candidates are slots
		 // 1305 to 1314: the debris pass flags 1310 to 1314, five are still to free, and the
		 // explosion pass looks at the first five candidates, 1305 to 1309. Debris 1315 to 1319
		 // and the weapons stay.
		 free_object_slots(1330);
		 for (int i = 1; i <= 1339; ++i)
			 EXPECT_EQ((Objects[i].flags & OF_SHOULD_BE_DEAD) != 0, i >= 1305 && i <= 1314) << "slot " << i;
	 }},
	{"a_proximity_bomb_stays_unless_everything_is_cleared",
	 [](table &) {
		 const int bomb = make(OBJ_WEAPON, PROXIMITY_ID);
		 // The argument decides the bomb's fate: 0 spares it, and any doubt about which call
		 // removed it is settled by checking the type after each one.
		 clear_transient_objects(0);
		 EXPECT_EQ(Objects[bomb].type, OBJ_WEAPON);
		 clear_transient_objects(1);
		 EXPECT_EQ(Objects[bomb].type, OBJ_NONE);
	 }},
	{"a_swap_turns_0x1234_into_0x3412_and_back",
	 [](table &) {
		 object_rw rec{};
		 // The record's types tell the swap which union members are in use. Physics movement
		 // selects phys_info and a polygon model selects pobj_info, so both must be set before the
		 // call.
		 rec.type = OBJ_ROBOT;
		 rec.movement_type = MT_PHYSICS;
		 rec.render_type = RT_POLYOBJ;
		 rec.mtype.phys_info.turnroll = 0x1234;
		 for (int k = 0; k < MAX_SUBMODELS; ++k)
			 rec.rtype.pobj_info.anim_angles[k] = {0x1234, 0x1234, 0x1234};
		 object_rw_swap(&rec, 1);
		 // EXPECT_EQ takes its arguments by reference. The int{} here and the local copy of the
		 // angles below hand it plain values instead of fields inside the record.
		 EXPECT_EQ(int{rec.mtype.phys_info.turnroll}, 0x3412);
		 for (int k = 0; k < MAX_SUBMODELS; ++k) {
			 const vms_angles a = rec.rtype.pobj_info.anim_angles[k];
			 EXPECT_EQ(a.p, 0x3412);
			 EXPECT_EQ(a.b, 0x3412);
			 EXPECT_EQ(a.h, 0x3412);
		 }
		 // Swapping the two bytes twice gives back the start, 0x1234 to 0x3412 to 0x1234. This
		 // works only if the types that steer the swap are still readable after the first pass.
		 object_rw_swap(&rec, 1);
		 EXPECT_EQ(int{rec.mtype.phys_info.turnroll}, 0x1234);
		 const vms_angles a = rec.rtype.pobj_info.anim_angles[9];
		 EXPECT_EQ(a.h, 0x1234);
	 }},
};

INSTANTIATE_TEST_SUITE_P(Objects, EdgeCases, ::testing::ValuesIn(Edge_cases),
                         [](const auto &info) { return std::string(info.param.name); });

using Table = table;

TEST_F(Table, InitMakesTheConsoleShipInSegmentZero)
{
	EXPECT_EQ(ConsoleObject, &Objects[0]);
	EXPECT_EQ(Viewer, &Objects[0]);
	const object &o = Objects[0];
	EXPECT_EQ(o.type, OBJ_PLAYER);
	EXPECT_EQ(o.control_type, CT_SLEW);
	EXPECT_EQ(o.movement_type, MT_PHYSICS);
	EXPECT_EQ(o.render_type, RT_POLYOBJ);
	EXPECT_EQ(o.rtype.pobj_info.model_num, Player_ship->model_num);
	EXPECT_EQ(o.size, Polygon_models[Player_ship->model_num].rad);
	// Without this the size comparison above would also pass if the model had not been loaded and
	// both radii were 0.
	EXPECT_NE(o.size, 0);
	EXPECT_EQ(o.mtype.phys_info.mass, Player_ship->mass);
	EXPECT_EQ(o.mtype.phys_info.flags, PF_TURNROLL | PF_LEVELLING | PF_WIGGLE | PF_USES_THRUST);
	EXPECT_EQ(o.rtype.pobj_info.tmap_override, -1);
	EXPECT_EQ(o.lifeleft, IMMORTAL_TIME);
	// Head 0 and next -1 together say that the ship is the only object in segment 0's list.
	EXPECT_EQ(Segments[0].objects, 0);
	EXPECT_EQ(o.next, -1);
	// The count and the highest index differ by one here, as slots are numbered from 0. They drift
	// further apart once there are holes in the table.
	EXPECT_EQ(num_objects, 1);
	EXPECT_EQ(Highest_object_index, 0);
	EXPECT_EQ(table_problems(), "");
	// The collision table is set up with the objects.
	EXPECT_EQ(CollisionResult[OBJ_WEAPON][OBJ_ROBOTLIKE], 1);
	EXPECT_EQ(CollisionResult[OBJ_MARKER][OBJ_PLAYER], 1);
	EXPECT_EQ(CollisionResult[OBJ_MARKER][OBJ_ROBOT], 0);
	for (int a = 0; a < MAX_OBJECT_TYPES; ++a)
		EXPECT_EQ(CollisionResult[OBJ_INERT][a], 0);
}

TEST_F(Table, CreationFillsTheRecordByKind)
{
	GameTime64 = 77 * F1;
	// The time and the weapon's persistent flag are set before anything is made, because creation
	// copies them into the new record: the time as creation_time, the flag as PF_PERSISTENT.
	Weapon_info[3].persistent = 1;
	const int w = make(OBJ_WEAPON, 3);
	const int p = make(OBJ_POWERUP, 2);
	const int e = make(OBJ_FIREBALL, 2);
	const int r = make(OBJ_ROBOT, 1);
	// Slot 0 belongs to the ship and -1 means refusal, so a number above 0 is needed before the
	// records are read.
	ASSERT_TRUE(w > 0 && p > 0 && e > 0 && r > 0);
	const laser_info &li = Objects[w].ctype.laser_info;
	EXPECT_EQ(li.creation_time, 77 * F1);
	EXPECT_EQ(li.last_hitobj, -1);
	EXPECT_EQ(li.multiplier, F1);
	EXPECT_TRUE(Objects[w].mtype.phys_info.flags & PF_PERSISTENT);
	EXPECT_EQ(Objects[p].ctype.powerup_info.count, 1);
	EXPECT_EQ(Objects[p].ctype.powerup_info.creation_time, 77 * F1);
	EXPECT_EQ(Objects[e].ctype.expl_info.attach_parent, -1);
	EXPECT_EQ(Objects[e].ctype.expl_info.next_attach, -1);
	EXPECT_EQ(Objects[r].rtype.pobj_info.tmap_override, -1);
	for (int n : {w, p, e, r}) {
		const object &o = Objects[n];
		EXPECT_EQ(o.shields, 20 * F1);
		EXPECT_EQ(o.lifeleft, IMMORTAL_TIME);
		EXPECT_EQ(o.contains_type, -1);
		EXPECT_EQ(o.attached_obj, -1);
		EXPECT_EQ(o.orient.fvec.z, F1);
		EXPECT_EQ(o.last_pos.x, o.pos.x);
	}
}

// One creation attempt: how many debris pieces exist beforehand, whether debris may pass the
// limit, and in made whether the attempt must succeed.
struct refusal_case {
	const char *name;
	int segnum;
	vms_vector pos;
	uint8_t type;
	int debris_before;
	bool persistent_debris;
	bool made;
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
	*os << c.name;
}

class Creation : public table, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(Creation, IsRefusedOnlyWhereItCannotBe)
{
	const refusal_case &c = GetParam();
	// With a limit of 3, two pieces beforehand leave room for a third, and three leave none. The
	// persistent setting must come before the loop, since the case with five pieces already passes
	// the limit while it is being prepared.
	Max_debris_objects = 3;
	PlayerCfg.PersistentDebris = c.persistent_debris;
	for (int i = 0; i < c.debris_before; ++i)
		ASSERT_NE(make(OBJ_DEBRIS), -1);
	const int before = num_objects;
	// obj_create is called directly so that the segment number and position reach it exactly as
	// the case gives them, including -1 and 8. The test mine has segments 0 to 7, each 20 units
	// wide along x.
	const int n = obj_create(c.type, 0, c.segnum, c.pos, nullptr, F1, CT_NONE, MT_NONE, RT_NONE);
	EXPECT_EQ(n != -1, c.made);
	EXPECT_EQ(num_objects, before + (c.made ? 1 : 0));
	EXPECT_EQ(table_problems(), "");
}

INSTANTIATE_TEST_SUITE_P(
	Objects, Creation,
	::testing::Values(refusal_case{"in_its_segment", 3, units(70, 10, 10), OBJ_CLUTTER, 0, false, true},
	                  refusal_case{"negative_segment", -1, units(10, 10, 10), OBJ_CLUTTER, 0, false, false},
	                  refusal_case{"segment_past_the_mine", 8, units(10, 10, 10), OBJ_CLUTTER, 0, false, false},
	                  refusal_case{"position_in_no_segment", 0, units(10, 30, 10), OBJ_CLUTTER, 0, false, false},
	                  refusal_case{"debris_below_the_limit", 0, units(10, 10, 10), OBJ_DEBRIS, 2, false, true},
	                  refusal_case{"debris_at_the_limit", 0, units(10, 10, 10), OBJ_DEBRIS, 3, false, false},
	                  refusal_case{"persistent_debris_past_the_limit", 0, units(10, 10, 10), OBJ_DEBRIS, 5, true, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Table, TheSweepSparesShipsAndDetachesWhatItDeletes)
{
	// The robot carries two explosions and is also the viewer, so deleting it must both detach its
	// list and move the view elsewhere. Neither the explosions nor the camera are flagged.
	const int robot = make(OBJ_ROBOT);
	const int fb1 = make(OBJ_FIREBALL), fb2 = make(OBJ_FIREBALL);
	obj_attach(&Objects[robot], &Objects[fb1]);
	obj_attach(&Objects[robot], &Objects[fb2]);
	const int other_ship = make(OBJ_PLAYER, 1);
	const int camera = make(OBJ_CAMERA);
	Viewer = &Objects[robot];
	for (int n : {0, robot, other_ship})
		Objects[n].flags |= OF_SHOULD_BE_DEAD;
	ASSERT_EQ(table_problems(), "");
	// Cleared first so that the 1 expected after the sweep can only come from the sweep itself.
	Player_is_dead = 0;

	obj_delete_all_that_should_be_dead();
	EXPECT_EQ(Player_is_dead, 1);  // the local ship's death began
	EXPECT_EQ(Objects[0].type, OBJ_PLAYER);
	EXPECT_EQ(Objects[other_ship].type, OBJ_PLAYER);
	EXPECT_EQ(Objects[robot].type, OBJ_NONE);
	EXPECT_EQ(Objects[robot].signature, -1);
	// The death camera watches the ship, or where none could be made, the ship's own view.
	EXPECT_TRUE(Viewer == ConsoleObject || (Viewer == Dead_player_camera && Viewer->type == OBJ_CAMERA));
	for (int fb : {fb1, fb2}) {
		EXPECT_EQ(Objects[fb].type, OBJ_FIREBALL);
		EXPECT_FALSE(Objects[fb].flags & OF_ATTACHED);
		EXPECT_EQ(Objects[fb].ctype.expl_info.next_attach, -1);
	}
	EXPECT_EQ(Objects[camera].type, OBJ_CAMERA);
	EXPECT_EQ(table_problems(), "");

	// Detaching one from the middle of a list keeps the rest linked.
	const int fb3 = make(OBJ_FIREBALL);
	// Each attachment goes to the head of the list, giving fb3, fb2, fb1. Deleting fb2 must join
	// its neighbours in both directions: next_attach of fb3 and prev_attach of fb1.
	obj_attach(&Objects[camera], &Objects[fb1]);
	obj_attach(&Objects[camera], &Objects[fb2]);
	obj_attach(&Objects[camera], &Objects[fb3]);
	obj_delete(fb2);
	EXPECT_EQ(Objects[camera].attached_obj, fb3);
	EXPECT_EQ(Objects[fb3].ctype.expl_info.next_attach, fb1);
	EXPECT_EQ(Objects[fb1].ctype.expl_info.prev_attach, fb3);
	EXPECT_EQ(table_problems(), "");
	// These are globals that outlive the test, so the death begun by the sweep is undone here. A
	// leftover camera pointer would refer to a slot that the next test uses for something else.
	Player_is_dead = 0;
	Dead_player_camera = nullptr;
}

TEST_F(Table, ClearingTransientObjectsKeepsMinesAndLiveObjects)
{
	// This flag is what makes weapon 20 a placed mine. Such a mine stays under both arguments,
	// unlike the smart mine, unless it is already exploding.
	Weapon_info[20].weapon_flags = WIF_PLACABLE;
	const int placed = make(OBJ_WEAPON, 20);
	const int placed_exploding = make(OBJ_WEAPON, 20);
	Objects[placed_exploding].flags |= OF_EXPLODING;
	const int smart_mine = make(OBJ_WEAPON, SUPERPROX_ID);
	const int shot = make(OBJ_WEAPON, 3);
	const int fireball = make(OBJ_FIREBALL), debris = make(OBJ_DEBRIS);
	const int robot = make(OBJ_ROBOT), dying_robot = make(OBJ_ROBOT);
	Objects[dying_robot].flags |= OF_EXPLODING;
	clear_transient_objects(0);
	for (int n : {placed, smart_mine, robot, 0})
		EXPECT_NE(Objects[n].type, OBJ_NONE) << n;
	for (int n : {placed_exploding, shot, fireball, debris, dying_robot})
		EXPECT_EQ(Objects[n].type, OBJ_NONE) << n;
	clear_transient_objects(1);
	EXPECT_EQ(Objects[smart_mine].type, OBJ_NONE);
	EXPECT_EQ(Objects[placed].type, OBJ_WEAPON);
	EXPECT_EQ(table_problems(), "");
}

// Shows how the cleanup counts: flagged slots are treated as already free, and each pass looks at
// no more candidates than were still to free when it began.
TEST_F(Table, FreeObjectSlotsCountsFlaggedSlotsAndBoundsEachPass)
{
	// 1340 in use; the last twenty weapons, every second one a flare.
	for (int i = 1; i < 1320; ++i)
		ASSERT_NE(make(OBJ_HOSTAGE), -1);
	for (int i = 0; i < 20; ++i)
		ASSERT_EQ(make(OBJ_WEAPON, i % 2 ? FLARE_ID : 3), 1320 + i);
	// Ten flagged already: enough will be free after the sweep.
	for (int i = 1300; i < 1310; ++i)
		Objects[i].flags |= OF_SHOULD_BE_DEAD;
	// 1340 in use less the ten flagged is exactly 1330, so no weapon needs to be touched.
	free_object_slots(1330);
	for (int i = 1320; i < 1340; ++i)
		EXPECT_FALSE(Objects[i].flags & OF_SHOULD_BE_DEAD) << i;
	// Ten to free: the flares among the first ten candidates, then the other weapons among the
	// first five that are still to free.
	for (int i = 1300; i < 1310; ++i)
		Objects[i].flags = 0;
	free_object_slots(1330);
	for (int i = 1320; i < 1340; ++i) {
		// Slot 1320 is even, so odd slots hold the flares. The first pass flags the flares 1321 to
		// 1329, five of them. Five are then left to free, and the next pass sees 1320 to 1324, of
		// which 1320, 1322 and 1324 are other weapons. That makes eight flagged, not ten.
		const bool flagged = i % 2 ? i < 1330 : i < 1325;
		EXPECT_EQ((Objects[i].flags & OF_SHOULD_BE_DEAD) != 0, flagged) << i;
	}
}

TEST_F(Table, ResetsRebuildTheFreeList)
{
	for (int i = 1; i <= 9; ++i)
		ASSERT_EQ(make(i % 2 ? OBJ_DEBRIS : OBJ_ROBOT), i);
	// A table read whole: the lowest free slot is handed out first.
	obj_unlink(3);
	// Unlinking and clearing the type by hand goes round the normal deletion, so the free list and
	// num_objects know nothing of it. special_reset_objects() has to work both out from the types:
	// ten in use less two is eight.
	Objects[3].type = OBJ_NONE;
	obj_unlink(6);
	Objects[6].type = OBJ_NONE;
	special_reset_objects();
	EXPECT_EQ(Highest_object_index, 9);
	EXPECT_EQ(num_objects, 8);
	// The odd slots held five debris pieces. Slot 3 was emptied without going through deletion,
	// which leaves four, and the table check compares this count with the slots.
	Debris_object_count = 4;
	EXPECT_EQ(table_problems(), "");
	EXPECT_EQ(make(OBJ_ROBOT), 3);
	EXPECT_EQ(make(OBJ_ROBOT), 6);
	EXPECT_EQ(make(OBJ_ROBOT), 10);

	// A level filled slots 0 to 2.
	for (int i = 3; i <= 10; ++i)
		obj_unlink(i);
	reset_objects(3);
	EXPECT_EQ(Highest_object_index, 2);
	EXPECT_EQ(Debris_object_count, 0);
	EXPECT_EQ(Objects[5].type, OBJ_NONE);
	// A slot emptied by the reset has signature 0, while one emptied by deletion has -1.
	EXPECT_EQ(Objects[5].signature, 0);
	// The reset put the count at 0, but slot 1 still holds debris, so the count is set to match
	// before the table is checked.
	Debris_object_count = 1;
	EXPECT_EQ(table_problems(), "");
	EXPECT_EQ(make(OBJ_ROBOT), 3);
}

TEST_F(Table, SegmentsAreFoundAgainAndListsRebuilt)
{
	const int moved = make(OBJ_ROBOT, 0, nullptr, 2);
	const int lost = make(OBJ_ROBOT, 0, nullptr, 5);
	Objects[moved].pos = centre(6);
	Objects[lost].pos = units(100, -50, 10);
	// No segment contains this point. The call reports 0 and leaves the old segment in place,
	// which is what fix_object_segs() later falls back on.
	EXPECT_EQ(update_object_seg(&Objects[lost]), 0);
	EXPECT_EQ(Objects[lost].segnum, 5);
	// The console is wiped so that the text in its last line, where the newest message stands,
	// must come from the call below.
	std::memset(con_buffer, 0, sizeof con_buffer);
	fix_object_segs();
	EXPECT_EQ(Objects[moved].segnum, 6);
	EXPECT_EQ(Objects[lost].segnum, 5);
	EXPECT_EQ(Objects[lost].pos, centre(5));
	EXPECT_EQ(std::string(con_buffer[CON_LINES_MAX - 1].line),
	          "Object " + std::to_string(lost) + " (type 2) lies outside the mine: moved to the centre of segment 5");
	EXPECT_EQ(table_problems(), "");

	// Every list rebuilt from the objects' own segments; one past the mine goes to segment 0.
	for (int s = 0; s <= Highest_segment_index; ++s)
		Segments[s].objects = -1;
	// Segments end at 7, so 40 cannot be used as an index into the lists. The relink has to notice
	// this before it links the object.
	Objects[lost].segnum = 40;
	obj_relink_all();
	EXPECT_EQ(Objects[lost].segnum, 0);
	EXPECT_EQ(Segments[6].objects, moved);
	EXPECT_EQ(table_problems(), "");
	EXPECT_EQ(obj_find_first_of_type(OBJ_ROBOT), moved);
	EXPECT_EQ(obj_return_num_of_type(OBJ_ROBOT), 2);
	// Both robots were made with id 0, so a search for id 1 counts none although the type matches.
	EXPECT_EQ(obj_return_num_of_typeid(OBJ_ROBOT, 1), 0);
	EXPECT_EQ(obj_find_first_of_type(OBJ_MARKER), -1);
}

TEST_F(Table, ExplosionsOnObjectsAndMarkers)
{
	const int robot = make(OBJ_ROBOT, 0, nullptr, 3);
	Objects[robot].size = 4 * F1;
	Objects[robot].mtype.phys_info.velocity = units(8, 0, -2);
	// A fixed seed makes the positions, sizes and choice of bangs repeatable. The bounds below
	// hold for any seed, but the count of bangs depends on it.
	d_srand(5);
	for (int i = 0; i < 20; ++i)
		create_small_fireball_on_object(&Objects[robot], 2 * F1, 1);
	int attached = 0;
	for (int a = Objects[robot].attached_obj; a != -1; a = Objects[a].ctype.expl_info.next_attach) {
		const object &e = Objects[a];
		++attached;
		EXPECT_EQ(e.type, OBJ_FIREBALL);
		EXPECT_EQ(e.id, VCLIP_SMALL_EXPLOSION);
		EXPECT_EQ(e.lifeleft, Vclip[VCLIP_SMALL_EXPLOSION].play_time);
		// The offset reaches at most half the robot's size of 4 units. The extra 0x100, 1/256 of a
		// unit, allows for rounding in the fixed-point distance.
		EXPECT_LE(vm_vec_dist(e.pos, Objects[robot].pos), 2 * F1 + 0x100);
		// The requested size is 2 units, and the result may vary from half of it to one and a half
		// times it, so from 1 to 3.
		EXPECT_GE(e.size, F1);
		EXPECT_LE(e.size, 3 * F1);
	}
	EXPECT_EQ(attached, 20);
	// Some of them bang: one-shots of the robot's place at full volume, attached to no sound object.
	int bangs = 0;
	for (const sound_test::recorded_call &c : sound.calls) {
		ASSERT_EQ(c.op, "start_sound");
		EXPECT_EQ(c.args[0], Sounds[SOUND_EXPLODING_WALL]);
		EXPECT_GT(c.args[1], 0);
		EXPECT_LE(c.args[1], F1);
		EXPECT_EQ(c.args[3], 0) << "not looping";
		EXPECT_EQ(c.args[6], -1) << "no owner";
		++bangs;
	}
	EXPECT_GT(bangs, 0);
	EXPECT_LT(bangs, 20);
	EXPECT_EQ(SoundObjects[0].flags, 0);

	create_vclip_on_object(&Objects[robot], F1, 5);
	// Nothing has been deleted in this test, so the table has no holes and the newest object sits
	// in the highest slot.
	const object &v = Objects[Highest_object_index];
	EXPECT_EQ(v.id, 5);
	EXPECT_EQ(v.movement_type, MT_PHYSICS);
	// The clip moves freely at half the robot's velocity: (8, 0, -2) becomes (4, 0, -1).
	EXPECT_EQ(v.mtype.phys_info.velocity, units(4, 0, -1));
	EXPECT_FALSE(v.flags & OF_ATTACHED);

	const vms_matrix facing_x = {{0, 0, -F1}, {0, F1, 0}, {F1, 0, 0}};
	const int marker = drop_marker_object(centre(1), 1, facing_x, 3);
	ASSERT_NE(marker, -1);
	const object &m = Objects[marker];
	EXPECT_EQ(m.type, OBJ_MARKER);
	EXPECT_EQ(m.id, 3);
	EXPECT_EQ(m.rtype.pobj_info.model_num, Marker_model_num);
	EXPECT_EQ(m.size, Polygon_models[Marker_model_num].rad);
	EXPECT_EQ(m.mtype.spin_rate, units(0, 0.5, 0));
	EXPECT_EQ(m.lifeleft, 0x3ffffffe);
	EXPECT_EQ(table_problems(), "");
}

TEST_F(Table, TheMissileViewWakesTheNearRobotsItShowed)
{
	const int missile = make(OBJ_WEAPON, 37);
	// Robots in slots 2 to 6: near (segment 1), far (segment 7), near but already aware.
	const int near4 = 4, far8 = 8;
	for (int i = 2; i <= 8; ++i)
		ASSERT_EQ(make(OBJ_ROBOT, 0, nullptr, i == far8 ? 7 : 1), i);
	Ai_local_info[near4].player_awareness_type = AWARENESS_NONE;
	Ai_local_info[0].player_awareness_type = AWARENESS_NONE;
	window_rendered_data &w = Window_rendered_data[1];
	w.num_objects = 5;
	// Besides the two robots of interest the list holds the ship, a robot on other tick bits and
	// slot 12, which is empty.
	const int16_t shown[5] = {0, 4, 5, 8, 12};
	std::memcpy(w.rendered_objects, shown, sizeof shown);
	// Each tick handles a quarter of the slots: 4, 8 and 12 share the low bits 0 with tick 4,
	// while 5 has 1 and must wait for another tick.
	d_tick_count = 4;  // slots whose low two bits are 0
	Ai_local_info[12] = {};

	// A time stamp that differs from the timer marks the rendered list as not current. The call
	// must then do nothing, not even note the missile as the camera.
	w.time = timer_query() + 1;
	wake_up_rendered_objects(&Objects[missile], 1);
	EXPECT_EQ(Ai_last_missile_camera, -1);
	EXPECT_EQ(Ai_local_info[near4].player_awareness_type, AWARENESS_NONE);

	w.time = timer_query();
	wake_up_rendered_objects(&Objects[missile], 1);
	EXPECT_EQ(Ai_last_missile_camera, missile);
	EXPECT_EQ(Ai_local_info[near4].player_awareness_type, AWARENESS_WEAPON_ROBOT);
	EXPECT_EQ(Ai_local_info[near4].player_awareness_time, 3 * F1);
	EXPECT_EQ(Ai_local_info[near4].previous_visibility, 2);
	EXPECT_TRUE(Objects[near4].ctype.ai_info.ai_flags & AI_FLAG_CAMERA_WAKE);
	EXPECT_EQ(Ai_local_info[5].player_awareness_type, AWARENESS_NONE);  // other tick bits
	EXPECT_EQ(Ai_local_info[far8].player_awareness_type, AWARENESS_NONE);  // 120 units away
	EXPECT_EQ(Ai_local_info[0].player_awareness_type, AWARENESS_NONE);    // not a robot

	// One already aware keeps what it knew.
	Objects[near4].ctype.ai_info.ai_flags = 0;
	Ai_local_info[near4].player_awareness_type = AWARENESS_WEAPON_WALL;
	wake_up_rendered_objects(&Objects[missile], 1);
	EXPECT_EQ(Ai_local_info[near4].player_awareness_type, AWARENESS_WEAPON_WALL);
	EXPECT_EQ(Objects[near4].ctype.ai_info.ai_flags, 0);
}

TEST_F(Table, CompressingRenumbersWhatTheTableHolds)
{
	for (int i = 1; i <= 10; ++i)
		ASSERT_EQ(make(i == 7 || i == 10 ? OBJ_FIREBALL : i == 8 ? OBJ_WEAPON : OBJ_ROBOT, 0, nullptr, i % 8), i);
	// Robot 9 carries explosions 10 and 7 and is the homing target and last hit of weapon 8,
	// which has hit 9 and 10; the view is from explosion 10.
	obj_attach(&Objects[9], &Objects[7]);
	// Attached last, 10 heads the list and leads to 7. After compression the same chain must read
	// 2, then 7, which keeps its number.
	obj_attach(&Objects[9], &Objects[10]);
	laser_info &li = Objects[8].ctype.laser_info;
	li.parent_num = 9;
	li.parent_signature = Objects[9].signature;
	li.last_hitobj = 9;
	li.track_goal = 9;
	// The list is indexed by object number, so renumbering has to move the marks themselves and
	// clear the old places, not just rewrite a stored value.
	li.hitobj_list[9] = li.hitobj_list[10] = 1;
	Objects[3].ctype.ai_info.threat_weapon_num = 8;
	Viewer = &Objects[10];
	Ai_local_info[9].mode = 17;
	// Signatures stay with an object when its slot changes, so they prove below which object ended
	// up where.
	const int32_t sig_robot = Objects[9].signature, sig_weapon = Objects[8].signature, sig_fb = Objects[10].signature;
	for (int n : {2, 4, 5})
		obj_delete(n);

	// The highest object is moved into the lowest hole until none is left. With 2, 4 and 5 free,
	// eleven objects less three fill slots 0 to 7.
	compress_objects();
	ASSERT_EQ(table_problems(), "");
	EXPECT_EQ(num_objects, 8);
	EXPECT_EQ(Highest_object_index, 7);
	// 10 went to 2, 9 to 4, 8 to 5.
	EXPECT_EQ(Objects[2].signature, sig_fb);
	EXPECT_EQ(Objects[4].signature, sig_robot);
	EXPECT_EQ(Objects[5].signature, sig_weapon);
	EXPECT_EQ(Objects[2].segnum, 2);  // its own segment, 10 % 8
	EXPECT_EQ(Objects[4].attached_obj, 2);
	EXPECT_EQ(Objects[2].ctype.expl_info.next_attach, 7);
	EXPECT_EQ(Objects[7].ctype.expl_info.attach_parent, 4);
	const laser_info &moved = Objects[5].ctype.laser_info;
	EXPECT_EQ(moved.parent_num, 4);
	EXPECT_EQ(moved.last_hitobj, 4);
	EXPECT_EQ(moved.track_goal, 4);
	EXPECT_TRUE(moved.hitobj_list[4] && moved.hitobj_list[2]);
	EXPECT_FALSE(moved.hitobj_list[9] || moved.hitobj_list[10]);
	EXPECT_EQ(Objects[3].ctype.ai_info.threat_weapon_num, 5);
	EXPECT_EQ(Viewer, &Objects[2]);
	// The AI's local data is kept in a separate array under the same number, so it has to travel
	// along with the robot.
	EXPECT_EQ(Ai_local_info[4].mode, 17);
	EXPECT_EQ(make(OBJ_ROBOT), 8);
}

// Creations, deletions, sweeps, moves and rebuilt free lists in a seeded mix, the table nearly
// full for long stretches; every invariant after every step.
TEST_F(Table, InvariantsHoldThrough100000SeededOperations)
{
	std::mt19937 rng(20240519);
	// Segments are 20 units wide, so offsets of up to 9 units from the centre stay at least one
	// unit clear of the walls. The segment expected for a position is therefore never in doubt.
	std::uniform_int_distribution<int> percent(0, 99), seg(0, 7), offset(-9 * F1, 9 * F1);
	const uint8_t types[] = {OBJ_ROBOT, OBJ_WEAPON, OBJ_FIREBALL, OBJ_DEBRIS, OBJ_POWERUP, OBJ_HOSTAGE, OBJ_CLUTTER};
	std::uniform_int_distribution<int> type_of(0, static_cast<int>(std::size(types)) - 1);
	auto pick_used = [&]() {
		for (int tries = 0; tries < 50; ++tries) {
			// Drawing from 1 keeps the ship out. The max() keeps the range valid when only the
			// ship is left; slot 1 is then free, the tries run out and the result is -1.
			const int n = std::uniform_int_distribution<int>(1, std::max(1, Highest_object_index))(rng);
			if (Objects[n].type != OBJ_NONE)
				return n;
		}
		return -1;
	};
	int last_freed = -1, refusals = 0, full = 0;
	for (int step = 0; step < 100000; ++step) {
		// Phases that fill the table and phases that drain it.
		const bool filling = (step / 5000) % 2;
		const int op = percent(rng);
		if (op < (filling ? 80 : 30)) {
			const int s = seg(rng);
			vms_vector p = centre(s);
			p.x += offset(rng);
			p.y += offset(rng);
			const uint8_t type = types[type_of(rng)];
			// Both limits are read before the call, since a successful creation changes the counts
			// they depend on.
			const bool table_full = num_objects == MAX_OBJECTS;
			const bool debris_full = type == OBJ_DEBRIS && Debris_object_count >= Max_debris_objects;
			// The neighbouring segment is given as the guess on purpose, so that creation has to
			// find the right one from the position.
			const int n = make(type, static_cast<uint8_t>(percent(rng) % 20), &p, (s + 1) % 8);
			ASSERT_EQ(n == -1, table_full || debris_full) << "step " << step;
			full += table_full;
			// A refusal takes no slot, so last_freed stays valid for the next creation that
			// succeeds.
			if (n == -1) {
				++refusals;
				continue;
			}
			ASSERT_EQ(Objects[n].segnum, s) << "step " << step;
			// Known only straight after a single deletion. A sweep or a rebuilt list changes the
			// order of the free slots, so those branches forget the number.
			if (last_freed != -1) {
				ASSERT_EQ(n, last_freed) << "step " << step;
			}
			last_freed = -1;
			if (type == OBJ_FIREBALL && percent(rng) < 50) {
				const int parent = pick_used();
				// An explosion must not be attached to itself, as its list would then never end.
				if (parent != -1 && parent != n)
					obj_attach(&Objects[parent], &Objects[n]);
			}
		} else if (op < (filling ? 90 : 85)) {
			const int n = pick_used();
			if (n != -1) {
				obj_delete(n);
				last_freed = n;
			}
		} else if (op < 94) {
			for (int k = 0; k < 5; ++k)
				if (const int n = pick_used(); n != -1)
					Objects[n].flags |= OF_SHOULD_BE_DEAD;
			obj_delete_all_that_should_be_dead();
			last_freed = -1;
		} else if (op < 99) {
			const int n = pick_used();
			if (n != -1) {
				// Only the position and the segment lists change here, not the free list, so
				// last_freed is kept.
				Objects[n].pos = centre(seg(rng));
				ASSERT_EQ(update_object_seg(&Objects[n]), 1);
			}
		} else {
			special_reset_objects();
			last_freed = -1;
			int lowest = 0;
			while (lowest < MAX_OBJECTS && Objects[lowest].type != OBJ_NONE)
				++lowest;
			if (lowest < MAX_OBJECTS) {
				// The entry at index num_objects is the next slot to be handed out. After a
				// rebuild that must be the lowest free one.
				ASSERT_EQ(free_obj_list[num_objects], lowest) << "step " << step;
			}
		}
		const std::string problems = table_problems();
		ASSERT_EQ(problems, "") << "step " << step;
	}
	EXPECT_GT(full, 100);  // the table ran full, and its refusals were checked
	// Each attempt on a full table counts in both numbers, so more refusals than full means that
	// the debris limit refused some as well.
	EXPECT_GT(refusals, full);
}

// Robots of a level at turned orientations, in each animation state: each gun point against the
// position worked out from the robot type's shape (gun g at (0, 0, 1) on an arm sub-model beside
// the body, turned by the state's pitch of -0x400 x state).
TEST_F(Table, GunPointsOfALevelsRobots)
{
	struct placed {
		int type;
		int segnum;
		double heading;  // radians about the up axis
	};
	// The types are chosen to vary the shape: 1 + type % 3 gives 1, 2, 2, 3 and 3 guns, and type %
	// 5 gives five different body widths.
	const placed robots[] = {{0, 1, 0}, {4, 2, M_PI / 2}, {7, 3, M_PI / 4}, {11, 4, -2.0}, {38, 6, 3.0}};
	for (const placed &pr : robots) {
		const double c = std::cos(pr.heading), s = std::sin(pr.heading);
		// The rows are right, up and forward. At a heading of a quarter turn the forward row (s,
		// 0, c) becomes (1, 0, 0), so the robot faces along +x.
		const double rows[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
		vms_matrix m;
		vms_vector *mr[3] = {&m.rvec, &m.uvec, &m.fvec};
		// lround picks the nearest fixed-point value. A plain cast would cut towards zero and add
		// a needless error to the comparison below.
		for (int k = 0; k < 3; ++k)
			*mr[k] = {static_cast<fix>(std::lround(rows[k][0] * F1)), static_cast<fix>(std::lround(rows[k][1] * F1)),
			          static_cast<fix>(std::lround(rows[k][2] * F1))};
		const vms_vector at = centre(pr.segnum);
		const int n = obj_create(OBJ_ROBOT, static_cast<uint8_t>(pr.type), pr.segnum, at, &m, F1, CT_AI, MT_PHYSICS,
		                         RT_POLYOBJ);
		ASSERT_NE(n, -1);
		object &obj = Objects[n];
		// obj_create is given no model, so it is set by hand. Both posing the robot and finding
		// its guns work from the model's sub-models.
		obj.rtype.pobj_info.model_num = Robot_info[pr.type].model_num;

		const int guns = 1 + pr.type % 3;
		const double half = (1.5 + (pr.type % 5) * 0.5) / 2;
		ASSERT_EQ(Robot_info[pr.type].n_guns, guns);
		for (int state = 0; state < N_ANIM_STATES; ++state) {
			set_robot_state(&obj, state);
			// A full turn is 65536 angle units, so 0x400 is 5.625 degrees. State 2 gives a pitch
			// of -11.25 degrees.
			const double pitch = -0x400 * state * 2 * M_PI / 65536;
			for (int g = 0; g <= guns; ++g) {
				const int gun = g == guns ? 0 : g;  // past the last gun: gun 0
				// In the body's frame: the arm's offset plus the turned forward row.
				const double local[3] = {(gun % 2 ? 1 : -1) * (half + 0.25), -std::sin(pitch), std::cos(pitch)};
				double world[3];
				const double pos[3] = {at.x / 65536.0, at.y / 65536.0, at.z / 65536.0};
				for (int a = 0; a < 3; ++a)
					world[a] = pos[a] + local[0] * rows[0][a] + local[1] * rows[1][a] + local[2] * rows[2][a];
				vms_vector p;
				calc_gun_point(&p, &obj, g);
				SCOPED_TRACE(testing::Message() << "robot type " << pr.type << " state " << state << " gun " << g);
				// 0.002 units are about 131 fixed-point steps, room for the rounding of table
				// sines and two rotations but far less than any wrong gun or state would cause.
				EXPECT_NEAR(p.x / 65536.0, world[0], 0.002);
				EXPECT_NEAR(p.y / 65536.0, world[1], 0.002);
				EXPECT_NEAR(p.z / 65536.0, world[2], 0.002);
			}
		}
	}
}

} // namespace
