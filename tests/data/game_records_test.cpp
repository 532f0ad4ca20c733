// The game data file's records of weapons, powerups, clips, effect clips and reactors, read
// from our writer's layouts field by field; older weapon records and their defaults; counts
// kept within their records' slots; short reads at every length.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fatal.h"
#include "record_fields.h"
#include "data/eclip.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "record_writer.h"
#include "util/physfsx.h"
#include "util/vfs_fixture.h"

namespace {

using namespace record_fields;
using qtools::record_layout;
using qtools::record_values;

template <class R>
void expect_fields(const record_layout &layout, const record_fields::accessors<R> &fields,
                   const std::vector<record_values> &written, const R *read)
{
	// Both sides are turned into manifests by the same layout and then compared. The array behind
	// read must hold at least as many records as were written.
	EXPECT_EQ(record_fields::read_manifest(layout, fields, written.size(), read), qtools::records_manifest(layout, written));
}

class GameRecords : public vfs_test::vfs {
protected:
	// Writes the records and reads them back with `read` from a fresh file.
	template <class F> std::string read_back(const std::string &bytes, F read)
	{
		put("records", bytes);
		PHYSFSX_file f{PHYSFS_openRead("records")};
		// A fatal error is caught and handed back as text, so callers expect "" for a clean read.
		std::string message = fatal_message_of([&] { read(f.get()); });
		// Checks that the reader took exactly the bytes of its records. One that skipped or added
		// a field could otherwise go unnoticed at the end of the file.
		EXPECT_EQ(PHYSFS_tell(f.get()), static_cast<PHYSFS_sint64>(bytes.size())) << "the reader stopped elsewhere";
		return message;
	}
};

TEST_F(GameRecords, WeaponRecordsOfTheCurrentVersionKeepEveryField)
{
	const record_layout layout = qtools::weapon_layout(3);
	ASSERT_EQ(qtools::record_size(layout), 125u);
	const std::vector<record_values> written = samples(layout, 3);
	weapon_info read[3];
	ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) {
		EXPECT_EQ(weapon_info_read_n(read, 3, f, 3), 3);
	}), "");
	expect_fields(layout, weapon_fields, written, read);
}

TEST_F(GameRecords, OlderWeaponRecordsTakeTheirMissingFieldsByType)
{
	const record_layout layout = qtools::weapon_layout(2);
	// Seven bytes less than the 125 of version 3. The loop below checks what the reader puts into
	// the fields that the older record does not have.
	ASSERT_EQ(qtools::record_size(layout), 118u);
	// Forty records make the types run from 0 to 39, which includes 17 and 38, the two with a
	// child weapon of their own.
	const std::vector<record_values> written = samples(layout, 40);
	std::vector<weapon_info> read(40);
	ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) {
		EXPECT_EQ(weapon_info_read_n(read.data(), 40, f, 2), 40);
	}), "");
	expect_fields(layout, weapon_fields, written, read.data());
	for (int type = 0; type < 40; ++type) {
		SCOPED_TRACE(type);
		// Type 17 gets 19, type 38 gets 47, and all others get -1. The damage scale becomes F1_0,
		// which is 1.0 in fixed point, and the high resolution picture repeats the normal one.
		EXPECT_EQ(read[type].child_weapon, type == 17 ? 19 : type == 38 ? 47 : -1);
		EXPECT_EQ(read[type].net_damage_scale, F1_0);
		EXPECT_EQ(read[type].hires_picture.index, read[type].picture.index);
	}
}

