// The level writer, the grid builder and mklevel: where each version puts its header fields and
// game-data blocks, that every listed field holds its bytes, overrides and padding for bad-input
// fixtures, and the grid's cells, sides, numbering and words. What the engine reads of the files
// is checked by the world's tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "grid_builder.h"
#include "harness.h"
#include "level_writer.h"

namespace {

constexpr int32_t F1 = 0x10000;

int64_t stored(const std::string &bytes, std::size_t at, int size)
{
	uint64_t v = 0;
	for (int b = 0; b < size; ++b)
		v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(b)])) << (8 * b);
	return static_cast<int64_t>(v);
}

// Stored as the field's width gives it: the low bytes of the value.
bool same_bits(int64_t value, int64_t raw, int size)
{
	const uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
	return (static_cast<uint64_t>(value) & mask) == static_cast<uint64_t>(raw);
}

const qtools::level_field_entry &field(const qtools::level_result &r, const std::string &name)
{
	for (const qtools::level_field_entry &f : r.fields)
		if (f.name == name)
			return f;
	throw std::invalid_argument("no field " + name);
}

// Header sizes by level version with the palette "groupa.256" and no flickering lights:
// 16 fixed bytes, 7 reserved from version 8, 4 reserved up to 4, the palette line from 2, the
// reactor's time from 3 and strength from 4, the flicker count from 7, the secret return from 6.
TEST(LevelWriter, HeaderFieldsByVersion)
{
	const int sizes[9] = {0, 20, 31, 35, 39, 35, 75, 79, 86};
	for (int v = 1; v <= 8; ++v) {
		SCOPED_TRACE(v);
		qtools::grid_level g = qtools::parse_grid("cells 0 0 0\n");
		g.level.header.version = v;
		g.level.header.secret_orient[3] = 7;  // up row first: written after the forward row
		const qtools::level_result r = g.write();
		EXPECT_EQ(r.blocks.at("header").second, static_cast<std::size_t>(sizes[v]));
		EXPECT_EQ(stored(r.bytes, 4, 4), v);
		EXPECT_EQ(stored(r.bytes, 8, 4), sizes[v]);
		EXPECT_EQ(stored(r.bytes, 12, 4), static_cast<int64_t>(r.blocks.at("gamedata").first));
		if (v >= 6) {
			EXPECT_EQ(stored(r.bytes, static_cast<std::size_t>(sizes[v] - 12), 4), 7);
		}
		if (v >= 2) {
			EXPECT_EQ(r.bytes.substr(v >= 8 ? 23 : v <= 4 ? 20 : 16, 11), "groupa.256\n");
		}
	}
	qtools::grid_level g = qtools::parse_grid("cells 0 0 0\nversion 0\n");
	EXPECT_THROW(g.write(), std::invalid_argument);
	g.level.header.version = 6;
	g.level.header.flickering_lights.resize(1);
	EXPECT_THROW(g.write(), std::invalid_argument);
}

