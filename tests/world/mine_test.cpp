// The mine section of level files: every version and both forms read back as written, the
// first game's texture numbers, and what the reader does with levels it cannot trust.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/q1_bitmaps.h"
#include "mine_fixture.h"
#include "world/fuelcen.h"
#include "world/gameseg.h"
#include "world/wall.h"

namespace {

using mine_test::mine;

constexpr int F1 = 0x10000;

// Textures that mean the same in both games' numbers only where noted: the rows of version 1
// expect the conversion's examples.
const std::map<int, int> q1_without_archive = {{3, 1}, {29, 13}, {9, 62}, {1, 0}, {37, 21}, {0x4005, 0x4000 | 43}};

// A level using every piece of a segment: children and an exit, a door on a shared side (a
// child with a wall reads its textures), a wall byte of 255 on a shared side, an overlay with
// its rotation, specials, a robot maker, uneven light and texture coordinates.
qtools::grid_level round_trip_level(int version, qtools::mine_form form)
{
	qtools::grid_level g = qtools::parse_grid(R"(
		cells 0..2 0 0
		cells 1 1 0
		texture 0 0 0 all 3
		texture 1 0 0 all 29
		texture 2 0 0 all 9
		texture 1 1 0 all 1 0x4005
		door 1 0 0 +x clip 3 keys red
		exit 2 0 0 +x
		light 2 0 0 0.5
		special 0 0 0 energy
		special 2 0 0 repair
		matcen 1 1 0 robots 1,2
		seed 5
	)");
	g.level.header.version = version;
	g.level.form = form;
	// Segment 1 (cell 1 0 0) leads up to segment 3: a wall byte of 255 there means no wall.
	g.side(1, 1).wall_byte = 255;
	g.side(0, 3).uvls[2] = {0x12345, -0x4321, 0x3335};
	g.side(0, 5).base = 37;
	return g;
}

struct version_case {
	int version;
	qtools::mine_form form;
};

class MineVersions : public mine, public ::testing::WithParamInterface<version_case> {};

TEST_P(MineVersions, ReadBackAsTheWriterListsIt)
{
	const version_case c = GetParam();
	const qtools::grid_level g = round_trip_level(c.version, c.form);
	const qtools::level_data built = g.build();
	const qtools::level_result r = qtools::write_level(built);
	const std::string name = c.form == qtools::mine_form::old ? "level01.skl" : "level01.rl2";
	mount({{name, r.bytes}});
	ASSERT_EQ(read_mine(name), 0);

	// Version 1 converts the textures it reads: the expected listing takes the conversion's
	// examples (no first-game bitmap archive here).
	qtools::level_data expected = built;
	if (c.version <= 1)
		for (qtools::level_segment &s : expected.segments)
			for (int k = 0; k < 6; ++k)
				if (qtools::side_has_textures(expected, s, k)) {
					s.sides[k].base = q1_without_archive.at(s.sides[k].base);
					if (s.sides[k].overlay)
						s.sides[k].overlay = q1_without_archive.at(s.sides[k].overlay);
				}
	EXPECT_EQ(mine_test::engine_mine_listing(), qtools::mine_listing(expected));

	auto field = [&](const std::string &n) -> const qtools::level_field_entry & {
		for (const qtools::level_field_entry &f : r.fields)
			if (f.name == n)
				return f;
		ADD_FAILURE() << "no field " << n;
		return r.fields.front();
	};
	auto has_field = [&](const std::string &n) {
		for (const qtools::level_field_entry &f : r.fields)
			if (f.name == n)
				return true;
		return false;
	};
	// The stored forms the reader undid.
	if (c.version <= 5) {
		EXPECT_EQ(field("segment[0].static_light").value, 0x1000);
		EXPECT_EQ(Segment2s[0].static_light, F1);
	}
	const bool old = c.form == qtools::mine_form::old;
	EXPECT_EQ(field("mine.vertex_count").size, old ? 4 : 2);
	EXPECT_EQ(field("segment[1].wall[1]").value, 255);
	EXPECT_EQ(Segments[1].sides[1].wall_num, -1);
	EXPECT_EQ(Segments[1].sides[2].wall_num, 0);  // the door's side: a child with a wall
	EXPECT_NE(Segments[1].sides[2].tmap_num, 0);
	// The current form writes no overlay word for an overlay of 0.
	EXPECT_EQ(has_field("segment[0].side[0].overlay"), old);
	if (c.version == 5 || c.version <= 1) {
		const bool special_first = field("segment[0].special").offset < field("segment[0].verts[0]").offset;
		EXPECT_EQ(special_first, c.version == 5);
	}
	// The specials made their stations, numbered in segment order.
	const bool specials = c.version == 5 || c.version <= 1 || c.version >= 6;
	ASSERT_EQ(Num_fuelcenters, specials ? 3 : 0);
	ASSERT_EQ(Num_robot_centers, specials ? 1 : 0);
	if (specials) {
		EXPECT_EQ(Station[0].segnum, 0);
		EXPECT_EQ(Station[1].segnum, 2);
		EXPECT_EQ(Station[2].segnum, 3);
		EXPECT_EQ(RobotCenters[0].segnum, 3);
		EXPECT_EQ(RobotCenters[0].fuelcen_num, 2);
	}
}

INSTANTIATE_TEST_SUITE_P(Levels, MineVersions,
                         ::testing::Values(version_case{1, qtools::mine_form::current}, version_case{1, qtools::mine_form::old},
                                           version_case{2, qtools::mine_form::current}, version_case{2, qtools::mine_form::old},
                                           version_case{5, qtools::mine_form::current}, version_case{5, qtools::mine_form::old},
                                           version_case{6, qtools::mine_form::current}, version_case{6, qtools::mine_form::old},
                                           version_case{8, qtools::mine_form::current}, version_case{8, qtools::mine_form::old}));

struct conversion_case {
	int q1;
	bool current_form, archive;
	int expected;
};

class Q1Textures : public ::testing::TestWithParam<conversion_case> {};

TEST_P(Q1Textures, ConvertToTheSecondGamesNumbers)
{
	const conversion_case c = GetParam();
	New_file_format_load = c.current_form;
	q1_pig_present = c.archive;
	EXPECT_EQ(convert_q1_tmap_num(c.q1), c.expected);
}

// The examples, each shift's first and last number, the rotation bits, and an unknown number
// (kept, with a warning).
INSTANTIATE_TEST_SUITE_P(
	Numbers, Q1Textures,
	::testing::Values(conversion_case{0, true, true, 137}, conversion_case{0, true, false, 43}, conversion_case{2, true, true, 137},
	                  conversion_case{5, false, false, 43}, conversion_case{1, true, true, 0}, conversion_case{3, true, false, 1},
	                  conversion_case{6, true, true, 270}, conversion_case{9, true, true, 138}, conversion_case{9, true, false, 62},
	                  conversion_case{29, true, true, 13}, conversion_case{37, false, false, 21},
	                  conversion_case{370, true, true, 195}, conversion_case{370, true, false, 392},
	                  conversion_case{12, true, true, 140}, conversion_case{12, true, false, 12},
	                  conversion_case{0x4005, true, true, 0x4000 | 137}, conversion_case{0x4005, true, false, 0x4000 | 43},
	                  conversion_case{0xc000 | 371, true, false, 0xc000 | 435}, conversion_case{371, true, false, 435},
	                  conversion_case{583, true, false, 647}, conversion_case{371, false, false, 439},
	                  conversion_case{409, false, false, 477}, conversion_case{410, false, false, 483},
	                  conversion_case{416, false, false, 489}, conversion_case{417, false, false, 508},
	                  conversion_case{445, false, false, 536}, conversion_case{446, false, false, 550},
	                  conversion_case{452, false, false, 556}, conversion_case{453, false, false, 564},
	                  conversion_case{461, false, false, 572}, conversion_case{462, false, false, 579},
	                  conversion_case{485, false, false, 602}, conversion_case{486, false, false, 627},
	                  conversion_case{493, false, false, 634}, conversion_case{494, false, false, 641},
	                  conversion_case{583, false, false, 730}, conversion_case{584, true, false, 584}));

TEST(Q1TexturesUnique, FlagsOnlyTheFirstGamesOwn)
{
	for (int n : {0, 2, 88, 132, 362, 370})
		EXPECT_EQ(q1_tmap_num_unique(n), 1) << n;
	for (int n : {1, 3, 8, 131, 369, 371, 583, -1})
		EXPECT_EQ(q1_tmap_num_unique(n), 0) << n;
}

// A first game's level with the first game's bitmap archive beside it takes the archive's
// textures, its rotation kept.
TEST_F(mine, FirstGameArchiveChangesTheTargets)
{
	qtools::grid_level g = qtools::parse_grid("version 1\ncells 0 0 0\ntexture 0 0 0 all 9 0x4005\n");
	put("quelvor.pig", "x");
	ASSERT_EQ(load(g), 0);
	EXPECT_EQ(q1_pig_present, 1);
	EXPECT_EQ(Segments[0].sides[0].tmap_num, 138);
	EXPECT_EQ(Segments[0].sides[0].tmap_num2, 0x4000 | 137);
}

// A wall byte of 254 would index past the 254 walls: no wall, like 255. Textures the game data
// does not hold become 0 with a console line.
TEST_F(mine, WallByte254AndUnknownTexturesMeanNone)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\ntexture 0 0 0 -y 250 0x4000\n");
	g.side(0, 2).wall_byte = 254;
	g.side(0, 4).overlay = 0x4000 | 300;
	ASSERT_EQ(load(g), 0);
	EXPECT_EQ(Segments[0].sides[2].wall_num, -1);
	EXPECT_EQ(Segments[0].sides[2].tmap_num, 0);  // a child and no wall: nothing read
	EXPECT_EQ(Segments[0].sides[3].tmap_num, 0);
	EXPECT_EQ(Segments[0].sides[3].tmap_num2, 0x4000);  // overlay 0 with its rotation
	EXPECT_EQ(Segments[0].sides[4].tmap_num2, 0);
	const std::string log = mine_test::console_tail();
	EXPECT_NE(log.find("test.rl2: segment 0 side 3: texture 250 is beyond the 200 textures"), std::string::npos) << log;
	EXPECT_NE(log.find("segment 0 side 4: overlay texture 300"), std::string::npos) << log;
}