TEST_F(GameRecords, PowerupClipEffectAndReactorRecordsKeepEveryField)
{
	{
		const record_layout layout = qtools::powerup_layout();
		ASSERT_EQ(qtools::record_size(layout), 16u);
		const std::vector<record_values> written = samples(layout, 2);
		powerup_type_info read[2];
		ASSERT_EQ(read_back(qtools::write_records(layout, written),
		                    [&](PHYSFS_File *f) { EXPECT_EQ(powerup_type_info_read_n(read, 2, f), 2); }),
		          "");
		expect_fields(layout, powerup_fields, written, read);
	}
	{
		const record_layout layout = qtools::vclip_layout();
		ASSERT_EQ(qtools::record_size(layout), 82u);
		std::vector<record_values> written = samples(layout, 2);
		// The sample value is replaced because the reader corrects counts outside the range, and
		// the comparison would then fail. 30 and 0 must come back unchanged, whereas 31 and -1 are
		// corrected in the next test.
		written[0][qtools::value_index(layout, "num_frames")] = 30;
		written[1][qtools::value_index(layout, "num_frames")] = 0;
		vclip read[2];
		ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) { EXPECT_EQ(vclip_read_n(read, 2, f), 2); }), "");
		expect_fields(layout, vclip_fields, written, read);
	}
	{
		const record_layout layout = qtools::eclip_layout();
		ASSERT_EQ(qtools::record_size(layout), 130u);
		std::vector<record_values> written = samples(layout, 2);
		// The clip inside an effect has a frame count too, so it also needs a value that the
		// reader leaves alone.
		for (record_values &v : written)
			v[qtools::value_index(layout, "vc.num_frames")] = 7;
		eclip read[2];
		ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) { EXPECT_EQ(eclip_read_n(read, 2, f), 2); }), "");
		expect_fields(layout, eclip_fields(), written, read);
	}
	{
		const record_layout layout = qtools::reactor_layout();
		ASSERT_EQ(qtools::record_size(layout), 200u);
		std::vector<record_values> written = samples(layout, 2);
		// Gun counts of 8 and 3 are within the slots and must be kept; the next test shows 9 being
		// reduced.
		written[0][qtools::value_index(layout, "n_guns")] = 8;
		written[1][qtools::value_index(layout, "n_guns")] = 3;
		reactor read[2];
		ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) { EXPECT_EQ(reactor_read_n(read, 2, f), 2); }), "");
		expect_fields(layout, reactor_fields, written, read);
	}
}

// Counts that bound a record's own arrays are kept within them.
TEST_F(GameRecords, FrameAndGunCountsStayWithinTheirSlots)
{
	const record_layout clip = qtools::vclip_layout();
	std::vector<record_values> clips = samples(clip, 2);
	// One count is above the slots and one below zero. Neither is fatal: the first is lowered to
	// VCLIP_MAX_FRAMES and the second raised to 0, so loops over the frames stay inside the array.
	clips[0][qtools::value_index(clip, "num_frames")] = 31;
	clips[1][qtools::value_index(clip, "num_frames")] = -1;
	vclip vc[2];
	ASSERT_EQ(read_back(qtools::write_records(clip, clips), [&](PHYSFS_File *f) { vclip_read_n(vc, 2, f); }), "");
	EXPECT_EQ(vc[0].num_frames, VCLIP_MAX_FRAMES);
	EXPECT_EQ(vc[1].num_frames, 0);

	const record_layout gun = qtools::reactor_layout();
	std::vector<record_values> guns = samples(gun, 2);
	// The reactor's guns follow the same rule: 9 becomes MAX_CONTROLCEN_GUNS and -5 becomes 0.
	guns[0][qtools::value_index(gun, "n_guns")] = 9;
	guns[1][qtools::value_index(gun, "n_guns")] = -5;
	reactor rc[2];
	ASSERT_EQ(read_back(qtools::write_records(gun, guns), [&](PHYSFS_File *f) { reactor_read_n(rc, 2, f); }), "");
	EXPECT_EQ(rc[0].n_guns, MAX_CONTROLCEN_GUNS);
	EXPECT_EQ(rc[1].n_guns, 0);
}