// A level with every kind of record: each listed field's bytes hold its value.
TEST(LevelWriter, EveryListedFieldHoldsItsValue)
{
	for (int gd : {22, 25, 26, 29, 30, 31})
		for (qtools::mine_form form : {qtools::mine_form::current, qtools::mine_form::old}) {
			SCOPED_TRACE(gd);
			// The records take the layouts of the game-data version in force when they are made.
			qtools::grid_level g = qtools::parse_grid("gamedata " + std::to_string(gd) + R"(
				version 7
				cells 0..2 0 0
				door 0 0 0 +x clip 4 keys gold locked
				trigger 1 0 0 +x open_door oneshot link 0 0 0 +x
				reactor_link 2 0 0 -x
				matcen 2 0 0 robots 3,40
				object 0 0 0 player
				object 1 0 0 robot id 4 behavior 0x81
				object 2 0 0 powerup id 13
				object 2 0 0 hostage
				object 1 0 0 weapon parent_num 3
				object 0 0 0 fireball control_type 2 movement_type 3 render_type 7 spinrate[2] 1.5
				object 1 0 0 light control_type 14 intensity 2
				flicker 0 0 0 -x 0xf0f0f0f0
				pof robot01.pof reactor.pof
				name A name
			)");
			g.level.form = form;
			g.level.game.objects[2].set("count", 5);  // read from version 25
			if (gd >= 29) {
				qtools::level_record dl, delta;
				dl.set("segnum", 1).set("count", 2).set("index", 0);
				delta.set("segnum", 1).set("vert_light", {1, 2, 3, 4});
				g.level.game.dl_indices = {dl};
				g.level.game.delta_lights = {delta, delta};
			}
			const qtools::level_result r = g.write();
			std::size_t numbers = 0;
			for (const qtools::level_field_entry &f : r.fields)
				if (f.size <= 4 && f.name.find("palette") == std::string::npos && f.name.find("level_name") == std::string::npos &&
				    f.name.find("pof_name") == std::string::npos) {
					ASSERT_TRUE(same_bits(f.value, stored(r.bytes, f.offset, f.size), f.size)) << f.name;
					++numbers;
				}
			EXPECT_GT(numbers, 500u);
			// The game-data section's fixed offsets, and the blocks following each other.
			const std::size_t gd_at = r.blocks.at("gamedata").first;
			EXPECT_EQ(field(r, "gamedata.object_offset").offset, gd_at + 35);
			EXPECT_EQ(field(r, "gamedata.object_count").offset, gd_at + 39);
			EXPECT_EQ(field(r, "gamedata.wall_count").offset, gd_at + 51);
			EXPECT_EQ(field(r, "gamedata.trigger_count").offset, gd_at + 75);
			EXPECT_EQ(field(r, "gamedata.matcen_count").offset, gd_at + 111);
			EXPECT_EQ(field(r, "gamedata.level_name").offset, gd_at + (gd >= 29 ? 143 : 119));
			if (gd >= 29) {
				EXPECT_EQ(field(r, "gamedata.dl_index_count").offset, gd_at + 123);
				EXPECT_EQ(field(r, "gamedata.delta_light_count").offset, gd_at + 135);
			}
			EXPECT_EQ(field(r, "gamedata.level_name").size, 7);  // "A name" and its end
			EXPECT_EQ(r.bytes[field(r, "gamedata.level_name").offset + 6], gd >= 31 ? '\n' : '\0');
			EXPECT_EQ(stored(r.bytes, field(r, "gamedata.object_offset").offset, 4), static_cast<int64_t>(r.blocks.at("objects").first));
			const char *order[] = {"objects", "walls", "triggers", "reactor_triggers", "matcens", "dl_indices", "delta_lights"};
			for (int i = 0; i + 1 < (gd >= 29 ? 7 : 5); ++i) {
				const auto &a = r.blocks.at(order[i]), &b = r.blocks.at(order[i + 1]);
				EXPECT_EQ(a.first + a.second, b.first) << order[i];
			}
			// Record sizes of the layouts of this version.
			EXPECT_EQ(r.blocks.at("triggers").second, gd >= 30 ? 52u : 54u);
			EXPECT_EQ(r.blocks.at("matcens").second, gd > 26 ? 20u : 16u);
			EXPECT_EQ(r.blocks.at("reactor_triggers").second, 42u);
			EXPECT_EQ(r.blocks.at("walls").second, 3 * 24u);  // the door's two, the trigger's
			// player 79 + 64 + 72; robot + 20 of AI (24 to 25); powerup + 4 of count from 25, + 9
			// of clip; hostage likewise; weapon 79 + 64 + 8; fireball 79 + 12 + 10 + 9; light 79 + 4.
			const std::size_t count = gd >= 25 ? 4 : 0;
			const std::size_t objects = 215 + (215 + 20 + (gd <= 25 ? 4 : 0)) + (79 + count + 9) + (79 + count + 9) +
			                            (79 + 64 + 8) + (79 + 12 + 10 + 9) + (79 + 4);
			EXPECT_EQ(r.blocks.at("objects").second, objects);
		}
}

