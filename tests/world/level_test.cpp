// Whole level files: builder levels of every level version and game-data version read back as
// their manifests list them, record by record; the edge cases, repairs, refusals and fix-ups as
// rows; and every cut of a small level ending in a refusal or a reader's fatal message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "data/polyobj.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/wclip.h"
#include "game/flicker.h"
#include "game/game.h"
#include "level_listing.h"
#include "level_settle.h"
#include "mine_fixture.h"
#include "net/multi.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/lighting.h"
#include "world/mission.h"
#include "world/object.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

// Coordinates and times are 16.16 fixed point, so this is 1.0, and F1 / 4 is a quarter of a second
// or of a unit.
constexpr int32_t F1 = 0x10000;

// The level with a record of every kind the level version and game-data version hold: objects
// of every part, walls, triggers of the kinds every layout has, the reactor's sides, robot
// makers, lighting records, flickering lights and the header's values.
qtools::grid_level rich_level(int version, int gamedata, qtools::mine_form form = qtools::mine_form::current)
{
	// The two version lines go in front of the grid text, so a single description serves each pair
	// of versions the tests ask for.
	const std::string head = "version " + std::to_string(version) + "\ngamedata " + std::to_string(gamedata) + "\n";
	qtools::grid_level g = qtools::parse_grid(head + R"(
		seed 7
		name Rich Level
		pof robot1.tof reactor.tof
		cells 0..3 0 0
		cells 1 1 0
		cells 1 1 1
		texture 0..3 0 0 all 100
		texture 1 1 0..1 all 101 102
		light 1 1 1 0.5
		door 0 0 0 +x clip 2 keys blue
		wall 2 0 0 +x blastable
		wall 1 1 0 +z illusion single
		exit 3 0 0 +x
		special 0 0 0 energy
		special 2 0 0 repair
		object 0 0 0 player
		object 1 0 0 robot id 3 behavior 0x81 ai_flags[4] 2 ai_flags[10] 253 hide_segment 2 hide_index -1 path_length 5 cur_path_index 3 contains_type 7 contains_id 2 contains_count 1 flags 8 velocity[0] 1.5 rotvel[2] -0.25 turnroll #1234
		object 2 0 0 robot id 7 render_type 6 model_num 7
		object 1 1 0 powerup id 13 vclip_num 63 frametime 0.25 framenum 2
		object 3 0 0 powerup id 2 vclip_num 52
		object 2 0 0 hostage vclip_num 33
		object 3 0 0 reactor id 1 model_num 81
		object 1 1 1 clutter control_type 2 movement_type 3 render_type 2 spinrate[1] 0.5 spawn_time 2 delete_time 3 delete_objnum 4 vclip_num 5 frametime 0.1 framenum 1
		object 0 0 0 camera control_type 9 render_type 7 parent_type 4 parent_num 0 parent_signature 77 vclip_num 6
		object 2 0 0 light control_type 14 render_type 3 intensity 8
		object 3 0 0 player
		trigger 1 0 0 -x open_door oneshot link 0 0 0 +x value 2 time 1.5
		trigger 1 1 0 -y matcen link 1 1 1 -z
		trigger 1 0 0 +x open_wall link 2 0 0 +x link 1 1 0 +z
		trigger 3 0 0 +x exit
		reactor_link 2 0 0 +x
		reactor_link 0 0 0 +x
	)");
	// The mine form is set on the parsed level, as the text has no line for it; LevelVersions
	// pairs the old form with a .skl name.
	g.level.form = form;
	// Levels of versions 2 to 4 hold no specials, so no robot maker either.
	if (version < 2 || version > 4)
		for (const qtools::grid_word &w : qtools::grid_words())
			if (w.name == "matcen")
				w.apply(g, {"1", "1", "1", "robots", "1,40"});
	// Each header value is set from the level version that first holds it. Version 5, for
	// instance, gets a palette, a reactor time and a reactor strength, but no secret return and no
	// flickering lights.
	qtools::level_header &h = g.level.header;
	if (version >= 2)
		h.palette = "groupb.256";
	if (version >= 3)
		h.reactor_time = 45;
	if (version >= 4)
		h.reactor_strength = 200;
	if (version >= 6) {
		h.secret_segment = 3;
		// A quarter turn about the up axis. It differs from the identity and from its own
		// transpose, so a default left in place, or rows read as columns, would show in the
		// listing.
		const int32_t turned[9] = {0, 0, -F1, 0, F1, 0, F1, 0, 0};  // right, up, forward rows
		std::copy(turned, turned + 9, h.secret_orient);
	}
	if (version >= 7) {
		qtools::level_record f;
		f.set("segnum", 1).set("sidenum", 3).set("mask", 0xf0f0).set("timer", F1 / 2).set("delay", F1 / 4);
		// The copy keeps the mask, timer and delay of the first light; the segment and side alone
		// tell the two apart.
		qtools::level_record other = f;
		other.set("segnum", 4).set("sidenum", 0);
		h.flickering_lights = {f, other};
	}
	if (gamedata >= 29) {
		// The index records split the delta lights into runs: a takes entries 0 and 1 (index 0,
		// count 2), b takes entry 2 (index 2, count 1). Together they use the three deltas made
		// below and stay inside the table, because the loader shortens a run that passes its end.
		qtools::level_record a, b, d;
		a.set("segnum", 0).set("sidenum", 3).set("count", 2).set("index", 0);
		b.set("segnum", 4).set("sidenum", 1).set("count", 1).set("index", 2);
		g.level.game.dl_indices = {a, b};
		// The one record d is overwritten on each pass and pushed as a copy. The last pass, i = 2,
		// gives segment 2, side 3 and a first light value of 12.
		for (int i = 0; i < 3; ++i) {
			d.set("segnum", i).set("sidenum", 5 - i).set("vert_light", {10 + i, 20, 30, 255});
			g.level.game.delta_lights.push_back(d);
		}
	}
	// Object 4 is the powerup with id 2. A count of 3 differs from the 1 that a powerup gets when
	// the game data is too old to hold counts, so a count that was not read is noticed.
	if (gamedata >= 25)
		g.level.game.objects[4].set("count", 3);
	return g;
}