TEST_F(GameRecords, RobotGunsAndWallAnimationFramesStayWithinTheirSlots)
{
	const record_layout robot = qtools::robot_info_layout();
	ASSERT_EQ(qtools::record_size(robot), 480u);
	std::vector<record_values> robots = samples(robot, 2);
	qtools::set_value(robots[0], robot, "n_guns", 9);
	// Submodel 9 is the highest that is kept; 10 and 255 are replaced by 0, which gives the 1, 9,
	// 0, 0 expected below.
	qtools::set_values(robots[0], robot, "gun_submodels", {1, 9, 10, 255, 0, 0, 0, 0});
	qtools::set_value(robots[1], robot, "n_guns", -3);
	robot_info ri[2];
	ASSERT_EQ(read_back(qtools::write_records(robot, robots), [&](PHYSFS_File *f) { robot_info_read_n(ri, 2, f); }), "");
	EXPECT_EQ(ri[0].n_guns, MAX_GUNS);
	EXPECT_EQ(std::vector<int>(ri[0].gun_submodels, ri[0].gun_submodels + 4), (std::vector<int>{1, 9, 0, 0}));
	// No guns is a count the animation code knows.
	EXPECT_EQ(ri[1].n_guns, -3);

	const record_layout anim = qtools::wclip_layout();
	ASSERT_EQ(qtools::record_size(anim), 126u);
	std::vector<record_values> anims = samples(anim, 2);
	// The frame count 51 is lowered to MAX_CLIP_FRAMES and -1 is raised to 0, unlike the negative
	// gun count of a robot, which is kept.
	qtools::set_value(anims[0], anim, "num_frames", 51);
	qtools::set_value(anims[1], anim, "num_frames", -1);
	wclip wc[2];
	ASSERT_EQ(read_back(qtools::write_records(anim, anims), [&](PHYSFS_File *f) { wclip_read_n(wc, 2, f); }), "");
	EXPECT_EQ(wc[0].num_frames, MAX_CLIP_FRAMES);
	EXPECT_EQ(wc[1].num_frames, 0);
	// Thirteen bytes of name and never an unterminated one.
	EXPECT_EQ(wc[0].filename[12], 0);
	// The sample name fills its field without a terminator. A length of 12 shows that just the
	// last of the 13 bytes was given up for the zero.
	EXPECT_EQ(std::string(wc[0].filename).size(), 12u);
}

struct cut_case {
	const char *name;
	record_layout layout;
	// Reads two records into the arrays at the end of the file; only the error matters, so their
	// contents are not looked at.
	std::function<void(PHYSFS_File *)> read_two;
};

// Lets the test framework show a failing case by its name; without it the struct would be printed
// as raw bytes.
void PrintTo(const cut_case &c, std::ostream *os)
{
	*os << c.name;
}

class GameRecordCut : public GameRecords, public ::testing::WithParamInterface<cut_case> {};

// Two records cut at every length stop at the reader of the field the cut falls in.
TEST_P(GameRecordCut, StopsWithTheMessageOfTheFieldCut)
{
	const record_layout &layout = GetParam().layout;
	std::vector<record_values> written = samples(layout, 2);
	const std::string bytes = qtools::write_records(layout, written);
	const std::size_t size = qtools::record_size(layout);
	// Starts with an empty file and ends one byte short of both records, so each length must
	// produce an error.
	for (std::size_t length = 0; length < bytes.size(); ++length) {
		SCOPED_TRACE(length);
		put("records", bytes.substr(0, length));
		PHYSFSX_file f{PHYSFS_openRead("records")};
		// The remainder is the position of the cut within its record. For a clip of 82 bytes,
		// length 100 falls at byte 18 of the second record, and length 82 at the first field of
		// the second. A cut in the middle of a field counts for that field, whose kind decides the
		// expected message.
		ASSERT_EQ(fatal_message_of([&] { GetParam().read_two(f.get()); }), reader_message(qtools::kind_at(layout, length % size)));
	}
}

// Declared here and not in the test, so that the lambdas of the case table can use them without a
// capture.
weapon_info weapons[2];
powerup_type_info powerups[2];
vclip clips[2];
eclip effects[2];
reactor reactors[2];

INSTANTIATE_TEST_SUITE_P(
	Records, GameRecordCut,
	::testing::Values(
		cut_case{"weapon_v3", qtools::weapon_layout(3), [](PHYSFS_File *f) { weapon_info_read_n(weapons, 2, f, 3); }},
		cut_case{"weapon_v2", qtools::weapon_layout(2), [](PHYSFS_File *f) { weapon_info_read_n(weapons, 2, f, 2); }},
		cut_case{"powerup", qtools::powerup_layout(), [](PHYSFS_File *f) { powerup_type_info_read_n(powerups, 2, f); }},
		cut_case{"vclip", qtools::vclip_layout(), [](PHYSFS_File *f) { vclip_read_n(clips, 2, f); }},
		cut_case{"eclip", qtools::eclip_layout(), [](PHYSFS_File *f) { eclip_read_n(effects, 2, f); }},
		cut_case{"reactor", qtools::reactor_layout(), [](PHYSFS_File *f) { reactor_read_n(reactors, 2, f); }}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
