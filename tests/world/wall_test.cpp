// Wall records and their readers, the doorway rule, the records of the mine's lighting and the
// stations that the specials make.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gameseq.h"
#include "mine_fixture.h"
#include "record_writer.h"
#include "world/fuelcen.h"
#include "world/gameseg.h"
#include "world/wall.h"

namespace {

constexpr fix F1 = 0x10000;
using mine_test::SUPER_TRANSPARENT_TEXTURE;
using mine_test::TRANSPARENT_TEXTURE;

class WallRecords : public mine_test::mine {};

// One row of the rule's table: the wall's type, flags and state, the base and overlay textures of
// its side (an overlay of 0 means none), and the value both doorway functions must give.
struct doorway_case {
	const char *name;
	uint8_t type, flags, state;
	int base, overlay;
	int expected;
};

class Doorway : public mine_test::mine, public ::testing::WithParamInterface<doorway_case> {};

TEST_P(Doorway, WallsGiveTheirValue)
{
	const doorway_case &c = GetParam();
	// The door line gives side 2 of segment 0 a wall number. The record behind it is then
	// overwritten, so the case alone decides type, flags and state, with no link, trigger, clip or
	// key to influence the answer.
	load(qtools::parse_grid("cells 0..1 0 0\ndoor 0 0 0 +x single\n"));
	Num_walls = 1;
	Walls[0] = {0, 2, 0, -1, c.type, c.flags, c.state, -1, -1, KEY_NONE, -1, 0};
	Segments[0].sides[2].tmap_num = static_cast<int16_t>(c.base);
	Segments[0].sides[2].tmap_num2 = static_cast<int16_t>(c.overlay);
	// Both ways of asking must agree while the side has a wall. They differ only in what they
	// accept, since side_doorway_flags is also asked about sides without one in the next test.
	EXPECT_EQ(wall_is_doorway(0, 2), c.expected);
	EXPECT_EQ(side_doorway_flags(0, 2), c.expected);
}

constexpr int T = TRANSPARENT_TEXTURE, S = SUPER_TRANSPARENT_TEXTURE, O = 1;  // O: opaque

// Flags and state come before textures: an opened door stays passable with an opaque texture even
// while its state is closing, and an opening door can be seen through without its flag. Textures
// decide only for what is left, such as an illusion that is on, a whole blastable wall or a closed
// door.
INSTANTIATE_TEST_SUITE_P(
	Rule, Doorway,
	::testing::Values(doorway_case{"Open", WALL_OPEN, 0, 0, O, 0, WID_NO_WALL},
	                  doorway_case{"IllusionOff", WALL_ILLUSION, WALL_ILLUSION_OFF, 0, O, 0, WID_NO_WALL},
	                  doorway_case{"IllusionSeeThrough", WALL_ILLUSION, 0, 0, T, 0, WID_TRANSILLUSORY_WALL},
	                  doorway_case{"Illusion", WALL_ILLUSION, 0, 0, O, 0, WID_ILLUSORY_WALL},
	                  doorway_case{"Blasted", WALL_BLASTABLE, WALL_BLASTED, 0, O, 0, WID_TRANSILLUSORY_WALL},
	                  doorway_case{"BlastableSeeThrough", WALL_BLASTABLE, 0, 0, T, 0, WID_TRANS_WALL},
	                  doorway_case{"Blastable", WALL_BLASTABLE, 0, 0, O, 0, WID_WALL},
	                  doorway_case{"DoorOpened", WALL_DOOR, WALL_DOOR_OPENED, WALL_DOOR_CLOSING, O, 0, WID_TRANSILLUSORY_WALL},
	                  doorway_case{"Cloaked", WALL_CLOAKED, 0, 0, O, 0, WID_CLOAKED_WALL},
	                  doorway_case{"DoorOpening", WALL_DOOR, 0, WALL_DOOR_OPENING, O, 0, WID_TRANS_WALL},
	                  doorway_case{"DoorClosedSeeThrough", WALL_DOOR, 0, WALL_DOOR_CLOSED, T, 0, WID_TRANS_WALL},
	                  doorway_case{"DoorClosed", WALL_DOOR, 0, WALL_DOOR_CLOSED, O, 0, WID_WALL},
	                  // An overlay decides by its own super-transparent flag, whatever the base.
	                  doorway_case{"SuperTransparentOverlay", WALL_CLOSED, 0, 0, O, S, WID_TRANS_WALL},
	                  doorway_case{"RotatedOverlay", WALL_CLOSED, 0, 0, O, 0xc000 | S, WID_TRANS_WALL},
	                  doorway_case{"TransparentOverlay", WALL_CLOSED, 0, 0, T, T, WID_WALL}),
	[](const ::testing::TestParamInfo<doorway_case> &i) { return std::string(i.param.name); });

TEST_F(WallRecords, SidesWithoutWallsGiveTheRuleOfTheirNeighbour)
{
	load(qtools::parse_grid("cells 0..1 0 0\nexit 1 0 0 +x\n"));
	// In this grid side 2 faces +x, so segment 0 meets segment 1 there and segment 1 meets the
	// exit. Side 0 of segment 0 has nothing behind it.
	EXPECT_EQ(side_doorway_flags(0, 0), WID_WALL);      // no neighbour
	EXPECT_EQ(side_doorway_flags(0, 2), WID_NO_WALL);   // a neighbour, no wall
	EXPECT_EQ(side_doorway_flags(1, 2), WID_EXTERNAL);  // the outside
	EXPECT_EQ(check_transparency(0, 0), 0);
	// A see-through base counts only while the overlay is 0. Once an overlay is set, the same base
	// no longer helps, and an overlay that is merely transparent gives 0 as well.
	Segments[0].sides[0].tmap_num = TRANSPARENT_TEXTURE;
	EXPECT_EQ(check_transparency(0, 0), 1);
	Segments[0].sides[0].tmap_num2 = TRANSPARENT_TEXTURE;
	EXPECT_EQ(check_transparency(0, 0), 0);
	Segments[0].sides[0].tmap_num2 = 0x3fff;  // beyond every texture: not see-through
	EXPECT_EQ(check_transparency(0, 0), 0);
}

// Walls as the level writer lays them out, read field by field and as whole records in either
// byte order; the other records of saved games likewise, laid out by the record writer.
TEST_F(WallRecords, RecordsReadInBothByteOrders)
{
	// The values are chosen to expose mistakes: 0x01020304 has four different bytes, so a wrong
	// byte order shows, while the negative hps and trigger show a lost sign.
	qtools::level_record w;
	w.set("segnum", 0x01020304).set("sidenum", 5).set("hps", -0x123456).set("linked_wall", 0x0a0b0c0d);
	w.set("type", 2).set("flags", 0x18).set("state", 3).set("trigger", -7).set("clip_num", 12).set("keys", 4);
	w.set("controlling_trigger", 9).set("cloak_value", 31);
	qtools::grid_level g = qtools::parse_grid("cells 0 0 0\n");
	g.level.game.walls = {w, w};
	const qtools::level_result r = g.write();
	// Two records of 24 bytes each: four 4-byte fields, then eight single bytes.
	const std::string le = r.bytes.substr(r.blocks.at("walls").first, 48);

	// The other byte order: every multi-byte field reversed in place.
	auto reversed = [](std::string bytes, const std::vector<int> &sizes) {
		// Walks the bytes field by field, and the size index returns to 0 after the last field, so
		// one size list serves any number of whole records. For walls, offsets 0, 4, 8 and 12 are
		// reversed in fours, 16 to 23 stay, and 24 starts the list again. The offset must advance
		// before the index does, as it uses the size of the field just done.
		for (std::size_t at = 0, f = 0; at < bytes.size(); at += static_cast<std::size_t>(sizes[f]), f = (f + 1) % sizes.size())
			std::reverse(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + sizes[f]);
		return bytes;
	};
	const std::vector<int> wall_sizes = {4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1};
	put("walls.le", le);
	put("walls.be", reversed(le, wall_sizes));
	// Holds one whole record and the first 16 bytes of the second, so a reader meets the end of
	// the file inside a record.
	put("walls.cut", le.substr(0, 40));

	auto expect_wall = [](const wall &x) {
		EXPECT_EQ(x.segnum, 0x01020304);
		EXPECT_EQ(x.sidenum, 5);
		EXPECT_EQ(x.hps, -0x123456);
		EXPECT_EQ(x.linked_wall, 0x0a0b0c0d);
		EXPECT_EQ(x.type, 2);
		EXPECT_EQ(x.flags, 0x18);
		EXPECT_EQ(x.state, 3);
		EXPECT_EQ(x.trigger, -7);
		EXPECT_EQ(x.clip_num, 12);
		EXPECT_EQ(x.keys, 4);
		EXPECT_EQ(x.controlling_trigger, 9);
		EXPECT_EQ(x.cloak_value, 31);
	};
	wall got[2] = {};
	{
		PHYSFSX_file f(PHYSFSX_openReadBuffered("walls.le"));
		wall_read(&got[0], f.get());
		expect_wall(got[0]);
		// wall_read has moved the file past the first record, so a request for two finds one. The
		// result counts whole records read, and got[0] now holds the second record, which has the
		// same values.
		EXPECT_EQ(wall_read_n_swap(got, 2, 0, f.get()), 1);  // one record was left
		expect_wall(got[0]);
	}
	{
		PHYSFSX_file f(PHYSFSX_openReadBuffered("walls.be"));
		EXPECT_EQ(wall_read_n_swap(got, 2, 1, f.get()), 2);
		expect_wall(got[0]);
		expect_wall(got[1]);
	}
	{
		PHYSFSX_file f(PHYSFSX_openReadBuffered("walls.cut"));
		// A marker that no record in the file contains, so any write to the second slot would
		// show.
		got[1].segnum = 77;
		EXPECT_EQ(wall_read_n_swap(got, 2, 0, f.get()), 1);
		EXPECT_EQ(got[1].segnum, 77);  // the cut record is left as it was
		EXPECT_EQ(fatal_message_of([&] { wall_read(&got[1], f.get()); }), "Error: Error reading int in PHYSFSX_readInt()");
	}

	using qtools::field_kind;
	// Values are flattened in layout order, one index per array element: n_parts is 0, front 1 and
	// 2, back 3 and 4, time 5. The checks below rely on these positions.
	const qtools::record_layout door = {{"n_parts", field_kind::s32}, {"front", field_kind::s16, 2}, {"back", field_kind::s16, 2},
	                                    {"time", field_kind::fix}};
	// Here front_ls takes the indices 2 to 5, back_ls 6 to 9 and time 10, after the two wall
	// numbers at 0 and 1.
	const qtools::record_layout cloak = {{"front", field_kind::s16},      {"back", field_kind::s16},
	                                     {"front_ls", field_kind::fix, 4}, {"back_ls", field_kind::fix, 4},
	                                     {"time", field_kind::fix}};
	const qtools::record_values dv = qtools::sample_values(door, 1), cv = qtools::sample_values(cloak, 2);
	// The size lists name each array element by itself; reversing a two-element array as one
	// 4-byte field would also swap its elements.
	put("door.be", reversed(qtools::write_records(door, {dv}), {4, 2, 2, 2, 2, 4}));
	put("cloak.be", reversed(qtools::write_records(cloak, {cv}), {2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
	active_door ad{};
	cloaking_wall cw{};
	PHYSFSX_file fd(PHYSFSX_openReadBuffered("door.be")), fc(PHYSFSX_openReadBuffered("cloak.be"));
	ASSERT_EQ(active_door_read_n_swap(&ad, 1, 1, fd.get()), 1);
	ASSERT_EQ(cloaking_wall_read_n_swap(&cw, 1, 1, fc.get()), 1);
	EXPECT_EQ(ad.n_parts, dv[0]);
	EXPECT_EQ(ad.front_wallnum[1], dv[2]);
	EXPECT_EQ(ad.back_wallnum[0], dv[3]);
	EXPECT_EQ(ad.time, dv[5]);
	EXPECT_EQ(cw.front_wallnum, cv[0]);
	EXPECT_EQ(cw.back_wallnum, cv[1]);
	EXPECT_EQ(cw.front_ls[3], cv[5]);
	EXPECT_EQ(cw.back_ls[0], cv[6]);
	EXPECT_EQ(cw.time, cv[10]);
}

// The lighting records and segment2 read as the level writer lays them out, and the engine's
// writers write the same bytes.
TEST_F(WallRecords, LightingRecordsReadAndWriteTheWritersLayout)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\nspecial 1 0 0 energy\n");
	g.segment(1).ambient = 3;
	g.segment(1).static_light = 0x1234567;
	qtools::level_record dl, delta;
	// A count of 200 and light values of 128 and more would turn negative if read as signed bytes,
	// while index -2 and segment -3 would turn large if read as unsigned.
	dl.set("segnum", 1).set("sidenum", 4).set("count", 200).set("index", -2);
	delta.set("segnum", -3).set("sidenum", 5).set("dummy", 0xee).set("vert_light", {1, 128, 254, 255});
	g.level.game.dl_indices = {dl};
	g.level.game.delta_lights = {delta};
	const qtools::level_result r = g.write();
	put("level.rl2", r.bytes);
	PHYSFSX_file f(PHYSFSX_openReadBuffered("level.rl2"));
	segment2 s2;
	dl_index di;
	delta_light dt;
	// Each segment2 record takes 8 bytes, so adding 8 skips segment 0 and lands on the energy
	// centre in segment 1.
	PHYSFSX_fseek(f.get(), static_cast<long>(r.blocks.at("segment2").first + 8), 0);
	segment2_read(&s2, f.get());
	PHYSFSX_fseek(f.get(), static_cast<long>(r.blocks.at("dl_indices").first), 0);
	dl_index_read(&di, f.get());
	// No seek is needed: the delta lights follow the single 6-byte index record directly.
	delta_light_read(&dt, f.get());
	EXPECT_EQ(s2.special, SEGMENT_IS_FUELCEN);
	EXPECT_EQ(s2.matcen_num, -1);
	EXPECT_EQ(s2.value, 0);
	EXPECT_EQ(s2.s2_flags, 3);
	EXPECT_EQ(s2.static_light, 0x1234567);
	EXPECT_EQ(di.segnum, 1);
	EXPECT_EQ(di.sidenum, 4);
	EXPECT_EQ(di.count, 200);
	EXPECT_EQ(di.index, -2);
	EXPECT_EQ(dt.segnum, -3);
	EXPECT_EQ(dt.sidenum, 5);
	EXPECT_EQ(dt.dummy, 0xee);
	EXPECT_EQ(dt.vert_light[2], 254);
	EXPECT_EQ(dt.vert_light[3], 255);

	PHYSFS_File *out = PHYSFS_openWrite("records.bin");
	ASSERT_TRUE(out);
	EXPECT_TRUE(segment2_write(&s2, out));
	EXPECT_TRUE(dl_index_write(&di, out));
	EXPECT_TRUE(delta_light_write(&dt, out));
	PHYSFS_close(out);
	// The three writers ran in turn on one file, which must equal the 8 bytes of segment 1's
	// record followed by 6 of the index and 8 of the delta light, 22 in all.
	EXPECT_TRUE(get("records.bin") == r.bytes.substr(r.blocks.at("segment2").first + 8, 8) +
	                                      r.bytes.substr(r.blocks.at("dl_indices").first, 6 + 8));
}

// The specials' stations: energy and repair centres full, robot makers with as many robots as
// the difficulty gives, goals without a station.
TEST_F(WallRecords, SpecialsMakeTheirStations)
{
	// Set before the load because the stations are made during it; the robot maker's capacity of 5
	// checked below belongs to this level. Going back to 0 afterwards does not change the stations
	// already made.
	Difficulty_level = 2;
	ASSERT_EQ(load(qtools::parse_grid("cells 0..4 0 0\nspecial 0 0 0 repair\nspecial 1 0 0 blue_goal\nmatcen 2 0 0\n"
	                                  "special 3 0 0 red_goal\nspecial 4 0 0 reactor\n")),
	          0);
	Difficulty_level = 0;
	ASSERT_EQ(Num_fuelcenters, 3);
	ASSERT_EQ(Num_robot_centers, 1);
	// The goals in cells 1 and 3 take no station, so stations 0, 1 and 2 belong to segments 0, 2
	// and 4.
	const int segs[3] = {0, 2, 4}, types[3] = {SEGMENT_IS_REPAIRCEN, SEGMENT_IS_ROBOTMAKER, SEGMENT_IS_CONTROLCEN};
	const fix capacity[3] = {100 * F1, 5 * F1, 100 * F1};
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		const fuelcen &st = Station[i];
		EXPECT_EQ(st.segnum, segs[i]);
		EXPECT_EQ(st.type, types[i]);
		EXPECT_EQ(st.capacity, capacity[i]);
		EXPECT_EQ(st.max_capacity, capacity[i]);
		EXPECT_EQ(st.timer, -1);
		vms_vector c;
		compute_segment_center(c, &Segments[segs[i]]);
		EXPECT_EQ(st.center.x, c.x);
		// Cells are 20 units wide, so the centre of segment 2 lies at 2 * 20 + 10 = 50 units.
		EXPECT_EQ(st.center.x, segs[i] * 20 * F1 + 10 * F1);
		EXPECT_EQ(Segment2s[segs[i]].value, i);
	}
	// The links must agree in both directions: the robot centre names segment 2 and station 1, and
	// segment 2 names robot centre 0.
	const matcen_info &m = RobotCenters[0];
	EXPECT_EQ(m.segnum, 2);
	EXPECT_EQ(m.fuelcen_num, 1);
	EXPECT_EQ(m.hit_points, 500 * F1);
	EXPECT_EQ(m.interval, 5 * F1);
	EXPECT_EQ(Segment2s[2].matcen_num, 0);
	EXPECT_EQ(Segment2s[1].special, SEGMENT_IS_GOAL_BLUE);
	EXPECT_EQ(Segment2s[3].special, SEGMENT_IS_GOAL_RED);
}

} // namespace