// Base of the level tests. It mounts built levels, loads them through load_level and keeps the
// fatal message and the written level for the checks that follow.
class Levels : public mine_test::mine {
protected:
	// Rows may leave a mission or a network game mode in the globals. Both are undone here, before
	// the base fixture takes down the rest, so that the next test starts without them.
	void TearDown() override
	{
		free_mission();
		Game_mode = GAME_MODE_OVER;
		mine::TearDown();
	}

	// The data with the levels, the object table as game start-up leaves it.
	void mount_levels(const std::vector<qtools::hog_file> &levels)
	{
		mount(levels);
		init_objects();
	}

	// load_level's result, or 99 with the fatal message in `fatal`.
	int load(const std::string &name)
	{
		// The value 99 stays in place when a fatal error ends load_level before it returns. The
		// tests expect 0, 2 and 3 from a load that does return, so 99 cannot be mistaken for one
		// of them.
		int result = 99;
		fatal = fatal_message_of([&] { result = load_level(name.c_str()); });
		return fatal.empty() ? result : 99;
	}

	// The level settled against the data the fixture reads, written, mounted and loaded.
	int load_settled(qtools::grid_level g, const std::string &name = "test.rl2", const qtools::level_options &o = {})
	{
		// Settling changes the level, so g is taken by value and the caller's copy stays as it
		// was. It must come before the write, because the manifest in `written` has to describe
		// the settled records.
		qtools::settle_level(g.level, qtools::complete_ham());
		written = g.write(o);
		mount_levels({{name, written.bytes}});
		return load(name);
	}

	// Set anew by each load, and empty when the last one returned normally.
	std::string fatal;
	qtools::level_result written;
};

// The table of one name in a listing: its "table" line and its records.
std::string table_of(const std::string &listing, const std::string &name)
{
	// The space after the name keeps a table from matching one whose name merely begins the same
	// way. A missing table gives an empty string.
	const std::size_t at = listing.find("table " + name + " ");
	if (at == std::string::npos)
		return "";
	// The search starts one character on, so that it does not find this table's own heading again.
	// The last table has no successor and runs to the end of the listing.
	const std::size_t end = listing.find("table ", at + 1);
	return listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string with_table(std::string listing, const std::string &name, const std::string &table)
{
	// The old table is located by its whole text, heading included. The listing has to contain it:
	// an empty old text is found at position 0, and the new table would then go in front of the
	// listing.
	const std::string old = table_of(listing, name);
	listing.replace(listing.find(old), old.size(), table);
	return listing;
}

// The parameter of one version run. The form has a default, so most pairs are written as two
// numbers.
struct version_pair {
	int version, gamedata;
	qtools::mine_form form = qtools::mine_form::current;
};

// GoogleTest finds this by argument-dependent lookup and prints the pair, as in 8/31, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const version_pair &v, std::ostream *os)
{
	*os << v.version << "/" << v.gamedata;
}

class LevelVersions : public Levels, public ::testing::WithParamInterface<version_pair> {};

TEST_P(LevelVersions, ReadBackAsTheManifestListsThem)
{
	const version_pair &v = GetParam();
	const std::string name = v.form == qtools::mine_form::old ? "rich.skl" : "rich.rl2";
	ASSERT_EQ(load_settled(rich_level(v.version, v.gamedata, v.form), name), 0) << fatal << mine_test::console_tail();
	std::string expected = mine_test::comparable_manifest(written.manifest());
	// Older triggers are read into the current form: what the same level lists in it.
	if (v.gamedata < 31) {
		// Built with the same level version and mine form but game data 31, so segment and wall
		// numbers agree and its trigger table can stand in for the older one. The other tables
		// still come from the level that was loaded.
		qtools::grid_level current = rich_level(v.version, 31, v.form);
		qtools::settle_level(current.level, qtools::complete_ham());
		expected = with_table(expected, "triggers", table_of(mine_test::comparable_manifest(current.write().manifest()), "triggers"));
	}
	// The game-data version is passed along because the engine's state alone does not tell which
	// fields the file held.
	const std::string listing = mine_test::engine_level_listing(v.gamedata);
	EXPECT_EQ(listing, expected);
	EXPECT_STREQ(Current_level_name, "Rich Level");
	EXPECT_STREQ(Gamesave_current_filename, name.c_str());
	// The rich level has player starts in cells 0 0 0 and 3 0 0, and robots with ids 3 and 7,
	// hence two of each.
	EXPECT_EQ(Gamesave_num_players, 2);
	EXPECT_EQ(Gamesave_num_org_robots, 2);
	// Every object in the list of the segment its record names, each once.
	std::set<int> linked;
	// Follows each segment's object list through the next links until -1. An insertion that fails
	// means the object was already met, in this list or in another segment's.
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int o = Segments[s].objects; o != -1; o = Objects[o].next) {
			EXPECT_EQ(Objects[o].segnum, s);
			EXPECT_TRUE(linked.insert(o).second) << o;
		}
	// The walk finds objects that are linked twice, but not one that is in no list; comparing the
	// totals finds that.
	EXPECT_EQ(static_cast<int>(linked.size()), num_objects);
	for (int i = 0; i <= Highest_object_index; ++i)
		EXPECT_EQ(Objects[i].lifeleft, IMMORTAL_TIME) << i;
}

