// The game-data records of level files read as the level writer lays them out: triggers in the
// current layout and the two older ones (their flags give the type), the reactor's sides, robot
// makers in both layouts and flickering lights; the saved-game readers of whole records in the
// other byte order; and the resets the level loader calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "fatal.h"
#include "game/flicker.h"
#include "level_writer.h"
#include "record_writer.h"
#include "util/physfsx.h"
#include "util/vfs_fixture.h"
#include "world/fuelcen.h"
#include "world/lighting.h"
#include "world/mine.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

// Each record test builds the bytes of known values, stores them through open(), runs a reader on
// the open file and compares the fields with what was put in. Input for the byte-swapping readers
// first goes through reversed(), which needs the field sizes in stored order; they are listed by
// hand or derived from a layout by sizes_of(). The readers take up the stream where the last read
// ended, so several tests use one file twice, for a good read and then for one that runs out of
// data and must be fatal. The flag table and the resets need no file and work on plain values and
// global arrays.
class LevelRecords : public vfs_test::vfs {
protected:
	PHYSFSX_file open(const std::string &name, const std::string &bytes)
	{
		put(name, bytes);
		return PHYSFSX_file(PHYSFSX_openReadBuffered(name.c_str()));
	}
};

// Every multi-byte field reversed in place, the sizes repeating record by record.
std::string reversed(std::string bytes, const std::vector<int> &sizes)
{
	// The step to the next field uses the old f, then f wraps to 0, so one record's sizes serve
	// any number of records: with sizes 1, 2 the bytes abcdef become acbdfe. The bytes must end on
	// a field boundary, or the last reverse would run past the end of the string.
	for (std::size_t at = 0, f = 0; at < bytes.size(); at += static_cast<std::size_t>(sizes[f]), f = (f + 1) % sizes.size())
		std::reverse(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + sizes[f]);
	return bytes;
}

std::vector<int> sizes_of(const qtools::record_layout &layout)
{
	// An array field gives one entry per element, so that each element is reversed by itself and
	// not the array as a whole.
	std::vector<int> s;
	for (const qtools::record_field &f : layout)
		for (int k = 0; k < f.count; ++k)
			s.push_back(qtools::field_size(f.kind));
	return s;
}

TEST(TriggerFlags, TheFirstTestThatHoldsGivesTheType)
{
	// The first twelve rows have one bit each. Combined bits then pin the order of the tests: 0x48
	// is 0x40 and 0x8 and gives the exit, so the exit is tested before the matcen. Flags that
	// match no test, such as 0 or 0x4000, end as TT_OPEN_DOOR, and a negative value is still
	// judged by its lower bits.
	const std::pair<int, int> rows[] = {
		{0x1, TT_OPEN_DOOR},      {0x2, TT_OPEN_DOOR},         {0x4, TT_OPEN_DOOR},       {0x8, TT_EXIT},
		{0x40, TT_MATCEN},        {0x80, TT_ILLUSION_OFF},     {0x100, TT_SECRET_EXIT},   {0x200, TT_ILLUSION_ON},
		{0x400, TT_UNLOCK_DOORS}, {0x800, TT_OPEN_WALL},       {0x1000, TT_CLOSE_WALL},   {0x2000, TT_ILLUSORY_WALL},
		{0, TT_OPEN_DOOR},        {0x10 | 0x20, TT_OPEN_DOOR}, {0x48, TT_EXIT},           {0x9, TT_OPEN_DOOR},
		{0x180, TT_ILLUSION_OFF}, {0x3000, TT_CLOSE_WALL},     {0x4000, TT_OPEN_DOOR},    {-0x8000 | 0x200, TT_ILLUSION_ON},
	};
	for (const auto &[flags, type] : rows)
		EXPECT_EQ(trigger_type_from_flags(flags), type) << std::hex << flags;
}