TEST(LevelWriter, OverridesPaddingAndValuesThatDoNotFit)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\n");
	const qtools::level_result plain = g.write();
	qtools::level_options o;
	o.overrides = {{"segment[1].children[0]", 77}, {"mine.vertex_count", -1}};
	o.pad_to = plain.bytes.size() + 100;
	const qtools::level_result bad = g.write(o);
	ASSERT_EQ(bad.bytes.size(), plain.bytes.size() + 100);
	const std::size_t child = field(plain, "segment[1].children[0]").offset, count = field(plain, "mine.vertex_count").offset;
	for (std::size_t i = 0; i < bad.bytes.size(); ++i) {
		const char expected = i >= plain.bytes.size() ? '\0'
		                      : i == child            ? 77
		                      : i == child + 1        ? 0
		                      : i == count || i == count + 1 ? '\xff'
		                                              : plain.bytes[i];
		ASSERT_EQ(bad.bytes[i], expected) << i;
	}
	o.overrides = {{"segment[9].children[0]", 1}};
	EXPECT_THROW(g.write(o), std::invalid_argument);
	o.overrides.clear();
	o.pad_to = 10;
	EXPECT_THROW(g.write(o), std::invalid_argument);

	// Values a field cannot hold are refused, not cut.
	qtools::level_data d = g.build();
	d.segments[0].sides[0].base = 0x8000;
	EXPECT_THROW(qtools::write_level(d), std::invalid_argument);
	d = g.build();
	d.segments[0].verts[0] = 40000;
	EXPECT_THROW(qtools::write_level(d), std::invalid_argument);
	d = g.build();
	d.game.walls.push_back({});
	d.game.walls.back().set("no_such_field", 1);
	EXPECT_THROW(qtools::write_level(d), std::invalid_argument);
}

// The fields a reader skips are filled as asked; the mine listing shows what the stored forms
// give back.
TEST(LevelWriter, GapsAndTheMineListing)
{
	qtools::grid_level g = qtools::parse_grid("version 5\ncells 0 0 0\nlight 0 0 0 0.5\n");
	g.side(0, 0).uvls[1] = {0x12345, -0x21, 0x3};
	g.side(0, 1).wall_byte = 254;
	qtools::level_options o;
	o.gap_fill = 0xa5;
	const qtools::level_result r = g.write(o);
	const std::size_t gd = r.blocks.at("gamedata").first;
	EXPECT_EQ(r.bytes.substr(gd + 4, 31), std::string(31, '\xa5'));
	EXPECT_NE(r.mine.find("segment 0 children -1 -1 -1 -1 -1 -1 verts 0 1 2 3 4 5 6 7 special 0 matcen -1 value 0 light 32768\n"),
	          std::string::npos)
		<< r.mine;
	// u and v keep what the 5-bit shift leaves, l what the 1-bit shift leaves; the wall byte
	// 254 reads as no wall.
	EXPECT_NE(r.mine.find("side 0 0 wall -1 base 1 overlay 0 uvl 0 0 32768 74560 -64 2 "), std::string::npos) << r.mine;
	EXPECT_NE(r.mine.find("side 0 1 wall -1 "), std::string::npos);
	EXPECT_EQ(field(r, "segment[0].wall[1]").value, 254);
}