std::vector<version_pair> version_pairs()
{
	std::vector<version_pair> pairs;
	// Eight level versions by six game-data versions make 48 pairs, and the two old-form levels
	// bring them to 50. The game-data values lie around the layout changes: 25 brings powerup
	// counts, 29 the lighting records and 31 the current triggers, while 21 is refused.
	for (int version = 1; version <= 8; ++version)
		for (int gamedata : {22, 25, 26, 29, 30, 31})
			pairs.push_back({version, gamedata});
	pairs.push_back({1, 22, qtools::mine_form::old});
	pairs.push_back({5, 26, qtools::mine_form::old});
	return pairs;
}

// Test names must be unique and made of letters, digits and underscores. The _old ending keeps
// v1_gd22_old apart from v1_gd22, which has the same two numbers.
INSTANTIATE_TEST_SUITE_P(All, LevelVersions, ::testing::ValuesIn(version_pairs()), [](const auto &info) {
	return "v" + std::to_string(info.param.version) + "_gd" + std::to_string(info.param.gamedata) +
	       (info.param.form == qtools::mine_form::old ? "_old" : "");
});

// ---- the edge cases, repairs and refusals ----

// A small level: a player start, a robot, a powerup, a wall with a trigger.
const char *const Small = R"(
	cells 0..2 0 0
	door 0 0 0 +x
	trigger 1 0 0 +x open_door link 0 0 0 +x
	object 0 0 0 player
	object 1 0 0 robot id 2
	object 2 0 0 powerup id 1 vclip_num 51
)";

// One row of the table. `make` edits the settled level and its write options, `before` sets engine
// globals once the level is mounted, then the load must give `result` and `check` looks at what it
// left behind.
struct edge_case {
	const char *name;
	std::function<void(qtools::grid_level &, qtools::level_options &)> make;
	// 0 is a load that succeeds. In these rows 2 comes from a bad flickering light count in the
	// header, and 3 from faults in the game data.
	int result;
	std::function<void()> check;
	// Placed last and given an empty default, so that rows which need no prepared globals can
	// leave it out.
	std::function<void()> before = [] {};
};

void PrintTo(const edge_case &c, std::ostream *os)
{
	*os << c.name;
}

// The defaults give the current layout. A row that assigns a new small_level to g also drops the
// settling done before `make`, so its records go to the file as the parser and the row set them.
qtools::grid_level small_level(int version = 8, int gamedata = 31)
{
	return qtools::parse_grid("version " + std::to_string(version) + "\ngamedata " + std::to_string(gamedata) + "\n" + Small);
}

// The object of the level's record k (slot k unless objects were freed).
object &obj(int k)
{
	return Objects[k];
}

// The last four console lines are searched, and shown when the words are missing. The load has to
// be the latest thing that wrote there.
void refused_with(const std::string &words)
{
	EXPECT_NE(mine_test::console_tail(4).find(words), std::string::npos) << mine_test::console_tail(4);
}

