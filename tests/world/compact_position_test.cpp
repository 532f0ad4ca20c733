// Compact positions: the exact cases of the byte orientation and the shifted offsets, round trips
// within the records' resolution, the byte-swap flag on both records, and the checks of received
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "object_fixture.h"
#include "world/compact_position.h"

namespace {

using namespace object_test;

using Positions = table;

// Offsets in the short record are counted from this vertex, the first of the object's segment. The
// reference points into the global Vertices table, so it holds only while the mine stands; the
// test below keeps a copy.
const vms_vector &first_vertex(int segnum)
{
	return Vertices[Segments[segnum].verts[0]];
}

// One value sent through the short record. Each kind loses its low bits: 9 for orientation, 10 for
// position, 12 for velocity. Results round towards minus infinity, not towards zero, so a velocity
// of -1 is stored as -1 and comes back as -4096.
struct exact_case {
	const char *name;
	enum { orientation, position, velocity } what;
	fix value;      // the orientation entry, the offset from the vertex, or the velocity
	int stored;     // the byte or s16 in the record
	fix read_back;  // what extracting gives
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const exact_case &c, std::ostream *os)
{
	*os << c.name;
}

class Exact : public table, public ::testing::WithParamInterface<exact_case> {};

// Packs a robot in segment 2 and unpacks it into another robot made in segment 6. The values read
// back can therefore only come from the record, and the final segnum of 2 shows that the receiver
// changed segments.
TEST_P(Exact, StoredAndReadBackAsTheResolutionSays)
{
	const exact_case &c = GetParam();
	const int n = make(OBJ_ROBOT, 0, nullptr, 2);
	object &obj = Objects[n];
	const vms_vector v0 = first_vertex(2);
	shortpos sp;
	switch (c.what) {
	case exact_case::orientation:
		obj.orient.rvec.x = c.value;
		create_shortpos(&sp, &obj, 0);
		EXPECT_EQ(sp.bytemat[0], c.stored);
		break;
	case exact_case::position:
		// z moves the opposite way and is left out of the checks, because it need not share the
		// stored value: -655 floors to -1 where 655 gives 0.
		obj.pos = {v0.x + c.value, v0.y + c.value, v0.z - c.value};
		create_shortpos(&sp, &obj, 0);
		EXPECT_EQ(int{sp.xo}, c.stored);
		EXPECT_EQ(int{sp.yo}, c.stored);
		break;
	case exact_case::velocity:
		obj.mtype.phys_info.velocity = {c.value, 0, 0};
		create_shortpos(&sp, &obj, 0);
		EXPECT_EQ(int{sp.velx}, c.stored);
		break;
	}
	const int other = make(OBJ_ROBOT, 0, nullptr, 6);
	extract_shortpos(&Objects[other], &sp, 0);
	const object &got = Objects[other];
	switch (c.what) {
	case exact_case::orientation:
		EXPECT_EQ(got.orient.rvec.x, c.read_back);
		break;
	case exact_case::position:
		EXPECT_EQ(got.pos.x, v0.x + c.read_back);
		EXPECT_EQ(got.pos.y, v0.y + c.read_back);
		break;
	case exact_case::velocity:
		EXPECT_EQ(got.mtype.phys_info.velocity.x, c.read_back);
		break;
	}
	EXPECT_EQ(got.segnum, 2);
	EXPECT_EQ(table_problems(), "");
}

// F1 is 65536, and 65536 >> 9 is 128, one more than a signed byte holds, so it is held at 127 and
// returns as 127 << 9 = 0xfe00. A unit of distance (65536 >> 10 = 64) and a velocity of -F1
// (-65536 >> 12 = -16) survive exactly, while 655 and 4095 lie below one step and become 0.
INSTANTIATE_TEST_SUITE_P(
	Shortpos, Exact,
	::testing::Values(exact_case{"orientation_one", exact_case::orientation, F1, 127, 0xfe00},
	                  exact_case{"orientation_minus_one", exact_case::orientation, -F1, -127, -0xfe00},
	                  exact_case{"orientation_half", exact_case::orientation, 0x8000, 64, 0x8000},
	                  exact_case{"orientation_just_below_one", exact_case::orientation, 0xffff, 127, 0xfe00},
	                  exact_case{"a_hundredth_from_the_vertex", exact_case::position, 655, 0, 0},
	                  exact_case{"a_unit_from_the_vertex", exact_case::position, F1, 64, F1},
	                  exact_case{"velocity_minus_one", exact_case::velocity, -F1, -16, -F1},
	                  exact_case{"velocity_below_the_step", exact_case::velocity, 4095, 0, 0},
	                  exact_case{"velocity_just_below_zero", exact_case::velocity, -1, -1, -4096}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(CompactPosition, OrientationEntriesClampAtOne)
{
	EXPECT_EQ(convert_to_byte(F1), 127);
	EXPECT_EQ(convert_to_byte(5 * F1), 127);
	EXPECT_EQ(convert_to_byte(-F1), -127);
	// -0xffff floors to -128 although -F1, further from zero, gives -127. Stored bytes can thus
	// use the full signed range.
	EXPECT_EQ(convert_to_byte(-0xffff), -128);
	EXPECT_EQ(convert_to_byte(-512), -1);
	EXPECT_EQ(convert_to_byte(511), 0);
}

// Objects at random places, turned and moving, through both records and back.
TEST_F(Positions, RoundTripsKeepTheirResolution)
{
	std::mt19937 rng(77);
	// Staying 1 to 19 units into a 20-unit cell keeps each point off the cell walls, so its
	// segment is unambiguous. A speed of 300 units is 4800 steps of 4096, well inside an s16.
	std::uniform_int_distribution<int> seg(0, 7), inside(F1, 19 * F1), speed(-300 * F1, 300 * F1), angle(-32768, 32767);
	for (int trial = 0; trial < 200; ++trial) {
		SCOPED_TRACE(trial);
		const int s = seg(rng);
		vms_vector p = {s * 20 * F1 + inside(rng), inside(rng), inside(rng)};
		const int n = make(OBJ_ROBOT, 0, &p, s);
		ASSERT_NE(n, -1);
		object &obj = Objects[n];
		const vms_angles a = {static_cast<fixang>(angle(rng)), static_cast<fixang>(angle(rng)), static_cast<fixang>(angle(rng))};
		vm_angles_2_matrix(obj.orient, a);
		obj.mtype.phys_info.velocity = {speed(rng), speed(rng), speed(rng)};
		obj.mtype.phys_info.rotvel = {speed(rng), speed(rng), speed(rng)};

		shortpos sp;
		create_shortpos(&sp, &obj, 0);
		// Adding 3 here and 5 further down, modulo 8, picks a segment other than s, so a matching
		// segnum afterwards proves the move.
		const int other = make(OBJ_ROBOT, 0, nullptr, (s + 3) % 8);
		object &back = Objects[other];
		// The short record carries no rotational velocity, so extracting must leave the receiver's
		// own value alone.
		const vms_vector rotvel_before = back.mtype.phys_info.rotvel;
		extract_shortpos(&back, &sp, 0);
		const fix *want = &obj.orient.rvec.x, *got = &back.orient.rvec.x;
		// The nine matrix entries are walked as consecutive fixes from rvec.x. The bounds describe
		// flooring to steps of 512 for entries strictly between -F1 and F1; F1 itself reads back
		// exactly 512 lower and has its own exact case.
		for (int k = 0; k < 9; ++k) {
			EXPECT_LE(got[k], want[k]) << "entry " << k;
			EXPECT_GT(got[k], want[k] - 512) << "entry " << k;
		}
		const fix *wp = &obj.pos.x, *gp = &back.pos.x, *wv = &obj.mtype.phys_info.velocity.x,
		          *gv = &back.mtype.phys_info.velocity.x;
		for (int k = 0; k < 3; ++k) {
			EXPECT_TRUE(gp[k] <= wp[k] && gp[k] > wp[k] - 1024) << "position " << k;
			EXPECT_TRUE(gv[k] <= wv[k] && gv[k] > wv[k] - 4096) << "velocity " << k;
		}
		EXPECT_EQ(back.segnum, s);
		EXPECT_EQ(back.mtype.phys_info.rotvel, rotvel_before);

		quaternionpos qp;
		create_quaternionpos(&qp, &obj, 0);
		const int third = make(OBJ_ROBOT, 0, nullptr, (s + 5) % 8);
		object &q = Objects[third];
		extract_quaternionpos(&q, &qp, 0);
		// Position and both velocities keep full fix precision in the quaternion record, hence
		// equality here and a tolerance only for the orientation.
		EXPECT_EQ(q.pos, obj.pos);
		EXPECT_EQ(q.mtype.phys_info.velocity, obj.mtype.phys_info.velocity);
		EXPECT_EQ(q.mtype.phys_info.rotvel, obj.mtype.phys_info.rotvel);
		EXPECT_EQ(q.segnum, s);
		const fix *wq = &obj.orient.rvec.x, *gq = &q.orient.rvec.x;
		for (int k = 0; k < 9; ++k)
			EXPECT_NEAR(gq[k], wq[k], 512) << "entry " << k;  // no coarser than the short record
		ASSERT_EQ(table_problems(), "");
	}
}

TEST_F(Positions, AQuaternionPositionInNoSegmentLeavesTheObjectWhereItWas)
{
	const int n = make(OBJ_ROBOT, 0, nullptr, 4);
	// A copy supplies the outside position, so the object in the table is still untouched when the
	// record is extracted into it.
	object probe = Objects[n];
	probe.pos = units(90, -40, 10);
	quaternionpos qp;
	create_quaternionpos(&qp, &probe, 0);
	extract_quaternionpos(&Objects[n], &qp, 0);
	// The position is written even though no segment contains it. Only the segment link stays, so
	// segment 4's object list must still lead to n.
	EXPECT_EQ(Objects[n].pos, probe.pos);
	EXPECT_EQ(Objects[n].segnum, 4);
	EXPECT_EQ(Segments[4].objects, n);
	EXPECT_EQ(table_problems(), "");
}

// The 16- and 32-bit fields of a record's bytes, each reversed.
template <std::size_t N> void reverse_fields(uint8_t (&bytes)[N], std::size_t from, int width)
{
	// Runs from `from` to the end of the array, so all fields behind that point must share one
	// width. A remainder shorter than `width` is left as it is.
	for (std::size_t at = from; at + static_cast<std::size_t>(width) <= N; at += static_cast<std::size_t>(width))
		std::reverse(bytes + at, bytes + at + width);
}

TEST_F(Positions, TheSwapFlagWritesAndReadsTheOtherByteOrder)
{
	const vms_vector p = units(47.3, 8.25, 11.5);
	const int n = make(OBJ_ROBOT, 0, &p, 2);
	object &obj = Objects[n];
	vm_angles_2_matrix(obj.orient, {0x1234, -0x2345, 0x3456});
	obj.mtype.phys_info.velocity = units(-12.5, 40, 3.75);
	obj.mtype.phys_info.rotvel = units(0.5, -0.25, 2);

	shortpos plain, swapped;
	create_shortpos(&plain, &obj, 0);
	create_shortpos(&swapped, &obj, 1);
	uint8_t expected[sizeof(shortpos)];
	std::memcpy(expected, &plain, sizeof expected);
	// The nine orientation bytes have no byte order, so reversing starts behind them.
	reverse_fields(expected, 9, 2);
	EXPECT_EQ(std::memcmp(expected, &swapped, sizeof expected), 0);
	const int a = make(OBJ_ROBOT, 0, nullptr, 5), b = make(OBJ_ROBOT, 0, nullptr, 6);
	extract_shortpos(&Objects[a], &plain, 0);
	extract_shortpos(&Objects[b], &swapped, 1);
	// The short record rounds, so the swapped copy is compared with the plain copy, which was
	// rounded the same way, and not with obj.
	EXPECT_EQ(Objects[b].pos, Objects[a].pos);
	EXPECT_EQ(Objects[b].mtype.phys_info.velocity, Objects[a].mtype.phys_info.velocity);
	EXPECT_EQ(std::memcmp(&Objects[b].orient, &Objects[a].orient, sizeof(vms_matrix)), 0);
	EXPECT_EQ(Objects[b].segnum, 2);

	quaternionpos qplain, qswapped;
	create_quaternionpos(&qplain, &obj, 0);
	create_quaternionpos(&qswapped, &obj, 1);
	uint8_t qexpected[sizeof(quaternionpos)];
	std::memcpy(qexpected, &qplain, sizeof qexpected);
	// The four 16-bit entries at the front are reversed by hand, because reverse_fields would
	// carry a width of 2 on to the end of the record. The 32-bit fields begin at byte 8.
	for (std::size_t k = 0; k < 4; ++k)
		std::reverse(qexpected + 2 * k, qexpected + 2 * k + 2);
	reverse_fields(qexpected, 8, 4);
	EXPECT_EQ(std::memcmp(qexpected, &qswapped, sizeof qexpected), 0);
	extract_quaternionpos(&Objects[a], &qplain, 0);
	extract_quaternionpos(&Objects[b], &qswapped, 1);
	EXPECT_EQ(Objects[b].pos, obj.pos);
	EXPECT_EQ(Objects[b].mtype.phys_info.rotvel, obj.mtype.phys_info.rotvel);
	EXPECT_EQ(std::memcmp(&Objects[b].orient, &Objects[a].orient, sizeof(vms_matrix)), 0);
	EXPECT_EQ(table_problems(), "");
}

struct received_case {
	const char *name;
	int objnum;  // -1: a robot made for the case
	int16_t segment;
	int swap;
	void (*prepare)(int robot);
	// The text behind the common prefix. Its start also decides the quaternion result: "segment 8"
	// concerns only the short record, while "object segment 9" does not begin with "segment " and
	// must fail both checks.
	const char *refusal;  // null when accepted
};

void PrintTo(const received_case &c, std::ostream *os)
{
	*os << c.name;
}

class Received : public table, public ::testing::WithParamInterface<received_case> {};

TEST_P(Received, RecordsAreAppliedOnlyToObjectsInTheMine)
{
	const received_case &c = GetParam();
	const int robot = make(OBJ_ROBOT, 0, nullptr, 3);
	if (c.prepare)
		c.prepare(robot);
	const int objnum = c.objnum == -1 ? robot : c.objnum;
	shortpos sp{};
	// Stores the number as a sender of the other byte order would. 0x0100 becomes 0x0001, which
	// would pass as segment 1 if read unswapped, so a refusal naming 256 shows that the check
	// swaps before it compares.
	sp.segment = c.swap ? static_cast<int16_t>(((c.segment & 0xff) << 8) | ((c.segment >> 8) & 0xff)) : c.segment;
	const int short_ok = shortpos_valid(sp, objnum, c.swap, "robot position");
	// Copied before the quaternion check, which could log a refusal of its own to the same console
	// line.
	const std::string short_line = con_buffer[CON_LINES_MAX - 1].line;
	const int quat_ok = quaternionpos_valid(objnum, "robot position");
	if (!c.refusal) {
		EXPECT_EQ(short_ok, 1);
		EXPECT_EQ(quat_ok, 1);
		return;
	}
	EXPECT_EQ(short_ok, 0);
	EXPECT_EQ(short_line, std::string("robot position: position refused: ") + c.refusal);
	// A quaternion position names no segment of its own.
	EXPECT_EQ(quat_ok, std::string(c.refusal).rfind("segment ", 0) == 0 ? 1 : 0);
}

// The mine's segments run from 0 to 7, so 7 and 8 stand on either side of the limit.
INSTANTIATE_TEST_SUITE_P(
	Positions, Received,
	::testing::Values(received_case{"a_robot_in_the_mine", -1, 7, 0, nullptr, nullptr},
	                  received_case{"in_the_other_byte_order", -1, 7, 1, nullptr, nullptr},
	                  received_case{"segment_past_the_mine", -1, 8, 0, nullptr, "segment 8"},
	                  received_case{"swapped_segment_past_the_mine", -1, 0x0100, 1, nullptr, "segment 256"},
	                  received_case{"negative_segment", -1, -1, 0, nullptr, "segment -1"},
	                  received_case{"object_past_the_table", 1350, 1, 0, nullptr, "object 1350"},
	                  received_case{"negative_object", -5, 1, 0, nullptr, "object -5"},
	                  received_case{"a_free_slot", 40, 1, 0, nullptr, "free object 40"},
	                  received_case{"an_object_outside_the_mine", -1, 1, 0,
	                                [](int robot) { Objects[robot].segnum = 9; }, "object segment 9"}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