TEST(GridBuilder, CellsShareVerticesAndFaceTheirDirections)
{
	qtools::grid_level g = qtools::parse_grid("size 10\ncells 0..1 0 0\ncells 1 1 0\n");
	const qtools::level_data d = g.build();
	ASSERT_EQ(d.vertices.size(), 16u * 3);  // 12 for the pair, 4 more for the cell on top
	const int children[3][6] = {{-1, -1, 1, -1, -1, -1}, {0, 2, -1, -1, -1, -1}, {-1, -1, -1, 1, -1, -1}};
	for (int s = 0; s < 3; ++s)
		for (int k = 0; k < 6; ++k) {
			EXPECT_EQ(d.segments[static_cast<std::size_t>(s)].children[k], children[s][k]) << s << " " << k;
			EXPECT_EQ(g.neighbour(s, k), children[s][k]);
		}
	// Each side's four vertices lie on its face of the cell: side k's axis at its end.
	static const int corners[6][4] = {{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4}, {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0}};
	const int axis[6] = {0, 1, 0, 1, 2, 2}, high[6] = {0, 1, 1, 0, 1, 0};
	for (int s = 0; s < 3; ++s) {
		const qtools::grid_cell c = g.cell_of(s);
		const int cell[3] = {c.x, c.y, c.z};
		for (int k = 0; k < 6; ++k)
			for (int v : corners[k]) {
				const int n = d.segments[static_cast<std::size_t>(s)].verts[v];
				EXPECT_EQ(d.vertices[static_cast<std::size_t>(n * 3 + axis[k])], (cell[axis[k]] + high[k]) * 10 * F1)
					<< s << " " << qtools::grid_side_name(k);
			}
	}
	EXPECT_EQ(g.locate({15 * F1, 5 * F1, 5 * F1}), 1);
	EXPECT_EQ(g.locate({15 * F1, 15 * F1, 9 * F1}), 2);
	EXPECT_EQ(g.locate({-1, 5 * F1, 5 * F1}), -1);  // cell -1, not 0
	EXPECT_EQ(g.locate({5 * F1, 15 * F1, 5 * F1}), -1);
}

TEST(GridBuilder, ShuffledNumbersKeepTheGeometry)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..3 0..2 0\n");
	const qtools::level_data in_order = g.build();
	g.seed = 9;
	const qtools::level_data shuffled = g.build();
	EXPECT_EQ(g.write().bytes, g.write().bytes);
	int moved = 0;
	for (std::size_t s = 0; s < in_order.segments.size(); ++s)
		for (int v = 0; v < 8; ++v) {
			const int a = in_order.segments[s].verts[v], b = shuffled.segments[s].verts[v];
			moved += a != b;
			for (int c = 0; c < 3; ++c)
				ASSERT_EQ(in_order.vertices[static_cast<std::size_t>(a * 3 + c)], shuffled.vertices[static_cast<std::size_t>(b * 3 + c)]);
		}
	EXPECT_GT(moved, 50);
}