struct refusal_case {
	const char *name;
	const char *description;
	std::vector<std::pair<std::string, int64_t>> overrides;
	const char *message;  // in the console line
};

class MineRefusals : public mine, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(MineRefusals, NameTheFileTheRecordAndTheValue)
{
	const refusal_case &c = GetParam();
	qtools::grid_level g = qtools::parse_grid(c.description);
	qtools::level_options o;
	o.overrides = c.overrides;
	const std::string name = g.level.form == qtools::mine_form::old ? "bad.skl" : "bad.rl2";
	EXPECT_EQ(load(g, name, o), -1);
	EXPECT_EQ(Num_segments, 0);
	EXPECT_EQ(Num_vertices, 0);
	const std::string log = mine_test::console_tail(2);
	EXPECT_NE(log.find(name + ": mine refused: " + c.message), std::string::npos) << log;
}

const char *const two_cells = "cells 0..1 0 0\n";
const std::string many_energy = "cells 0..70 0 0\nspecial 0..70 0 0 energy\n";
const std::string many_makers = "cells 0..20 0 0\nmatcen 0..20 0 0\n";

INSTANTIATE_TEST_SUITE_P(
	BadMines, MineRefusals,
	::testing::Values(refusal_case{"VertexCountAbove", "form old\ncells 0 0 0\n", {{"mine.vertex_count", 36001}},
	                               "vertex count 36001 is not 0 to 36000"},
	                  refusal_case{"VertexCountNegative", two_cells, {{"mine.vertex_count", -1}}, "vertex count -1"},
	                  refusal_case{"SegmentCountAbove", two_cells, {{"mine.segment_count", 9001}}, "segment count 9001 is not 0 to 9000"},
	                  refusal_case{"OldFormSegmentCount", "form old\ncells 0 0 0\n", {{"mine.segment_count", 0x10000}},
	                               "segment count 65536"},
	                  refusal_case{"VertexNumber", two_cells, {{"segment[1].verts[3]", 12}},
	                               "segment 1: vertex number 12 is not one of the 12 vertices"},
	                  refusal_case{"NegativeVertexNumber", two_cells, {{"segment[0].verts[0]", -1}}, "segment 0: vertex number -1"},
	                  refusal_case{"ChildBeyond", two_cells, {{"segment[0].children[2]", 2}},
	                               "segment 0 side 2: child 2 is neither -1, -2 nor one of the 2 segments"},
	                  refusal_case{"ChildBelowTheOutside", two_cells, {{"segment[1].children[0]", -3}}, "segment 1 side 0: child -3"},
	                  refusal_case{"Stations", many_energy.c_str(), {}, "71 stations and 0 robot makers are more than 70 and 20"},
	                  refusal_case{"RobotMakers", many_makers.c_str(), {}, "21 stations and 21 robot makers"}),
	[](const ::testing::TestParamInfo<refusal_case> &i) { return std::string(i.param.name); });