// The version picks the layout and the reader, stored is what goes into the file, and the last
// three fields are what the current trigger must hold after any conversion.
struct trigger_case {
	const char *name;
	int version;
	qtools::level_record stored;
	int type, flags, num_links;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// struct's raw bytes.
void PrintTo(const trigger_case &c, std::ostream *os)
{
	*os << c.name;
}

// Fills the fields that come through unchanged in every version. The segments run from 100 to 109,
// so a link read into the wrong slot shows; type, flags and count are left to the caller.
qtools::level_record links(qtools::level_record r)
{
	r.set("value", 0x12345).set("time", -0x30000);
	for (int k = 0; k < 10; ++k)
		r.set("seg", 100 + k, k).set("side", k % 6, k);
	return r;
}

class TriggerLayouts : public LevelRecords, public ::testing::WithParamInterface<trigger_case> {};

TEST_P(TriggerLayouts, ReadIntoTheCurrentForm)
{
	const trigger_case &c = GetParam();
	const qtools::level_layout layout = qtools::trigger_record_layout(c.version);
	const std::string bytes = qtools::level_record_bytes(layout, c.stored);
	ASSERT_EQ(bytes.size(), c.version >= 30 ? 52u : 54u);
	// The second record has only 30 bytes. In the current layout that is 12 bytes of leading
	// fields and nine of the twenty link shorts, so the next read fails on a short.
	PHYSFSX_file f = open("t.bin", bytes + bytes.substr(0, 30));
	trigger t{};
	if (c.version >= 31)
		trigger_read(&t, f.get());
	else if (c.version == 30) {
		v30_trigger old{};
		v30_trigger_read(&old, f.get());
		trigger_from_v30(&t, old);
	} else {
		v29_trigger old{};
		v29_trigger_read(&old, f.get());
		trigger_from_v29(&t, old);
	}
	EXPECT_EQ(t.type, c.type);
	EXPECT_EQ(t.flags, c.flags);
	EXPECT_EQ(t.num_links, c.num_links);
	EXPECT_EQ(t.value, 0x12345);
	EXPECT_EQ(t.time, -0x30000);
	// All ten slots are checked although no case has more than five links: the readers must not
	// stop at num_links, or the next record would start at the wrong place.
	for (int k = 0; k < 10; ++k) {
		EXPECT_EQ(t.seg[k], 100 + k);
		EXPECT_EQ(t.side[k], k % 6);
	}
	// The rest of a record cut short is fatal with the reader's message.
	const std::string fatal = fatal_message_of([&] {
		if (c.version >= 31)
			trigger_read(&t, f.get());
		else if (c.version == 30) {
			v30_trigger old{};
			v30_trigger_read(&old, f.get());
		} else {
			v29_trigger old{};
			v29_trigger_read(&old, f.get());
		}
	});
	EXPECT_EQ(fatal, "Error: Error reading short in PHYSFSX_readShort()");
}

// In the older cases the type comes from the flags alone: 0x28 is 0x20, which becomes TF_ONE_SHOT,
// and 0x8, the exit, while the stored type 77 and link_num 9 are dropped. The names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Versions, TriggerLayouts,
	::testing::Values(
		trigger_case{"current", 31, links(qtools::level_record().set("type", 9).set("flags", 5).set("num_links", 4)), 9, 5, 4},
		trigger_case{"v30_exit_before_matcen", 30, links(qtools::level_record().set("flags", 0x48).set("num_links", 2)),
		             TT_EXIT, 0, 2},
		trigger_case{"v30_one_shot", 30, links(qtools::level_record().set("flags", 0x20 | 0x400).set("num_links", 1)),
		             TT_UNLOCK_DOORS, TF_ONE_SHOT, 1},
		trigger_case{"v29_exit_one_shot", 29,
		             links(qtools::level_record().set("type", 77).set("flags", 0x28).set("link_num", 9).set("num_links", 3)),
		             TT_EXIT, TF_ONE_SHOT, 3},
		// The count's low byte.
		trigger_case{"v22_count_low_byte", 22, links(qtools::level_record().set("flags", 0x2000).set("num_links", 0x0105)),
		             TT_ILLUSORY_WALL, 0, 5}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(LevelRecords, TriggersOfSavedGamesReadWholeInEitherByteOrder)
{
	const qtools::level_record r = links(qtools::level_record().set("type", 12).set("flags", 2).set("num_links", 7));
	const std::string le = qtools::level_record_bytes(qtools::trigger_record_layout(31), r);
	// Four single bytes, two fields of four bytes and twenty shorts make 52 bytes, exactly one
	// record, so the sizes wrap where the next record begins.
	std::vector<int> sizes = {1, 1, 1, 1, 4, 4};
	sizes.insert(sizes.end(), 20, 2);
	for (int swap : {0, 1}) {
		SCOPED_TRACE(swap);
		// The tail is one byte short of a third record. It is left unreversed, as nothing of it
		// may count.
		PHYSFSX_file f = open("t.bin", (swap ? reversed(le + le, sizes) : le + le) + le.substr(0, 51));
		trigger t[3] = {};
		t[2].value = 99;
		ASSERT_EQ(trigger_read_n_swap(t, 3, swap, f.get()), 2) << "only whole records";
		EXPECT_EQ(t[2].value, 99);
		for (const trigger &x : {t[0], t[1]}) {
			EXPECT_EQ(x.type, 12);
			EXPECT_EQ(x.flags, 2);
			EXPECT_EQ(x.num_links, 7);
			EXPECT_EQ(x.value, 0x12345);
			EXPECT_EQ(x.time, -0x30000);
			EXPECT_EQ(x.seg[9], 109);
			EXPECT_EQ(x.side[4], 4);
		}
		// Swapping must be its own inverse, so two swaps have to give back the same bytes.
		trigger again = t[0];
		trigger_swap(&again, 1);
		trigger_swap(&again, 1);
		EXPECT_EQ(std::memcmp(&again, &t[0], sizeof again), 0);
	}
}

TEST_F(LevelRecords, ReactorSidesReadOverOneRecordAndWriteBack)
{
	qtools::level_record a, b;
	a.set("num_links", 2).set("seg", {4, 5}).set("side", {1, 3});
	b.set("num_links", 3).set("seg", {7, 8, 9}).set("side", {0, 2, 5});
	const qtools::level_layout l = qtools::reactor_triggers_layout();
	const std::string ab = qtools::level_record_bytes(l, a) + qtools::level_record_bytes(l, b);
	ASSERT_EQ(ab.size(), 84u);
	{
		PHYSFSX_file f = open("r.bin", ab);
		control_center_triggers cct{};
		// The count is of records in the file, while cct is a single struct: this call is valid
		// only because the reader doesn't move its pointer on.
		control_center_triggers_read_n(&cct, 2, f.get());
		EXPECT_EQ(cct.num_links, 3) << "the second read is over the first";
		EXPECT_EQ(std::vector<int>(cct.seg, cct.seg + 4), (std::vector<int>{7, 8, 9, 0}));
		EXPECT_EQ(std::vector<int>(cct.side, cct.side + 3), (std::vector<int>{0, 2, 5}));
		EXPECT_EQ(fatal_message_of([&] { control_center_triggers_read_n(&cct, 1, f.get()); }),
		          "Error: Error reading short in PHYSFSX_readShort()");

		PHYSFS_File *w = PHYSFS_openWrite("w.bin");
		ASSERT_EQ(control_center_triggers_write(&cct, w), 1);
		// The file is closed before get() reads it back, so that everything written has reached
		// it.
		PHYSFS_close(w);
		EXPECT_EQ(get("w.bin"), qtools::level_record_bytes(l, b));
	}
	// A record is 21 shorts, 42 bytes. Unlike the plain reader, this one fills an array, and the
	// stray byte at the end must not change the count.
	PHYSFSX_file f = open("r.be", reversed(ab, std::vector<int>(21, 2)) + "x");
	control_center_triggers two[2] = {};
	ASSERT_EQ(control_center_triggers_read_n_swap(two, 2, 1, f.get()), 2);
	EXPECT_EQ(two[0].num_links, 2);
	EXPECT_EQ(two[0].side[1], 3);
	EXPECT_EQ(two[1].seg[2], 9);
}

TEST_F(LevelRecords, RobotMakersInBothLayoutsAndTheirSavedForms)
{
	qtools::level_record r;
	r.set("robot_flags", {0x80000001, 0x7}).set("hit_points", 0x1f40000).set("interval", 0x50000);
	r.set("segnum", 12).set("fuelcen_num", -3);
	for (int version : {26, 27}) {
		SCOPED_TRACE(version);
		const qtools::level_layout l = qtools::matcen_record_layout(version);
		const std::string bytes = qtools::level_record_bytes(l, r);
		ASSERT_EQ(bytes.size(), version > 26 ? 20u : 16u);
		PHYSFSX_file f = open("m.bin", bytes);
		matcen_info m{};
		// A junk value beforehand shows that the old reader clears the second word, which its
		// 16-byte record lacks, and doesn't just leave it alone.
		m.robot_flags[1] = 0xdead;
		(version > 26 ? matcen_info_read : old_matcen_info_read)(&m, f.get());
		EXPECT_EQ(m.robot_flags[0], 0x80000001u);
		EXPECT_EQ(m.robot_flags[1], version > 26 ? 7u : 0u);
		EXPECT_EQ(m.hit_points, 0x1f40000);
		EXPECT_EQ(m.interval, 0x50000);
		EXPECT_EQ(m.segnum, 12);
		EXPECT_EQ(m.fuelcen_num, -3);
		// The only record is used up, so this read fails at its first int, whichever version was
		// written.
		EXPECT_EQ(fatal_message_of([&] { matcen_info_read(&m, f.get()); }), "Error: Error reading int in PHYSFSX_readInt()");

		// The writer writes the same layout back; version 26 without the second word.
		m.robot_flags[1] = 7;
		PHYSFS_File *w = PHYSFS_openWrite("w.bin");
		ASSERT_EQ(matcen_info_write(&m, version, w), 1);
		PHYSFS_close(w);
		EXPECT_EQ(get("w.bin"), bytes);
	}

	using qtools::field_kind;
	const qtools::record_layout matcen = {{"flags", field_kind::s32, 2}, {"hp", field_kind::fix}, {"interval", field_kind::fix},
	                                      {"segnum", field_kind::s16},   {"fuelcen", field_kind::s16}};
	const qtools::record_layout station = {{"type", field_kind::s32},     {"segnum", field_kind::s32}, {"flag", field_kind::s8},
	                                       {"enabled", field_kind::s8},   {"lives", field_kind::s8},   {"pad", field_kind::s8},
	                                       {"capacity", field_kind::fix}, {"max", field_kind::fix},    {"timer", field_kind::fix},
	                                       {"disable", field_kind::fix},  {"center", field_kind::fix, 3}};
	// The values are indexed by element, not by field: the two flag words are mv[0] and mv[1], so
	// the interval is mv[3], and the three parts of the centre are sv[10] to sv[12].
	const qtools::record_values mv = qtools::sample_values(matcen, 1), sv = qtools::sample_values(station, 2);
	PHYSFSX_file fm = open("m.be", reversed(qtools::write_records(matcen, {mv}), sizes_of(matcen)));
	PHYSFSX_file fs = open("s.be", reversed(qtools::write_records(station, {sv, sv}), sizes_of(station)));
	matcen_info m{};
	fuelcen st[3] = {};
	ASSERT_EQ(matcen_info_read_n_swap(&m, 1, 1, fm.get()), 1);
	// Three stations are asked for and two are stored; the result is the number read.
	ASSERT_EQ(fuelcen_read_n_swap(st, 3, 1, fs.get()), 2);
	EXPECT_EQ(static_cast<int32_t>(m.robot_flags[1]), mv[1]);
	EXPECT_EQ(m.interval, mv[3]);
	EXPECT_EQ(m.fuelcen_num, mv[5]);
	for (int i = 0; i < 2; ++i) {
		EXPECT_EQ(st[i].type, sv[0]);
		EXPECT_EQ(st[i].segnum, sv[1]);
		EXPECT_EQ(st[i].flag, sv[2]);
		EXPECT_EQ(st[i].pad, sv[5]);
		EXPECT_EQ(st[i].disable_time, sv[9]);
		EXPECT_EQ(st[i].center.z, sv[12]);
	}
}

TEST_F(LevelRecords, FlickeringLightsReadFieldByFieldAndStopAtAShortRead)
{
	qtools::level_record r;
	r.set("segnum", -2).set("sidenum", 5).set("mask", 0xf0f0000f).set("timer", 0x8000).set("delay", -0x4000);
	const std::string bytes = qtools::level_record_bytes(qtools::flickering_light_layout(), r);
	ASSERT_EQ(bytes.size(), 16u);
	PHYSFSX_file f = open("f.bin", bytes);
	flickering_light fl{};
	flickering_light_read(&fl, f.get());
	EXPECT_EQ(fl.segnum, -2);
	EXPECT_EQ(fl.sidenum, 5);
	EXPECT_EQ(fl.mask, 0xf0f0000fu);
	EXPECT_EQ(fl.timer, 0x8000);
	EXPECT_EQ(fl.delay, -0x4000);
	// The cuts fall inside each field in turn: segnum takes bytes 0 and 1, sidenum 2 and 3, mask 4
	// to 7, timer 8 to 11 and delay 12 to 15. A cut at 6 therefore leaves half the mask, and the
	// message names an int.
	const std::pair<std::size_t, const char *> cuts[] = {{1, "short"}, {3, "short"}, {6, "int"}, {9, "fix"}, {15, "fix"}};
	for (const auto &[cut, kind] : cuts) {
		PHYSFSX_file c = open("cut.bin", bytes.substr(0, cut));
		const std::string reader = std::string(kind) == "short" ? "Short" : std::string(kind) == "int" ? "Int" : "Fix";
		EXPECT_EQ(fatal_message_of([&] { flickering_light_read(&fl, c.get()); }),
		          "Error: Error reading " + std::string(kind) + " in PHYSFSX_read" + reader + "()")
		    << cut;
	}
}

TEST(LevelResets, WallsPastTheCountAndLightsOfTheMine)
{
	// Every wall starts with values that differ from the reset ones, so both a missed field and
	// one cleared by mistake show up.
	for (wall &w : Walls)
		w = {1, 2, 3, 4, WALL_DOOR, 0xff, 2, 5, 6, 8, 1, 2};
	Num_walls = 2;
	reset_walls();
	EXPECT_EQ(Walls[1].type, WALL_DOOR) << "the level's walls stay";
	EXPECT_EQ(Walls[1].trigger, 5);
	// The first wall past the count, one further on and the last of the array, to catch a loop
	// that starts or ends one off.
	for (int i : {2, 100, MAX_WALLS - 1}) {
		const wall &w = Walls[i];
		EXPECT_EQ(std::vector<int>({w.type, w.flags, w.hps, w.trigger, w.clip_num}),
		          std::vector<int>({WALL_NORMAL, 0, 0, -1, -1}))
		    << i;
		EXPECT_EQ(w.segnum, 1) << "the rest of the record stays";
	}

	std::fill(std::begin(Light_subtracted), std::end(Light_subtracted), 0x3f);
	// The highest index is itself a segment in use, so entries 0 to 4 are cleared and 5 is the
	// first to keep its value.
	Highest_segment_index = 4;
	clear_light_subtracted();
	EXPECT_EQ(Light_subtracted[0], 0);
	EXPECT_EQ(Light_subtracted[4], 0);
	EXPECT_EQ(Light_subtracted[5], 0x3f);
	// With -1 a loop up to and including the highest index runs zero times, so the global is left
	// describing a mine without segments.
	Highest_segment_index = -1;
}

} // namespace