TEST(GridBuilder, WordsMakeWallsTriggersStationsAndObjects)
{
	qtools::grid_level g = qtools::parse_grid(R"(
		gamedata 29
		cells 0..3 0 0   # a corridor
		door 1 0 0 +x clip 2 keys blue auto
		exit 3 0 0 +x
		trigger 0 0 0 -x exit oneshot
		special 0 0 0 energy
		matcen 2 0 0 robots 1,33
		special 3 0 0 repair
		object 2 0 0 robot id 3 size 2.5 hide_segment #-1
	)");
	const qtools::level_data d = g.build();
	ASSERT_EQ(d.game.walls.size(), 3u);
	const qtools::level_layout wl = qtools::wall_record_layout();
	EXPECT_EQ(d.game.walls[0].get(wl, "segnum"), 1);
	EXPECT_EQ(d.game.walls[0].get(wl, "sidenum"), 2);
	EXPECT_EQ(d.game.walls[1].get(wl, "segnum"), 2);
	EXPECT_EQ(d.game.walls[1].get(wl, "sidenum"), 0);
	for (int w : {0, 1}) {
		EXPECT_EQ(d.game.walls[static_cast<std::size_t>(w)].get(wl, "type"), 2);
		EXPECT_EQ(d.game.walls[static_cast<std::size_t>(w)].get(wl, "clip_num"), 2);
		EXPECT_EQ(d.game.walls[static_cast<std::size_t>(w)].get(wl, "keys"), 2);
		EXPECT_EQ(d.game.walls[static_cast<std::size_t>(w)].get(wl, "flags"), 0x10);
	}
	EXPECT_EQ(d.segments[1].sides[2].wall, 0);
	EXPECT_EQ(d.segments[2].sides[0].wall, 1);
	EXPECT_EQ(d.segments[3].children[2], -2);
	// A trigger on a side without a wall gets an open wall; before version 31 the type is said
	// by the old flags (exit 8, one shot 0x20).
	EXPECT_EQ(d.game.walls[2].get(wl, "type"), 4);
	EXPECT_EQ(d.game.walls[2].get(wl, "trigger"), 0);
	EXPECT_EQ(d.game.triggers[0].get(qtools::trigger_record_layout(29), "flags"), 0x28);
	// Stations in segment order; the robot maker's record names its segment and station.
	EXPECT_EQ(d.segments[0].value, 0);
	EXPECT_EQ(d.segments[2].value, 1);
	EXPECT_EQ(d.segments[2].matcen, 0);
	EXPECT_EQ(d.segments[3].value, 2);
	const qtools::level_layout ml = qtools::matcen_record_layout(29);
	ASSERT_EQ(d.game.matcens.size(), 1u);
	EXPECT_EQ(d.game.matcens[0].get(ml, "robot_flags", 0), 2);
	EXPECT_EQ(d.game.matcens[0].get(ml, "robot_flags", 1), 2);
	EXPECT_EQ(d.game.matcens[0].get(ml, "segnum"), 2);
	EXPECT_EQ(d.game.matcens[0].get(ml, "fuelcen_num"), 1);
	const qtools::level_record &o = d.game.objects.at(0);
	const qtools::level_layout ol = qtools::object_record_layout(o, 29);
	EXPECT_EQ(o.get(ol, "type"), 2);
	EXPECT_EQ(o.get(ol, "id"), 3);
	EXPECT_EQ(o.get(ol, "segnum"), 2);
	EXPECT_EQ(o.get(ol, "size"), 5 * F1 / 2);
	EXPECT_EQ(o.get(ol, "hide_segment"), -1);
	EXPECT_EQ(o.get(ol, "pos", 0), 50 * F1);
	EXPECT_EQ(o.get(ol, "orient", 4), F1);
	EXPECT_EQ(o.get(ol, "control_type"), 1);
}

TEST(GridBuilder, SlopesRaiseTheGridPointsAlongTheAxisAndKeepSidesPlanar)
{
	qtools::grid_level g = qtools::parse_grid("size 10\ncells 0..3 0 0\nmove 0 1 0 0 -2 0\nslope x 1 3 6\n");
	const qtools::level_data d = g.build();
	// Every vertex at grid x rises by 0, 0, 3, 6, 6 units for x = 0 to 4, on top of earlier moves.
	const int rise[5] = {0, 0, 3, 6, 6};
	for (const qtools::level_segment &s : d.segments)
		for (int v = 0; v < 8; ++v) {
			const int n = s.verts[v];
			const int32_t x = d.vertices[static_cast<std::size_t>(n * 3)], y = d.vertices[static_cast<std::size_t>(n * 3 + 1)];
			const int gx = x / (10 * F1), gy = (y - rise[gx] * F1 + 5 * F1) / (10 * F1);
			const int32_t moved = gx == 0 && gy == 1 && d.vertices[static_cast<std::size_t>(n * 3 + 2)] == 0 ? -2 * F1 : 0;
			EXPECT_EQ(y, gy * 10 * F1 + rise[gx] * F1 + moved) << "vertex " << n;
		}
	// Side -z of cell 2 runs from x = 2 (rise 3) to x = 3 (rise 6): a parallelogram, one plane.
	const qtools::level_segment &s = d.segments[2];
	static const int corners[4] = {3, 2, 1, 0};
	int64_t p[4][3];
	for (int k = 0; k < 4; ++k)
		for (int a = 0; a < 3; ++a)
			p[k][a] = d.vertices[static_cast<std::size_t>(s.verts[corners[k]] * 3 + a)];
	EXPECT_EQ(p[0][1] - p[1][1], p[3][1] - p[2][1]);
	try {
		qtools::parse_grid("cells 0 0 0\nslope y 0 1 1\n");
		ADD_FAILURE() << "sloped along y";
	} catch (const std::invalid_argument &e) {
		EXPECT_EQ(std::string(e.what()), "line 2: slope axis must be x or z");
	}
}