std::vector<edge_case> edge_cases()
{
	using G = qtools::grid_level &;
	using O = qtools::level_options &;
	// The rows count on the layout of Small. It has three segments, 0 to 2, three objects, so the
	// first one added is obj(3), and three walls: 0 and 1 are the two sides of the door, 2 carries
	// trigger 0. A wall, segment or link number of 3 is therefore the first one out of range.
	return {
		{"version_1_palette", [](G g, O) { g.level.header.version = 1, g.level.header.palette = "other.256"; }, 0,
		 [] { EXPECT_STREQ(Current_level_palette, "groupa.256"); }},
		{"empty_palette_line", [](G g, O) { g.level.header.version = 2, g.level.header.palette = ""; }, 0,
		 [] { EXPECT_STREQ(Current_level_palette, "groupa.256"); }},
		{"palette_line_of_12", [](G g, O) { g.level.header.palette = "twelve_c.256", g.level.header.palette_end = ""; }, 0,
		 [] { EXPECT_STREQ(Current_level_palette, "twelve_c.256"); }},
		{"version_2_reactor", [](G g, O) { g.level.header.version = 2; }, 0, [] {
			 // `before` leaves 77 in both globals, so 30 and -1 can only have been written by the
			 // load. A version 2 header holds neither value.
			 EXPECT_EQ(Base_control_center_explosion_time, 30);
			 EXPECT_EQ(Reactor_strength, -1);
		 },
		 [] { Base_control_center_explosion_time = 77, Reactor_strength = 77; }},
		{"version_6_no_flickering_lights", [](G g, O) { g.level.header.version = 6; }, 0,
		 [] { EXPECT_EQ(Num_flickering_lights, 0); }, [] { Num_flickering_lights = 5; }},
		{"version_5_identity_return", [](G g, O) { g.level.header.version = 5; }, 0, [] {
			 // The return segment and one matrix entry are spoiled beforehand, which shows that a
			 // level too old to hold them gets segment 0 and the identity.
			 EXPECT_EQ(Secret_return_segment, 0);
			 EXPECT_EQ(std::memcmp(&Secret_return_orient, &vmd_identity_matrix, sizeof(vms_matrix)), 0);
		 },
		 [] { Secret_return_segment = 9, Secret_return_orient.rvec.x = 5; }},
		{"gamedata_21", [](G g, O) { g = small_level(8, 21); }, 3, [] {}},
		{"gamedata_signature", [](G, O o) { o.overrides = {{"gamedata.signature", 0x6706}}; }, 3, [] {}},
		{"vulcan_ammo", [](G g, O) { g.level.game.objects[2].set("id", 13).set("count", 50); }, 0,
		 [] { EXPECT_EQ(obj(2).ctype.powerup_info.count, 196); }},
		{"flag_powerup", [](G g, O) { g.level.game.objects[2].set("id", 31).set("count", 2); }, 0,
		 [] { EXPECT_EQ(obj(2).ctype.powerup_info.count, F1); }},
		{"powerup_before_counts", [](G g, O) { g = small_level(8, 24); }, 0,
		 [] { EXPECT_EQ(obj(2).ctype.powerup_info.count, 1); }},
		{"powerup_beyond_types", [](G g, O) { g.level.game.objects[2].set("id", 200); }, 0,
		 [] { EXPECT_EQ(obj(2).id, 0); }},
		{"robot_beyond_types", [](G g, O) { g.level.game.objects[1].set("id", 90); }, 0, [] {
			 // An id past the last type wraps round: with 66 types, 90 would become 24. The model
			 // and the size must follow the wrapped id and not the one in the file.
			 EXPECT_EQ(obj(1).id, 90 % N_robot_types);
			 EXPECT_EQ(obj(1).rtype.pobj_info.model_num, Robot_info[90 % N_robot_types].model_num);
			 EXPECT_EQ(obj(1).size, Polygon_models[Robot_info[90 % N_robot_types].model_num].rad);
		 }},
		{"robot_without_movement", [](G g, O) { g.level.game.objects[1].set("id", 65); }, 0,
		 [] { EXPECT_EQ(obj(1).movement_type, MT_NONE); }},
		{"object_beyond_the_mine", [](G g, O) { g.level.game.objects[1].set("segnum", 3); }, 0, [] {
			 // The refused record leaves its slot empty and later ones do not move up. The count
			 // drops from 3 to 2, while the powerup stays in slot 2 and heads the list of segment
			 // 2.
			 EXPECT_EQ(obj(1).type, OBJ_NONE);
			 EXPECT_EQ(obj(1).segnum, -1);
			 EXPECT_EQ(num_objects, 2);
			 EXPECT_EQ(obj(2).type, OBJ_POWERUP);
			 EXPECT_EQ(Segments[2].objects, 2);
		 }},
		{"object_in_a_negative_segment", [](G g, O) { g.level.game.objects[1].set("segnum", -4); }, 0,
		 [] { EXPECT_EQ(obj(1).type, OBJ_NONE); }},
		{"type_beyond_the_19", [](G g, O) { g.level.game.objects[2].set("type", 19); }, 0,
		 [] { EXPECT_EQ(obj(2).type, OBJ_NONE); }},
		{"model_not_loaded", [](G g, O) { g.add_object(0, qtools::grid_object(11).set("render_type", 1).set("model_num", 500)); },
		 0, [] { EXPECT_EQ(obj(3).type, OBJ_NONE); }},
		{"clip_not_loaded", [](G g, O) { g.level.game.objects[2].set("vclip_num", 500); }, 0,
		 [] { EXPECT_EQ(obj(2).type, OBJ_NONE); }},
		{"no_robot_types", [](G, O) {}, 0, [] { EXPECT_EQ(obj(1).type, OBJ_NONE); }, [] { N_robot_types = 0; }},
		{"ninth_player_start",
		 [](G g, O) {
			 // With the start in Small these make nine. They take slots 3 to 10, spread over the
			 // three cells by i % 3.
			 for (int i = 0; i < 8; ++i)
				 g.add_object(i % 3, qtools::grid_object(4));
		 },
		 0,
		 [] {
			 // The eighth start sits in slot 9 and gets id 7. The ninth, in slot 10, is freed.
			 EXPECT_EQ(Gamesave_num_players, 8);
			 EXPECT_EQ(obj(10).type, OBJ_NONE);
			 EXPECT_EQ(obj(9).id, 7);
		 }},
		{"invalid_control_type", [](G g, O) { g.level.game.objects[2].set("type", 11).set("control_type", 3); }, 3,
		 [] { refused_with("control type 3"); }},
		{"player_orientation_made_orthonormal",
		 [](G g, O) { g.add_object(1, qtools::grid_object(4).set("orient", {F1, 0, 0, 0, F1, F1 / 2, 0, 0, F1})); }, 0, [] {
			 // The stored up row is 0, 1, 0.5 and leans towards the forward row 0, 0, 1. The
			 // forward row is kept, and the up row must lose its forward part.
			 const vms_matrix &m = obj(3).orient;
			 EXPECT_EQ(m.fvec.z, F1);
			 EXPECT_EQ(m.uvec.z, 0);
			 // The second player start in the file gets id 1, counting from 0.
			 EXPECT_EQ(obj(3).id, 1);
			 EXPECT_EQ(obj(3).rtype.pobj_info.model_num, Player_ship->model_num);
		 }},
		{"console_object_as_the_ship", [](G, O) {}, 0, [] {
			 // The player start in slot 0 becomes the console object; its control type and model
			 // are set by the load and need not match the record.
			 EXPECT_EQ(ConsoleObject, &Objects[0]);
			 EXPECT_EQ(obj(0).control_type, CT_SLEW);
			 EXPECT_EQ(obj(0).rtype.pobj_info.model_num, Player_ship->model_num);
		 }},
		{"reactor_of_version_1",
		 [](G g, O) {
			 // The record is given an id, a render type and a control type that a version 1 load
			 // must all replace, so none of the values checked below can come from the file.
			 g.level.header.version = 1;
			 g.add_object(1, qtools::grid_object(9).set("id", 3).set("render_type", 0).set("control_type", 0));
		 },
		 0, [] {
			 EXPECT_EQ(obj(3).id, 0);
			 EXPECT_EQ(obj(3).render_type, RT_POLYOBJ);
			 EXPECT_EQ(obj(3).control_type, CT_CNTRLCEN);
			 EXPECT_EQ(obj(3).rtype.pobj_info.model_num, Reactors[0].model_num);
		 }},
		{"model_by_file_name",
		 [](G g, O) {
			 // The object's model number 1 points into this list of names, at TOWER.TOF. `before`
			 // puts tower.tof in the engine's slot 5, so the match ignores case and the object
			 // ends with model 5.
			 g.level.game.pof_names = {"a.tof", "TOWER.TOF"};
			 g.add_object(1, qtools::grid_object(11).set("render_type", 1).set("model_num", 1));
		 },
		 0, [] { EXPECT_EQ(obj(3).rtype.pobj_info.model_num, 5); },
		 [] { std::snprintf(Pof_names[5], sizeof Pof_names[5], "tower.tof"); }},
		{"no_model_file_names", [](G, O o) { o.overrides = {{"gamedata.pof_count", 0x614D}}; }, 0,
		 [] { EXPECT_EQ(N_save_pof_names, 0); }},
		{"transient_objects_go", [](G g, O) { g.add_object(1, qtools::grid_object(1).set("control_type", 2).set("render_type", 2)); },
		 0, [] {
			 // The added object is dropped after loading, which leaves the three of Small.
			 EXPECT_EQ(obj(3).type, OBJ_NONE);
			 EXPECT_EQ(num_objects, 3);
		 }},
		{"network_powerup_counts",
		 [](G g, O) { g.add_object(1, qtools::grid_object(7).set("id", 11).set("vclip_num", 61)); }, 0,
		 [] {
			 // `before` sets this count to 9, so 1 shows that counting starts afresh with each
			 // load. The powerup of id 11 is counted as four of id 10, and not at all under its
			 // own number.
			 EXPECT_EQ(PowerupsInMine[1], 1);
			 EXPECT_EQ(MaxPowerupsAllowed[1], 1);
			 EXPECT_EQ(PowerupsInMine[10], 4);
			 EXPECT_EQ(PowerupsInMine[11], 0);
		 },
		 [] {
			 Game_mode = GAME_MODE_NETWORK;
			 PowerupsInMine[1] = 9;
		 }},
		{"old_trigger_exit_bit",
		 [](G g, O) {
			 // Game data 29 stores triggers in the older form, where a set of flag bits stands in
			 // place of a type.
			 g = small_level(8, 29);
			 g.level.game.triggers[0].set("flags", 0x48 | 0x20);
		 },
		 0, [] {
			 // The three bits 0x08, 0x20 and 0x40 end up as the exit type and the one-shot flag,
			 // with no other flag left over.
			 EXPECT_EQ(Triggers[0].type, TT_EXIT);
			 EXPECT_EQ(Triggers[0].flags, TF_ONE_SHOT);
		 }},
		{"wall_trigger_at_the_count", [](G g, O) { g.level.game.walls[0].set("trigger", 1); }, 0, [] {
			 // The level has one trigger, number 0, so 1 equals the count and is the first bad
			 // number. It is cleared to -1 and the level still loads; wall 2 keeps its valid
			 // trigger.
			 EXPECT_EQ(Walls[0].trigger, -1);
			 EXPECT_EQ(Walls[2].trigger, 0);
		 }},
		{"controlling_triggers", [](G, O) {}, 0, [] {
			 // The trigger links to the +x side of cell 0, which is wall 0. Wall 1 is the same
			 // door seen from cell 1 and is not linked, so it has no controlling trigger.
			 EXPECT_EQ(Walls[0].controlling_trigger, 0);
			 EXPECT_EQ(Walls[1].controlling_trigger, -1);
		 }},
		{"wall_clip_on_the_base", [](G g, O) { g.level.game.walls[0].set("clip_num", 3); }, 0, [] {
			 // `before` sets WCF_TMAP1 on clip 3. Its first frame then goes on the base texture of
			 // the side, and the overlay stays 0.
			 EXPECT_EQ(Segments[0].sides[2].tmap_num, WallAnims[3].frames[0]);
			 EXPECT_EQ(Segments[0].sides[2].tmap_num2, 0);
		 },
		 [] { WallAnims[3].flags |= WCF_TMAP1; }},
		{"side_wall_at_the_count", [](G g, O) { g.side(2, 0).wall_byte = 3; }, 0, [] { EXPECT_EQ(Segments[2].sides[0].wall_num, -1); }},
		{"wall_segment_beyond", [](G g, O) { g.level.game.walls[1].set("segnum", 3); }, 3, [] { refused_with("wall 1"); }},
		{"wall_side_beyond", [](G g, O) { g.level.game.walls[1].set("sidenum", 6); }, 3, [] { refused_with("wall 1"); }},
		{"wall_link_beyond", [](G g, O) { g.level.game.walls[1].set("linked_wall", 3); }, 3,
		 [] { refused_with("linked wall 3"); }},
		{"wall_clip_beyond", [](G g, O) { g.level.game.walls[1].set("clip_num", 100); }, 3, [] { refused_with("clip 100"); }},
		{"trigger_links_beyond_ten", [](G g, O o) {
			 // Link 0 is already good, and links 1 to 9 are filled with a side that exists. The
			 // count of 12 is then the one thing out of range, and it is cut to 10.
			 for (int k = 1; k < 10; ++k)
				 g.level.game.triggers[0].set("seg", 0, k).set("side", 2, k);
			 o.overrides = {{"trigger[0].num_links", 12}};
		 },
		 0, [] { EXPECT_EQ(Triggers[0].num_links, 10); }},
		{"trigger_link_outside", [](G g, O) { g.level.game.triggers[0].set("seg", 3, 0); }, 3, [] { refused_with("trigger 0"); }},
		{"reactor_links_beyond_ten",
		 [](G g, O o) {
			 // Ten valid links in segment 1, so that the count of 11 alone is tested. It is cut to
			 // 10 like that of a trigger.
			 g.level.game.reactor_triggers.set("seg", std::vector<int64_t>(10, 1)).set("side", std::vector<int64_t>(10, 0));
			 o.overrides = {{"reactor_triggers.num_links", 11}};
		 },
		 0, [] { EXPECT_EQ(ControlCenterTriggers.num_links, 10); }},
		{"reactor_link_outside", [](G g, O) { g.level.game.reactor_triggers.set("num_links", 1).set("side", 9, 0); }, 3,
		 [] { refused_with("reactor triggers"); }},
		{"robot_maker_outside",
		 [](G g, O o) {
			 g.add_matcen(2, {});
			 // The override changes the number in the written file, not the record, so the builder
			 // still works with a robot maker in cell 2. Segment 7 does not exist among the three.
			 o.overrides = {{"matcen[0].segnum", 7}};
		 },
		 3, [] { refused_with("robot maker 0"); }},
		{"robot_maker_old_layout",
		 [](G g, O) {
			 // The level is replaced first, since a robot maker added earlier would be lost with
			 // the old one. Game data 26 yields one word of robot flags, and the second must come
			 // out as 0.
			 g = small_level(8, 26);
			 g.add_matcen(2, qtools::level_record().set("robot_flags", 0x5));
		 },
		 0, [] {
			 EXPECT_EQ(RobotCenters[0].robot_flags[0], 5u);
			 EXPECT_EQ(RobotCenters[0].robot_flags[1], 0u);
			 EXPECT_EQ(RobotCenters[0].fuelcen_num, 0);
		 }},
		{"light_run_beyond",
		 [](G g, O) {
			 qtools::level_record d;
			 d.set("segnum", 1).set("sidenum", 0);
			 g.level.game.delta_lights = {d, d};
			 // The run starts at entry 1 and asks for five deltas, but the table has two. The load
			 // keeps 2 - 1 = 1 of them and does not refuse the level.
			 g.level.game.dl_indices = {qtools::level_record().set("segnum", 0).set("sidenum", 1).set("count", 5).set("index", 1)};
		 },
		 0, [] { EXPECT_EQ(Dl_indices[0].count, 1); }},
		{"light_source_outside",
		 [](G g, O) { g.level.game.dl_indices = {qtools::level_record().set("segnum", 0).set("sidenum", 7)}; }, 3,
		 [] { refused_with("light source 0"); }},
		{"delta_light_outside",
		 [](G g, O) { g.level.game.delta_lights = {qtools::level_record().set("segnum", 3).set("sidenum", 0)}; }, 3,
		 [] { refused_with("delta light 0"); }},
		{"flickering_light_outside",
		 [](G g, O) {
			 // The second light names segment 3, one past the last. It is dropped and the count
			 // falls to 1, whereas a delta light or light source outside the mine has the whole
			 // level refused.
			 qtools::level_record f;
			 f.set("segnum", 1).set("sidenum", 1);
			 g.level.header.flickering_lights = {f, qtools::level_record(f).set("segnum", 3)};
		 },
		 0,
		 [] {
			 EXPECT_EQ(Num_flickering_lights, 1);
			 EXPECT_EQ(Flickering_lights[0].segnum, 1);
		 }},
		{"flickering_lights_beyond", [](G, O o) { o.overrides = {{"header.flicker_count", 101}}; }, 2,
		 [] { refused_with("flickering light count 101"); }},
		{"objects_beyond", [](G, O o) { o.overrides = {{"gamedata.object_count", 1351}}; }, 3, [] { refused_with("object count"); }},
		{"walls_beyond", [](G, O o) { o.overrides = {{"gamedata.wall_count", 255}}; }, 3, [] { refused_with("wall count"); }},
		{"triggers_beyond", [](G, O o) { o.overrides = {{"gamedata.trigger_count", 101}}; }, 3,
		 [] { refused_with("trigger count"); }},
		{"robot_makers_beyond", [](G, O o) { o.overrides = {{"gamedata.matcen_count", 21}}; }, 3,
		 [] { refused_with("robot maker count"); }},
		{"light_sources_beyond", [](G, O o) { o.overrides = {{"gamedata.dl_index_count", 501}}; }, 3,
		 [] { refused_with("light source count"); }},
		{"delta_lights_beyond", [](G, O o) { o.overrides = {{"gamedata.delta_light_count", 10001}}; }, 3,
		 [] { refused_with("delta light count"); }},
		{"model_names_beyond", [](G, O o) { o.overrides = {{"gamedata.pof_count", 201}}; }, 3,
		 [] { refused_with("model-file name count"); }},
		{"negative_count", [](G, O o) { o.overrides = {{"gamedata.wall_count", -1}}; }, 3, [] { refused_with("wall count -1"); }},
		{"old_name_of_35", [](G g, O) { g = small_level(8, 30), g.level.game.level_name = std::string(35, 'N'); }, 0,
		 [] { EXPECT_EQ(std::string(Current_level_name), std::string(35, 'N')); }},
		{"old_name_past_35", [](G g, O) { g = small_level(8, 30), g.level.game.level_name = std::string(40, 'N'); }, 3,
		 [] { EXPECT_EQ(std::string(Current_level_name), std::string(35, 'N')); }},
		{"name_line_past_35", [](G g, O) { g.level.game.level_name = std::string(40, 'L'); }, 3,
		 [] { EXPECT_EQ(std::string(Current_level_name), std::string(35, 'L')); }},
	};
}

