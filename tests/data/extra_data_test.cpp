// What missions and levels bring over the game data: a mission's extra game data, a level's
// robot and bitmap replacements, extra object bitmaps and the exit models; their limits and
// refusals as tables, and truncated files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "data/weapon_info.h"
#include "demodata.h"
#include "extra_data_writer.h"
#include "iff_file.h"
#include "mine_fixture.h"
#include "palette_file.h"
#include "util/console.h"

namespace {

using qtools::ham_model;
using qtools::record_values;

// Public, so that the lambdas of case tables reach it.
class extra : public mine_test::mine {
public:
	// Generated together with the fixture, so tests can take records from it before start() has
	// mounted anything. Entry 0 of its weapons, robots and models is the pattern from which
	// weapon(), robot() and model() make their copies.
	qtools::ham_data game = qtools::complete_ham();
	// Table sizes as the game data alone leaves them. start() fills them in, and tests measure
	// against them what a later load has added or left alone.
	int base_weapons = 0, base_robots = 0, base_joints = 0, base_models = 0, base_obj_bitmaps = 0;

	void TearDown() override
	{
		// The verbosity is a global that start() raises to CON_DEBUG, so it is put back here and
		// does not carry over into the next test.
		GameArg.DbgVerbosity = 0;
		mine::TearDown();
	}

	// Mounts the game data with these files beside it and reads the game data.
	void start(const std::vector<qtools::hog_file> &files)
	{
		mount(files);
		// The counts can be taken only after mount() has read the tables, and before the test
		// loads its own file on top.
		base_weapons = N_weapon_types;
		base_robots = N_robot_types;
		base_joints = N_robot_joints;
		base_models = N_polygon_models;
		base_obj_bitmaps = N_ObjBitmaps;
		GameArg.DbgVerbosity = CON_DEBUG;
		// Wipes what the mounting has logged. logged() searches the whole buffer, so a line left
		// from before could otherwise satisfy it.
		std::memset(con_buffer, 0, sizeof con_buffer);
	}

	// A copy of a complete record in which one field differs. The fire sound works as a marker: a
	// test gives a distinct number here and looks for it in Weapon_info to see which slot the
	// record reached.
	record_values weapon(int fire_sound) const
	{
		record_values w = game.weapons[0];
		qtools::set_value(w, qtools::weapon_layout(3), "fire_sound", fire_sound);
		return w;
	}
	record_values robot(int score) const
	{
		record_values r = game.robots[0];
		qtools::set_value(r, qtools::robot_info_layout(), "score_value", score);
		return r;
	}
	// Needs no game data, as all other fields are zero; being static, it can also be called from
	// case tables as extra::joint().
	static record_values joint(int n)
	{
		record_values j = qtools::zero_values(qtools::jointpos_layout());
		qtools::set_value(j, qtools::jointpos_layout(), "jointnum", n);
		return j;
	}
	ham_model model() const { return game.models[0]; }