TEST_F(mine, ASpecialOfSevenKeepsItsFatalMessage)
{
	qtools::grid_level g = qtools::parse_grid("cells 0 0 0\nspecial 0 0 0 7\n");
	mount({{"seven.rl2", g.write().bytes}});
	std::string fatal;
	read_mine("seven.rl2", &fatal);
	EXPECT_EQ(fatal, "Error: Invalid station type 7 in fuelcen.c\n");
}

// Versions 2 to 4 carry no special data: their segments have none, whatever the last mine had.
TEST_F(mine, LevelsWithoutSpecialDataLeaveNothingOfTheLastMine)
{
	qtools::grid_level first = qtools::parse_grid("version 1\ncells 0..1 0 0\nspecial 0..1 0 0 energy\n");
	qtools::grid_level second = qtools::parse_grid("version 3\ncells 0..1 0 0\n");
	mount({{"first.rl2", first.write().bytes}, {"second.rl2", second.write().bytes}});
	ASSERT_EQ(read_mine("first.rl2"), 0);
	ASSERT_EQ(Segment2s[1].value, 1);
	Segment2s[1].s2_flags = 3;
	ASSERT_EQ(read_mine("second.rl2"), 0);
	for (int s = 0; s < 2; ++s) {
		EXPECT_EQ(Segment2s[s].special, 0);
		EXPECT_EQ(Segment2s[s].matcen_num, -1);
		EXPECT_EQ(Segment2s[s].value, 0);
		EXPECT_EQ(Segment2s[s].s2_flags, 0);
	}
	EXPECT_EQ(Num_fuelcenters, 0);
}