class LevelEdgeCases : public Levels, public ::testing::WithParamInterface<edge_case> {};

TEST_P(LevelEdgeCases, LoadAsTheRulesSay)
{
	const edge_case &c = GetParam();
	// Settled first: a row may then break what the game repairs.
	qtools::grid_level g = small_level();
	// Settling after `make` could change the very values a row sets to something wrong.
	qtools::settle_level(g.level, qtools::complete_ham());
	qtools::level_options o;
	c.make(g, o);
	mount_levels({{"edge.rl2", g.write(o).bytes}});
	// The globals are changed after mounting, which may set them itself, and right before the load
	// that has to deal with them.
	c.before();
	EXPECT_EQ(load("edge.rl2"), c.result) << fatal << mine_test::console_tail();
	// Runs after a refusal too, since the expectation above does not end the test. The refusal
	// rows need this to read the console, and the rows with overlong names to see the name cut to
	// 35 characters.
	c.check();
}

INSTANTIATE_TEST_SUITE_P(Rows, LevelEdgeCases, ::testing::ValuesIn(edge_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Levels, FilesThatCannotBeOpenedOrReachedStopTheProgram)
{
	qtools::level_options far;
	// An offset of 16 MB lies far beyond the end of this small file, so the seek itself fails
	// before a record is read.
	far.overrides = {{"gamedata.object_offset", 1 << 24}};
	qtools::grid_level g = small_level();
	mount_levels({{"far.rl2", g.write(far).bytes}});
	EXPECT_EQ(load("far.rl2"), 99);
	EXPECT_EQ(fatal, "Error: Error seeking to object_offset in gamesave.c");
	EXPECT_EQ(load("none.rl2"), 99);
	// A level that is found nowhere is reported under missions/, where load_level also looks for a
	// bare name.
	EXPECT_EQ(fatal, "Error: Can't open file <missions/none.rl2>\n");
}

TEST_F(Levels, ALevelBelowMissionsIsFoundThere)
{
	// The file is written on its own, outside the mounted set of levels, and loaded by its bare
	// name. The current file name must then hold the path where it was found.
	put("missions/deep.rl2", small_level().write().bytes);
	mount_levels({});
	EXPECT_EQ(load("deep.rl2"), 0) << fatal;
	EXPECT_STREQ(Gamesave_current_filename, "missions/deep.rl2");
}

// ---- the two fix-ups ----

struct fixup_case {
	const char *name;
	const char *title;
	const char *file;
	// The written level is padded to this many bytes, because the fix-up goes by the exact length
	// of the file.
	std::size_t size;
	bool mended;
};

void PrintTo(const fixup_case &c, std::ostream *os)
{
	*os << c.name;
}

// Makes a mission that has little more than a title, for the fix-ups that compare it. Any mission
// from an earlier call is freed first, and the new one stays in Current_mission until the next
// call or TearDown frees it.
void set_mission_title(const char *title)
{
	free_mission();
	auto *m = static_cast<mission *>(std::calloc(1, sizeof(mission)));
	m->path = strdup("fix");
	// The file name is the same string as the path, not a second copy, so the two pointers must
	// not be released separately.
	m->filename = m->path;
	m->builtin_hogsize = Q2_FULL_HOGSIZE;
	std::snprintf(m->mission_name, sizeof m->mission_name, "%s", title);
	Current_mission = m;
}

class FirstFixup : public Levels, public ::testing::WithParamInterface<fixup_case> {};

TEST_P(FirstFixup, MendsOneVertexOfTheExactFile)
{
	const fixup_case &c = GetParam();
	// 478 cells in a row: 1912 vertices, numbered in order of first use.
	qtools::grid_level g = qtools::parse_grid("version 1\ncells 0..477 0 0\n");
	qtools::level_options o;
	o.pad_to = c.size;
	o.list_fields = false;
	const qtools::level_result r = g.write(o);
	// Checked first, because a level too large for the padding would make the rows that expect no
	// change pass for the wrong reason.
	ASSERT_EQ(r.bytes.size(), c.size);
	mount_levels({{c.file, r.bytes}});
	set_mission_title(c.title);
	ASSERT_EQ(load(c.file), 0) << fatal;
	// Vertices are stored as three numbers each, so this is the z of vertex 1905.
	const int32_t stored = g.build().vertices[1905 * 3 + 2];
	// As a signed fix, 0xfe7f0000 is -385.0. In a row of cells along x, z is 0 or 20 units, so the
	// mended value cannot be there by chance.
	EXPECT_EQ(Vertices[1905].z, c.mended ? static_cast<fix>(0xfe7f0000u) : stored);
}

// The first two rows must be mended, the second showing that case does not matter in the title or
// the file name. Each of the others differs from the first in one thing: a byte of length, the
// file or the mission.
INSTANTIATE_TEST_SUITE_P(
	Rows, FirstFixup,
	::testing::Values(fixup_case{"exact", "Quelvor: Ostrafel", "level19.rkl", 136706, true},
	                  fixup_case{"title_in_any_case", "QUELVOR: OSTRAFEL", "LEVEL19.RKL", 136706, true},
	                  fixup_case{"a_byte_short", "Quelvor: Ostrafel", "level19.rkl", 136705, false},
	                  fixup_case{"a_byte_long", "Quelvor: Ostrafel", "level19.rkl", 136707, false},
	                  fixup_case{"other_level", "Quelvor: Ostrafel", "level18.rkl", 136706, false},
	                  fixup_case{"other_mission", "Skarnation Run", "level19.rkl", 136706, false}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Levels, SecondFixupMendsSegment104OnlyWhenItHoldsTheKnownValues)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..104 0 0\n");
	mount_levels({{"q2levc-4.rl2", g.write().bytes}});
	set_mission_title("Quelvor 2: Gryndholm!");
	ASSERT_EQ(load("q2levc-4.rl2"), 0) << fatal;
	// The row has 105 cells, so segment 104 is the last one.
	segment &s = Segments[104];
	// The plain row of cells does not hold the values that the fix-up looks for, so they are
	// written straight into the loaded mine and the fix-up is called directly.
	auto set_stored = [&] {
		Vertices[s.verts[0]] = {-53990800, -59927741, 23034584};
		s.sides[1].normals[0] = {56775, -27796, -17288};
		s.sides[1].normals[1] = {50157, -34561, -24180};
		s.sides[2].normals[0] = {60867, -19485, -14507};
		s.sides[2].normals[1] = {55485, -29668, -18332};
	};
	// Puts the vertex and the four normals into one flat list of 15 numbers, so that a single
	// comparison covers whatever the fix-up may touch.
	auto as_list = [&] {
		std::vector<fix> v;
		for (const vms_vector *x : {&Vertices[s.verts[0]], &s.sides[1].normals[0], &s.sides[1].normals[1],
		                            &s.sides[2].normals[0], &s.sides[2].normals[1]})
			v.insert(v.end(), {x->x, x->y, x->z});
		return v;
	};
	set_stored();
	apply_level_fixups(0);
	// The vertex moves by 131074 raw in x, just over 2.0 units, and by 2 raw in y and z; the four
	// normals change with it.
	EXPECT_EQ(as_list(), (std::vector<fix>{-53859726, -59927743, 23034586, 56123, -27725, -19401, 49910, -33946, -25525, 60903,
	                                       -18371, -15753, 57004, -26385, -18688}));
	// One value off, another mission or another file: nothing changes.
	for (int k = 0; k < 3; ++k) {
		set_stored();
		if (k == 0)
			s.sides[2].normals[1].z += 1;
		else if (k == 1)
			set_mission_title("Quelvor 2");
		else
			std::snprintf(Gamesave_current_filename, sizeof Gamesave_current_filename, "q2levc-3.rl2");
		// Taken after the change above, so that in the first round the altered normal counts as
		// part of what must stay.
		const std::vector<fix> before = as_list();
		apply_level_fixups(0);
		EXPECT_EQ(as_list(), before) << k;
	}
}

// ---- a truncation sweep ----

TEST_F(Levels, EveryCutOfASmallLevelEndsInARefusalOrAReadersMessage)
{
	qtools::grid_level g = qtools::parse_grid(R"(
		version 7
		cells 0..1 0 0
		cells 0 1 0
		door 0 0 0 +x
		trigger 1 0 0 +x open_door link 0 0 0 +x
		reactor_link 0 0 0 +x
		special 0 1 0 matcen
		object 0 0 0 player
		object 1 0 0 robot id 2
		object 0 1 0 powerup id 1 vclip_num 51
		object 1 0 0 reactor model_num 80
		flicker 0 0 0 -x 0xff
	)");
	qtools::settle_level(g.level, qtools::complete_ham());
	qtools::level_record d;
	d.set("segnum", 1).set("sidenum", 0);
	g.level.game.delta_lights = {d};
	g.level.game.dl_indices = {qtools::level_record().set("segnum", 0).set("sidenum", 1).set("count", 1)};
	const std::string whole = g.write().bytes;
	mount_levels({{"whole.rl2", whole}});
	// The whole file has to load, otherwise a failure in the sweep would say nothing about the
	// cut.
	ASSERT_EQ(load("whole.rl2"), 0) << fatal;
	const std::set<std::string> messages = {
		"Error: Error reading int in PHYSFSX_readInt()",   "Error: Error reading short in PHYSFSX_readShort()",
		"Error: Error reading byte in PHYSFSX_readByte()", "Error: Error reading fix in PHYSFSX_readFix()",
		"Error: Error reading fixang in PHYSFSX_readFixAng()", "Error: Error seeking to object_offset in gamesave.c"};
	std::map<std::string, int> ends;
	// Runs from the empty file to one byte short of the whole, so each length that is too short is
	// tried once.
	for (std::size_t cut = 0; cut < whole.size(); ++cut) {
		put("cut.rl2", whole.substr(0, cut));
		const int r = load("cut.rl2");
		const std::string end = r == 99 ? fatal : "result " + std::to_string(r);
		// A result of 0 is not accepted: no cut may pass for a complete level. A fatal error must
		// carry one of the listed messages, so any other one stops the sweep and names the cut.
		ASSERT_TRUE(r == 2 || r == 3 || (r == 99 && messages.count(fatal))) << "cut at " << cut << ": " << end;
		++ends[end];
		// A load that stops half way leaves these globals as far as it got, and they must be
		// within their tables even so. The last is an index and not a count, hence the minus one.
		ASSERT_LE(Num_walls, MAX_WALLS);
		ASSERT_LE(Num_triggers, MAX_TRIGGERS);
		ASSERT_LE(Highest_object_index, MAX_OBJECTS - 1);
	}
	// The cuts meet every reader.
	for (const std::string &m : messages) {
		// A failed seek is an accepted end but is not required. Each of the five read messages
		// must have come up for at least one cut.
		if (m.find("seeking") == std::string::npos) {
			EXPECT_TRUE(ends.count(m)) << m;
		}
	}
}

} // namespace