	// Matches any part of a line anywhere in the buffer, so a test can give the start of a message
	// and leave out its variable end. The order of the messages is not checked.
	static bool logged(const std::string &text)
	{
		for (const console_buffer &b : con_buffer)
			if (std::string(b.line).find(text) != std::string::npos)
				return true;
		return false;
	}
};

// ---- a mission's extra game data

struct mission_case {
	const char *name;
	// Changes a default mission file into the case's file. The fixture is passed along because the
	// records come from its game data.
	std::function<void(qtools::mission_ham &, const extra &)> shape;
	// Written without the "Error: " prefix, which the test puts in front when the text is not
	// empty.
	const char *fatal;  // "" loads
};

class MissionExtra : public extra, public ::testing::WithParamInterface<mission_case> {};

TEST_P(MissionExtra, LimitsAndSignatures)
{
	qtools::mission_ham m;
	// The file has to be complete before start(), since it is mounted together with the game data.
	// The shape function can already run here because it uses the fixture's generated records and
	// none of the loaded tables.
	GetParam().shape(m, *this);
	start({{"extra.ham", qtools::write_mission_ham(m)}});
	// The kind goes to the reader as well as into the written file, so the case that sets kind 2
	// is both written and read that way.
	const std::string fatal = fatal_message_of([&] { bm_read_extra_robots("extra.ham", m.kind); });
	EXPECT_EQ(fatal, *GetParam().fatal ? std::string("Error: ") + GetParam().fatal : "");
}

// The limits fit the places seen in the append test below: extras start there at weapon 62, robot
// 66, joint 1145, model 166, object bitmap 422 and pointer 502. Adding 8, 19, 455, 34, 188 and 108
// gives 70, 85, 1600, 200, 610 and 610. Cases that set just a count add no records to match it, so
// the refusal has to come from the stated count. A count of -1 gets the same "Too many" message,
// as the check covers both ends.
INSTANTIATE_TEST_SUITE_P(
	Cases, MissionExtra,
	::testing::Values(
		mission_case{"EightWeaponsFitTheTable",
		             [](qtools::mission_ham &m, const extra &e) { m.weapons.assign(8, e.weapon(7)); }, ""},
		mission_case{"NineWeaponsAreTooMany",
		             [](qtools::mission_ham &m, const extra &e) { m.weapons.assign(9, e.weapon(7)); },
		             "Too many weapons (9) in <extra.ham>.  Max is 8."},
		mission_case{"ANegativeCountIsRefusedAlike", [](qtools::mission_ham &m, const extra &) { m.robot_count = -1; },
		             "Too many robots (-1) in <extra.ham>.  Max is 19."},
		mission_case{"Joints", [](qtools::mission_ham &m, const extra &) { m.joint_count = 456; },
		             "Too many robot joints (456) in <extra.ham>.  Max is 455."},
		mission_case{"Models", [](qtools::mission_ham &m, const extra &) { m.model_count = 35; },
		             "Too many polygon models (35) in <extra.ham>.  Max is 34."},
		mission_case{"ObjectBitmaps", [](qtools::mission_ham &m, const extra &) { m.obj_bitmap_count = 189; },
		             "Too many object bitmaps (189) in <extra.ham>.  Max is 188."},
		mission_case{"ObjectBitmapPointers", [](qtools::mission_ham &m, const extra &) { m.obj_bitmap_ptr_count = 109; },
		             "Too many object bitmap pointers (109) in <extra.ham>.  Max is 108."},
		mission_case{"KindTwoWithItsSignature",
		             [](qtools::mission_ham &m, const extra &e) {
			             m.kind = 2;
			             m.weapons = {e.weapon(7)};
		             },
		             ""}),
	[](const ::testing::TestParamInfo<mission_case> &i) { return std::string(i.param.name); });

TEST_F(extra, MissionDataIsAppendedAtItsPlacesAndReplacedByTheNext)
{
	qtools::mission_ham m;
	m.kind = 2;
	m.weapons = {weapon(31), weapon(32)};
	m.robots = {robot(500)};
	m.joints = {joint(3), joint(4)};
	m.models = {model(), model()};
	m.dying_models = {7, 8};
	m.dead_models = {9, 10};
	m.obj_bitmaps = {11, 12, 13};
	m.obj_bitmap_ptrs = {1, 2};
	// Differs from the first file in having one model instead of two, with the dying and dead
	// lists shortened to match, so that a replacement shows in the model count.
	qtools::mission_ham smaller = m;
	smaller.models = {model()};
	smaller.dying_models = {5};
	smaller.dead_models = {6};
	qtools::mission_ham other = m;
	other.signature = "MAHY";
	start({{"a.ham", qtools::write_mission_ham(m)}, {"b.ham", qtools::write_mission_ham(smaller)},
	       {"c.ham", qtools::write_mission_ham(other)}, {"d.ham", qtools::write_mission_ham(smaller)}});
	ASSERT_EQ(fatal_message_of([] { bm_read_extra_robots("a.ham", 2); }), "");
	// Two weapons end at 64, so they took slots 62 and 63, and the second record with sound 32 is
	// in slot 63. The robot and the joints are checked in the same way: the last slot filled is
	// the new count less one.
	EXPECT_EQ(N_weapon_types, 64);
	EXPECT_EQ(Weapon_info[63].fire_sound, 32);
	EXPECT_EQ(N_robot_types, 67);
	EXPECT_EQ(Robot_info[66].score_value, 500);
	EXPECT_EQ(N_robot_joints, 1147);
	EXPECT_EQ(Robot_joints[1146].jointnum, 4);
	EXPECT_EQ(N_polygon_models, 168);
	// The two models sit at 166 and 167. The second dying number, 8, therefore belongs to 167 and
	// the first dead number, 9, to 166.
	EXPECT_EQ(Dying_modelnums[167], 8);
	EXPECT_EQ(Dead_modelnums[166], 9);
	EXPECT_TRUE(Polygon_models[167].model_data);
	// The exit model's number is the first one after the mission's models, so it moves with their
	// count.
	EXPECT_EQ(exit_modelnum, 168);
	// Three object bitmaps from 422 on fill 422 to 424, and two pointers from 502 on fill 502 and
	// 503. The two end values checked below are one past these, 425 and 504, and they record the
	// extent because N_ObjBitmaps does not grow.
	EXPECT_EQ(ObjBitmaps[424].index, 13);
	EXPECT_EQ(ObjBitmapPtrs[503], 2);
	EXPECT_EQ(N_ObjBitmaps, base_obj_bitmaps) << "the count stays";
	EXPECT_EQ(Extra_obj_bitmaps_end, 425);
	EXPECT_EQ(Extra_obj_bitmap_ptrs_end, 504);

	// Another signature changes nothing; the next file's models replace the extras.
	ASSERT_EQ(fatal_message_of([] { bm_read_extra_robots("c.ham", 2); }), "");
	EXPECT_EQ(N_polygon_models, 168);
	ASSERT_EQ(fatal_message_of([] { bm_read_extra_robots("b.ham", 2); }), "");
	// One model placed at 166 again gives 167. Had the file been appended after the earlier
	// extras, the count would be 169.
	EXPECT_EQ(N_polygon_models, 167);
	EXPECT_FALSE(Polygon_models[167].model_data) << "freed";
	// A file that does not exist has no message of its own here; the load ends in the error of the
	// integer reader.
	EXPECT_EQ(fatal_message_of([] { bm_read_extra_robots("missing.ham", 1); }), "Error: Error reading int in PHYSFSX_readInt()");
}

TEST_F(extra, TruncatedMissionDataStopsWithAReadError)
{
	// Every list but the joints gets one entry, so the cuts are spread over the different sections
	// of the file while it stays short.
	qtools::mission_ham m;
	m.weapons = {weapon(1)};
	m.robots = {robot(2)};
	m.models = {model()};
	m.dying_models = {1};
	m.dead_models = {2};
	m.obj_bitmaps = {3};
	m.obj_bitmap_ptrs = {4};
	const std::string whole = qtools::write_mission_ham(m);
	std::vector<qtools::hog_file> files;
	// The cuts start with an empty file and go up in steps of 7 bytes. All of them are mounted at
	// once, so the game data is read a single time for the whole test.
	for (std::size_t n = 0; n < whole.size(); n += 7)
		files.push_back({"cut" + std::to_string(n) + ".ham", whole.substr(0, n)});
	files.push_back({"whole.ham", whole});
	start(files);
	for (std::size_t n = 0; n < whole.size(); n += 7) {
		const std::string name = "cut" + std::to_string(n) + ".ham";
		EXPECT_NE(fatal_message_of([&] { bm_read_extra_robots(name.c_str(), 1); }), "") << n;
	}
	// The uncut file must load, which shows that the errors above come from the cuts and not from
	// the records.
	EXPECT_EQ(fatal_message_of([] { bm_read_extra_robots("whole.ham", 1); }), "");
}

// ---- robot replacements

struct hxm_case {
	const char *name;
	// Shapes may use the number -100 for "one past the last" and, for robots, -99 for "the last",
	// because the table sizes are not known where the cases are written. The test puts in the real
	// numbers.
	std::function<void(qtools::hxm_file &, const extra &)> shape;
	// The fatal message, with %N standing for the number of robot types, joints or models.
	const char *fatal;
};

class Replacements : public extra, public ::testing::WithParamInterface<hxm_case> {};

TEST_P(Replacements, EntriesAreCheckedBeforeTheirRecords)
{
	qtools::hxm_file h;
	// The sizes come from a generated copy and not from the loaded tables, since the replacement
	// file must be written before start() reads the game data.
	qtools::ham_data d = qtools::complete_ham();
	const int robots = static_cast<int>(d.robots.size()), joints = static_cast<int>(d.joints.size()),
	          models = static_cast<int>(d.models.size());
	GetParam().shape(h, *this);
	// Just the two marks are exchanged. A -1 stays as it is, because the negative case needs it to
	// reach the loader.
	for (auto &[number, r] : h.robots)
		if (number == -100)
			number = robots;
		else if (number == -99)
			number = robots - 1;
	for (auto &[number, j] : h.joints)
		if (number == -100)
			number = joints;
	for (qtools::hxm_model &m : h.models)
		if (m.number == -100)
			m.number = models;
	start({{"level1.hxm", qtools::write_hxm(h)}});
	std::string want = *GetParam().fatal ? std::string("Error: ") + GetParam().fatal : "";
	// Capital letters become the last valid index and small ones the count. With 66 robot types,
	// "(%r) ... [0..%R]" turns into "(66) ... [0..65]". The search respects case, so the two loops
	// do not disturb each other, and a key that the message lacks is skipped.
	for (auto [key, n] : {std::pair{"%R", robots}, {"%J", joints}, {"%M", models}})
		if (const auto at = want.find(key); at != std::string::npos)
			want.replace(at, 2, std::to_string(n - 1));
	for (auto [key, n] : {std::pair{"%r", robots}, {"%j", joints}, {"%m", models}})
		if (const auto at = want.find(key); at != std::string::npos)
			want.replace(at, 2, std::to_string(n));
	// The loader is given the level's name and finds the .hxm file with the same base name; its
	// messages spell that name with .HXM.
	EXPECT_EQ(fatal_message_of([] { load_robot_replacements("level1.rl2"); }), want);
	// The flag is 1 after a complete load and still 0 when an entry was refused.
	EXPECT_EQ(Robot_replacements_loaded, want.empty());
}

// Each bound is tried just past its end, and for robots also at the last valid entry and below
// zero. In the object bitmap case 609 comes first and is accepted, so the message names 610.
INSTANTIATE_TEST_SUITE_P(
	Cases, Replacements,
	::testing::Values(
		hxm_case{"TheLastRobotTypeLoads", [](qtools::hxm_file &h, const extra &e) { h.robots = {{-99, e.robot(9)}}; }, ""},
		hxm_case{"OnePastTheRobotTypes", [](qtools::hxm_file &h, const extra &e) { h.robots = {{-100, e.robot(9)}}; },
		         "Robots number (%r) out of range in (level1.HXM).  Range = [0..%R]."},
		hxm_case{"ANegativeRobotType", [](qtools::hxm_file &h, const extra &e) { h.robots = {{-1, e.robot(9)}}; },
		         "Robots number (-1) out of range in (level1.HXM).  Range = [0..%R]."},
		hxm_case{"OnePastTheJoints", [](qtools::hxm_file &h, const extra &) { h.joints = {{-100, extra::joint(1)}}; },
		         "Robots joint (%j) out of range in (level1.HXM).  Range = [0..%J]."},
		hxm_case{"OnePastTheModels", [](qtools::hxm_file &h, const extra &e) { h.models = {{-100, e.model()}}; },
		         "Polygon model (%m) out of range in (level1.HXM).  Range = [0..%M]."},
		hxm_case{"ObjectBitmap610", [](qtools::hxm_file &h, const extra &) { h.obj_bitmaps = {{609, 1}, {610, 1}}; },
		         "Object bitmap number (610) out of range in (level1.HXM).  Range = [0..609]."},
		hxm_case{"ObjectBitmapPointer610", [](qtools::hxm_file &h, const extra &) { h.obj_bitmap_ptrs = {{610, 1}}; },
		         "Object bitmap pointer (610) out of range in (level1.HXM).  Range = [0..609]."},
		hxm_case{"WrongSignature", [](qtools::hxm_file &h, const extra &) { h.signature = "HMX?"; }, "ID of HXM! file incorrect"},
		hxm_case{"VersionZero", [](qtools::hxm_file &h, const extra &) { h.version = 0; }, "HXM! version too old (0)"}),
	[](const ::testing::TestParamInfo<hxm_case> &i) { return std::string(i.param.name); });

TEST_F(extra, ReplacementsOverwriteSingleEntries)
{
	qtools::hxm_file h;
	// An entry is the number of the slot followed by its record; a model entry also carries its
	// dying and dead model numbers, here 44 and 45.
	h.robots = {{2, robot(1234)}};
	h.joints = {{5, joint(9)}};
	h.models = {{3, model(), 44, 45}};
	// Object bitmaps and their pointers are bounded by 610, the size given in the refusals above,
	// so numbers as high as 600 and 601 are accepted.
	h.obj_bitmaps = {{600, 77}};
	h.obj_bitmap_ptrs = {{601, 78}};
	start({{"level2.hxm", qtools::write_hxm(h)}});
	load_robot_replacements("nothing.rl2");
	EXPECT_EQ(Robot_replacements_loaded, 0) << "no file, nothing read";
	ASSERT_EQ(fatal_message_of([] { load_robot_replacements("level2.rl2"); }), "");
	EXPECT_EQ(Robot_info[2].score_value, 1234);
	EXPECT_EQ(Robot_joints[5].jointnum, 9);
	EXPECT_EQ(Dying_modelnums[3], 44);
	EXPECT_EQ(Dead_modelnums[3], 45);
	EXPECT_TRUE(Polygon_models[3].model_data);
	EXPECT_EQ(ObjBitmaps[600].index, 77);
	EXPECT_EQ(ObjBitmapPtrs[601], 78);
	// Replacing writes into existing slots, so the number of robot types must not move.
	EXPECT_EQ(N_robot_types, base_robots);
	EXPECT_EQ(Robot_replacements_loaded, 1);
}

// ---- bitmap replacements

class Pog : public extra {
public:
	// The coding affects how the writer stores the picture; the pixels kept in the result stay
	// uncoded, so tests can compare them directly with what is shown.
	static qtools::pig_bitmap picture(int w, int h, int seed, qtools::pig_coding coding = qtools::pig_coding::plain)
	{
		qtools::pig_bitmap b = archive_test::plain("r" + std::to_string(seed), w, h, seed);
		b.coding = coding;
		return b;
	}
	// An entry whose last_time_used is -1 is empty, so this counts the merged textures currently
	// held.
	static int texmerge_entries()
	{
		int n = 0;
		for (int i = 0; i < num_cache_entries; ++i)
			n += Cache[i].last_time_used != -1;
		return n;
	}
};

TEST_F(Pog, ReplacedBitmapsShowTheFilesPixelsAndAreNeverPaged)
{
	qtools::pig_bitmap plain = picture(16, 8, 3), coded = picture(32, 32, 4, qtools::pig_coding::rle);
	// 0xc1 is 1100 0001 in binary and 0x2f is 0010 1111, so the two high bits are dropped and 0x01
	// remains.
	plain.flags = 0xc1;
	start({{"level1.pog", qtools::write_pog({2, 5}, {plain, coded}).bytes}, {"level2.pog", qtools::write_pog({3}, {plain}).bytes}});
	// Given a name first, so that the empty string found after the load shows that the loader
	// cleared it.
	std::strcpy(last_palette_loaded_pig, "groupa.256");
	archive_test::page_in(2);
	// A copy of the archive's pixels, taken before the replacement, for comparison once the block
	// has been freed.
	const std::vector<uint8_t> archive_two = archive_test::shown(GameBitmaps[2]);
	load_bitmap_replacements("level1.rl2");
	ASSERT_TRUE(Bitmap_replacement_data);
	EXPECT_EQ(archive_test::shown(GameBitmaps[2]), plain.pixels);
	EXPECT_EQ(GameBitmaps[2].bm_w, 16);
	EXPECT_EQ(GameBitmaps[2].bm_flags, 0x01) << "flags masked with 0x2f";
	EXPECT_EQ(archive_test::shown(GameBitmaps[5]), coded.pixels);
	// Offset 0 marks a bitmap that is not read from the archive; this is why the paging out below
	// must leave its pixels in place.
	EXPECT_EQ(GameBitmapOffset[5], 0);
	EXPECT_STREQ(last_palette_loaded_pig, "");
	piggy_bitmap_page_out_all();
	EXPECT_EQ(archive_test::shown(GameBitmaps[5]), coded.pixels) << "never paged out";
	// The next level's file frees the block: bitmap 2 shows the archive's pixels again.
	load_bitmap_replacements("level2.rl2");
	archive_test::page_in(2);
	EXPECT_EQ(archive_test::shown(GameBitmaps[2]), archive_two);
	EXPECT_EQ(archive_test::shown(GameBitmaps[3]), plain.pixels);
}

TEST_F(Pog, EmptyFileStillFlushesTheMergedTextures)
{
	start({{"level1.pog", qtools::write_pog({}, {}).bytes}});
	texmerge_init(10);
	ASSERT_TRUE(texmerge_get_cached_bitmap(1, 2));
	// One entry must exist before the load, or the zero afterwards would prove nothing. Merged
	// textures hold copies of bitmap pixels and would go on showing the old ones if they were
	// kept.
	ASSERT_EQ(texmerge_entries(), 1);
	load_bitmap_replacements("level1.rl2");
	EXPECT_EQ(texmerge_entries(), 0);
	texmerge_close();
}

struct pog_case {
	const char *name;
	// A function instead of a string, so the file is built when the case runs and not while the
	// table is set up.
	std::function<std::string()> file;
};

class PogRefused : public Pog, public ::testing::WithParamInterface<pog_case> {};

// A file that would replace the wrong bitmap or show memory outside its block is ignored whole.
TEST_P(PogRefused, TheWholeFileIsIgnored)
{
	start({{"level1.pog", GetParam().file()}});
	archive_test::page_in(2);
	// In the first two cases bitmap 2 is a valid target listed ahead of the bad one. Its unchanged
	// pixels show that nothing is applied until the whole file has been checked.
	const std::vector<uint8_t> before = archive_test::shown(GameBitmaps[2]);
	load_bitmap_replacements("level1.rl2");
	EXPECT_FALSE(Bitmap_replacement_data);
	EXPECT_EQ(archive_test::shown(GameBitmaps[2]), before);
	EXPECT_NE(GameBitmapOffset[2], 0);
}

INSTANTIATE_TEST_SUITE_P(
	Cases, PogRefused,
	::testing::Values(pog_case{"TargetPastTheArchive",
	                           [] { return qtools::write_pog({2, 2600}, {Pog::picture(4, 4, 1), Pog::picture(4, 4, 2)}).bytes; }},
	                  pog_case{"ThePlaceholder", [] { return qtools::write_pog({2, 0}, {Pog::picture(4, 4, 1), Pog::picture(4, 4, 2)}).bytes; }},
	                  pog_case{"DataPastTheBlock",
	                           [] {
		                           qtools::pig_bitmap b = Pog::picture(4, 4, 1);
		                           // A plain 4 by 4 picture takes 16 bytes; read from offset 10 it
		                           // would end at 26, beyond the 16 bytes of the block.
		                           b.data_offset = 10;
		                           return qtools::write_pog({2}, {b}).bytes;
	                           }},
	                  pog_case{"ACodedSizePastTheBlock",
	                           [] {
		                           std::string f = qtools::write_pog({2}, {Pog::picture(8, 8, 1, qtools::pig_coding::rle)}).bytes;
		                           // The header takes 12 bytes, the single target number 2 and the
		                           // single bitmap header 18, so byte 32 is the first of the
		                           // picture's data.
		                           f[12 + 2 + 18] = static_cast<char>(0x7f);  // the block's stated size
		                           return f;
	                           }},
	                  pog_case{"WrongSignature", [] { return qtools::write_pog({2}, {Pog::picture(4, 4, 1)}, "QPOH").bytes; }},
	                  pog_case{"WrongVersion", [] { return qtools::write_pog({2}, {Pog::picture(4, 4, 1)}, "QPOG", 2).bytes; }},
	                  pog_case{"ACountPastTheFile",
	                           [] {
		                           std::string f = qtools::write_pog({2}, {Pog::picture(4, 4, 1)}).bytes;
		                           // Byte 8 is the low byte of the count, after 4 bytes of
		                           // signature and 4 of version. Fifty bitmaps would need 50 * (2
		                           // + 18) = 1000 bytes of tables alone, far more than this file
		                           // has.
		                           f[8] = 50;
		                           return f;
	                           }}),
	[](const ::testing::TestParamInfo<pog_case> &i) { return std::string(i.param.name); });

TEST_F(Pog, TruncatedFilesReplaceNothingOutsideTheirBlock)
{
	const std::string whole = qtools::write_pog({2, 4}, {picture(8, 8, 1), picture(8, 8, 2, qtools::pig_coding::rle)}).bytes;
	std::vector<qtools::hog_file> files;
	// Every length from 0 to one byte short of the whole is tried, so a cut falls in the header,
	// the tables and the data of both a plain and a coded picture.
	for (std::size_t n = 0; n < whole.size(); ++n)
		files.push_back({"cut" + std::to_string(n) + ".pog", whole.substr(0, n)});
	start(files);
	for (std::size_t n = 0; n < whole.size(); ++n) {
		load_bitmap_replacements(("cut" + std::to_string(n) + ".rl2").c_str());
		EXPECT_FALSE(Bitmap_replacement_data) << n;
	}
}

// ---- extra object bitmaps and the exit models

class Exit : public extra {
protected:
	// A 64 by 64 picture in colours of the current palette (the first 216), so that the
	// conversion keeps them; with masking 2, colour 7 is transparent.
	static std::string picture(int seed, int size = 64, int masking = 0)
	{
		qtools::iff_picture p;
		p.width = p.height = size;
		p.masking = masking;
		p.transparent_color = 7;
		// All values lie below 216, so a 255 in the converted bitmap can come only from the
		// transparent colour.
		for (int i = 0; i < size * size; ++i)
			p.pixels.push_back(static_cast<uint8_t>((i * 13 + seed) % 216));
		// The palette's levels have 6 bits and the picture file's have 8, hence the shift by 2:
		// level 63 becomes 252.
		const qtools::palette_colors cube = qtools::cube_palette();
		for (int c = 0; c < 256; ++c)
			p.colors.push_back({static_cast<uint8_t>(cube[c * 3] << 2), static_cast<uint8_t>(cube[c * 3 + 1] << 2),
			                    static_cast<uint8_t>(cube[c * 3 + 2] << 2)});
		return qtools::write_iff(p);
	}
	static std::vector<qtools::hog_file> pictures()
	{
		// The .bbm of the exit models, of which just rbot061 has a transparent colour. rbot063
		// must stay last, because a test below removes it with pop_back().
		return {{"steel1.bbm", picture(1)}, {"rbot061.bbm", picture(2, 64, 2)}, {"rbot062.bbm", picture(3)},
		        {"rbot063.bbm", picture(4)}};
	}
};

TEST_F(Exit, ModelsFromExitHamTakeSixNewObjectBitmaps)
{
	std::vector<qtools::hog_file> files = pictures();
	files.push_back({"exit.ham", qtools::write_exit_ham(model(), model())});
	start(files);
	const int s = N_ObjBitmaps;
	ASSERT_EQ(load_exit_models(), 1);
	EXPECT_EQ(N_ObjBitmaps, s + 6);
	EXPECT_EQ(exit_modelnum, base_models);
	EXPECT_EQ(destroyed_exit_modelnum, base_models + 1);
	EXPECT_EQ(N_polygon_models, base_models + 2);
	// Each model uses three consecutive object bitmaps, the first from s and the destroyed one
	// from s + 3, which accounts for the six new entries made from four pictures.
	EXPECT_EQ(Polygon_models[exit_modelnum].first_texture, s);
	EXPECT_EQ(Polygon_models[destroyed_exit_modelnum].first_texture, s + 3);
	EXPECT_TRUE(Polygon_models[destroyed_exit_modelnum].model_data);
	// The pictures' pixels in the current palette; the transparent colour becomes 255.
	const grs_bitmap &steel = GameBitmaps[ObjBitmaps[ObjBitmapPtrs[s]].index];
	// Pixel i of seed 1 is (i * 13 + 1) % 216: pixel 0 gives 1 and pixel 5 gives 66. The
	// conversion must keep these numbers.
	EXPECT_EQ(steel.bm_data[0], 1);
	EXPECT_EQ(steel.bm_data[5], 66);
	const grs_bitmap &masked = GameBitmaps[ObjBitmaps[ObjBitmapPtrs[s + 1]].index];
	int transparent = 0, want = 0;
	for (int i = 0; i < 64 * 64; ++i) {
		transparent += masked.bm_data[i] == 255;
		// With seed 2, pixel 17 gives 223 % 216 = 7, and so does every 216th pixel after it, which
		// makes 19 in 4096.
		want += (i * 13 + 2) % 216 == 7;
	}
	EXPECT_GT(want, 0);
	EXPECT_EQ(transparent, want);
	// Loading again frees the earlier ones first.
	ASSERT_EQ(load_exit_models(), 1);
	// Still s + 6 and not s + 12, so the second load has reused the places of the first.
	EXPECT_EQ(N_ObjBitmaps, s + 6);
	EXPECT_EQ(N_polygon_models, base_models + 2);
	bm_free_extra_objbitmaps();
	EXPECT_EQ(N_ObjBitmaps, s);
	// Freeing also takes back the game bitmaps that held the pictures: the next extra one goes
	// right behind the archive's own.
	EXPECT_EQ(extra_bitmap_num, Num_bitmap_files);
}

TEST_F(Exit, WithoutASourceTheLogSaysSo)
{
	start(pictures());
	// The pictures are there but no file with the models, so the load reports 0 and adds no
	// models.
	EXPECT_EQ(load_exit_models(), 0);
	EXPECT_TRUE(logged("Can't load exit models!"));
	EXPECT_EQ(N_polygon_models, base_models);
}

TEST_F(Exit, AMissingPictureStopsTheModels)
{
	std::vector<qtools::hog_file> files = pictures();
	// Removes rbot063.bbm, so the models themselves can be found and the load fails on a picture.
	files.pop_back();
	files.push_back({"exit.ham", qtools::write_exit_ham(model(), model())});
	start(files);
	EXPECT_EQ(load_exit_models(), 0);
	EXPECT_TRUE(logged("Can't load exit models!"));
	EXPECT_TRUE(logged("Error loading exit model bitmap <rbot063.bbm> - IFF error:"));
}

TEST_F(Exit, AnObjectBitmapMustBe64By64)
{
	start({{"steel1.bbm", picture(1, 32)}});
	// A wrong size is fatal, unlike a missing picture, which makes load_exit_models() return 0.
	EXPECT_EQ(fatal_message_of([] { bm_load_extra_objbitmap("steel1.bbm"); }), "Error: Bitmap <steel1.bbm> is not 64x64");
}

TEST_F(Exit, TheFirstGamesArchiveOfItsOneLengthHoldsTheModels)
{
	std::string q1(static_cast<std::size_t>(Q1_EXIT_ARCHIVE_LENGTH), '\0');
	const std::string records = qtools::write_records(qtools::polymodel_layout(), {model().record, model().record});
	// Overwrites exactly as many bytes as it inserts, so the archive keeps the length by which it
	// is recognised. The same holds for the model code below.
	q1.replace(Q1_EXIT_RECORDS_AT, records.size(), records);
	// The code of both models lies back to back, in the order of their records.
	const std::string code = model().code + model().code;
	q1.replace(Q1_EXIT_DATA_AT, code.size(), code);
	std::vector<qtools::hog_file> files = pictures();
	files.push_back({"quelvor.pig", q1});
	start(files);
	ASSERT_EQ(load_exit_models(), 1);
	EXPECT_EQ(N_polygon_models, base_models + 2);
	EXPECT_TRUE(Polygon_models[exit_modelnum].model_data);
}

} // namespace

namespace {

TEST_F(extra, TheDemonstrationMissionsSecondLevelShowsATextureOfItsOwn)
{
	const qtools::demo_manifest demo = qtools::make_demo_manifest();
	const qtools::pog_result pog = qtools::demo_bitmap_replacements(demo);
	start({{qtools::DEMO_POG_FILE, pog.bytes}});
	// The picture is expected on the bitmap of the first texture, which is paged in so that its
	// archive pixels can be kept for the comparison.
	const int target = Textures[0].index;
	archive_test::page_in(target);
	const std::vector<uint8_t> before = archive_test::shown(GameBitmaps[target]);
	load_bitmap_replacements("q2run-2.rl2");
	// Stops the test before entries[0] is used if the list has another length.
	ASSERT_EQ(pog.entries.size(), 1u);
	EXPECT_EQ(archive_test::shown(GameBitmaps[target]), pog.entries[0].pixels);
	// The replacement must also differ from the archive's picture, or the player would see no
	// change.
	EXPECT_NE(archive_test::shown(GameBitmaps[target]), before);
}

} // namespace