struct bad_description {
	const char *text;
	const char *message;
};

TEST(GridBuilder, DescriptionsThatCannotBeBuiltSayWhere)
{
	const bad_description rows[] = {
		{"cells 0 0 0\nwarp 1 2 3\n", "line 2: no word warp"},
		{"cells 0 0 0\ncells 0 0 0\n", "line 2: cell 0 0 0 exists"},
		{"cells 0..1 0 0\nexit 0 0 0 +x\n", "line 2: an exit needs a side without a neighbour"},
		{"cells 0 0 0\ndoor 0 0 0 up\n", "line 2: no direction up (+x, -x, +y, -y, +z, -z)"},
		{"cells 0 0 0\ndoor 1 0 0 +x\n", "line 2: no cell 1 0 0"},
		{"cells 0 0 0\nobject 0 0 0 robot mass x\n", "line 2: not a number of units: x"},
		{"cells 0 0 0\nobject 0 0 0 powerup velocity 1\n", "line 2: no field velocity"},
		{"gamedata 30\ncells 0 0 0\ntrigger 0 0 0 +x light_off\n", "line 3: trigger type 12 has no form before game-data version 31"},
		{"cells 0 0 0\nsize 5\n", "line 2: size must come before the cells"},
		{"cells 2..1 0 0\n", "line 1: not a range: 2..1"},
	};
	for (const bad_description &r : rows) {
		try {
			qtools::parse_grid(r.text);
			ADD_FAILURE() << "built: " << r.text;
		} catch (const std::invalid_argument &e) {
			EXPECT_EQ(std::string(e.what()), r.message);
		}
	}
}

TEST(MkLevel, WritesTheLevelAndItsManifest)
{
	char tmpl[] = "/tmp/q-mklevel-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl, tool = harness::build_dir() + "/tools/mklevel";
	const std::string description = "seed 4\ncells 0..9 0 0\ndoor 3 0 0 +x clip 2 keys blue\nexit 9 0 0 +x\n";
	harness::write_file(dir + "/corridor.txt", description);
	std::string out;
	ASSERT_EQ(harness::run_command({tool, dir + "/corridor.txt", dir + "/corridor.rl2"}, &out), 0);
	const qtools::level_result r = qtools::parse_grid(description).write();
	EXPECT_TRUE(harness::read_file(dir + "/corridor.rl2") == r.bytes);
	EXPECT_EQ(out, r.manifest());
	EXPECT_NE(out.find("cell 3 3 0 0 neighbours 2 -1 4 -1 -1 -1\n"), std::string::npos);
	ASSERT_EQ(harness::run_command({tool, dir + "/corridor.txt", dir + "/again.rl2", dir + "/manifest.txt"}, &out), 0);
	EXPECT_EQ(harness::read_file(dir + "/manifest.txt"), r.manifest());
	harness::write_file(dir + "/bad.txt", "cells 0 0 0\nexit 0 0 0 +q\n");
	EXPECT_EQ(harness::run_command({tool, dir + "/bad.txt", dir + "/bad.rl2"}, &out), 1);
	ASSERT_EQ(harness::run_command({tool, "-words"}, &out), 0);
	EXPECT_NE(out.find("door X Y Z DIR"), std::string::npos);
	std::filesystem::remove_all(dir);
}

} // namespace