// Every cut of a small level gives the reader's message or the refusal.
TEST_F(mine, EveryCutOfTheMineEndsWithTheReadersMessage)
{
	std::vector<qtools::hog_file> cuts;
	for (qtools::mine_form form : {qtools::mine_form::current, qtools::mine_form::old}) {
		qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\ndoor 0 0 0 +x\nspecial 1 0 0 energy\nversion 6\n");
		g.level.form = form;
		const qtools::level_result r = g.write();
		const auto [mine_at, mine_size] = r.blocks.at("mine");
		const char *ext = form == qtools::mine_form::old ? "skl" : "rl2";
		for (std::size_t n = mine_at; n < mine_at + mine_size; ++n)
			cuts.push_back({"c" + std::to_string(n) + "." + ext, r.bytes.substr(0, n)});
	}
	mount(cuts);
	for (const qtools::hog_file &c : cuts) {
		SCOPED_TRACE(c.name);
		std::string fatal;
		const int result = read_mine(c.name, &fatal);
		EXPECT_TRUE(result == -1 || fatal == "Error: Error reading byte in PHYSFSX_readByte()" ||
		            fatal == "Error: Error reading short in PHYSFSX_readShort()" ||
		            fatal == "Error: Error reading int in PHYSFSX_readInt()" ||
		            fatal == "Error: Error reading fix in PHYSFSX_readFix()")
			<< result << " " << fatal;
	}
}

} // namespace
