// The game data file's records of weapons, powerups, clips, effect clips and reactors, read
// from our writer's layouts field by field; older weapon records and their defaults; short
// reads at every length.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fatal.h"
#include "main/cntrlcen.h"
#include "main/effects.h"
#include "main/powerup.h"
#include "main/vclip.h"
#include "main/weapon.h"
#include "record_writer.h"
#include "util/physfsx.h"
#include "util/vfs_fixture.h"

namespace {

using qtools::record_layout;
using qtools::record_values;

// A record's field, element k, as the engine holds it.
template <class R> using accessor = std::function<int64_t(const R &, int)>;
// Keyed by the field names of the writer's layouts, so a key must match its layout name letter for
// letter.
template <class R> using accessors = std::map<std::string, accessor<R>>;

// The stringised member name becomes the map key. The generic lambda takes any record type, and
// the element number is ignored because the field is a single value.
#define FIELD(f) {#f, [](const auto &r, int) -> int64_t { return r.f; }}
#define ARRAY(f) {#f, [](const auto &r, int k) -> int64_t { return r.f[k]; }}
#define INDEX(f) {#f, [](const auto &r, int) -> int64_t { return r.f.index; }}
// Flattens an array of vectors into single numbers, three to a vector: element 7 is vector 7 / 3 =
// 2, component 7 % 3 = 1, which is its y.
#define VECTORS(f) {#f, [](const auto &r, int k) -> int64_t { const vms_vector &v = r.f[k / 3]; return k % 3 == 0 ? v.x : k % 3 == 1 ? v.y : v.z; }}

// One table serves both weapon layouts. read_manifest looks up only the names a layout lists, so
// entries missing from the older layout do no harm there, but they go unchecked too.
const accessors<weapon_info> weapon_fields = {
	FIELD(render_type),     FIELD(persistent),       FIELD(model_num),      FIELD(inner_model_num),
	FIELD(muzzle_vclip),    FIELD(robot_hit_vclip),  FIELD(fire_sound),     FIELD(wall_hit_vclip),
	FIELD(shots_per_firing), FIELD(robot_hit_sound), FIELD(ammo_cost),      FIELD(flight_vclip),
	FIELD(wall_hit_sound),  FIELD(shootable),        FIELD(is_material),    FIELD(bounce),
	FIELD(homing),          FIELD(speed_variance),   FIELD(weapon_flags),   FIELD(blast_shock),
	FIELD(trail_size),      FIELD(child_weapon),     FIELD(energy_cost),    FIELD(refire_time),
	FIELD(net_damage_scale), INDEX(blob_bitmap),     FIELD(blob_size),      FIELD(muzzle_size),
	FIELD(impact_size),     ARRAY(strength),         ARRAY(speed),          FIELD(mass),
	FIELD(drag),            FIELD(thrust),           FIELD(length_to_width), FIELD(light),
	FIELD(lifetime),        FIELD(blast_radius),     INDEX(picture),        INDEX(hires_picture),
};

const accessors<powerup_type_info> powerup_fields = {FIELD(vclip_num), FIELD(hit_sound), FIELD(size), FIELD(light)};

// The frames are an array whose elements each hold an index, which neither ARRAY nor INDEX covers,
// so that accessor is written out.
const accessors<vclip> vclip_fields = {FIELD(play_time), FIELD(num_frames), FIELD(frame_time), FIELD(flags),
                                       FIELD(sound_num), {"frames", [](const vclip &r, int k) -> int64_t { return r.frames[k].index; }},
                                       FIELD(light_value)};

accessors<eclip> eclip_fields()
{
	accessors<eclip> a = {FIELD(time_left),       FIELD(frame_count),     FIELD(wall_texture),    FIELD(object_texture),
	                      FIELD(flags),           FIELD(critical_clip),   FIELD(destroyed_bitmap), FIELD(destroyed_vclip),
	                      FIELD(destroyed_eclip), FIELD(destroyed_size),  FIELD(sound_num),       FIELD(segnum),
	                      FIELD(sidenum)};
	// An effect clip embeds a whole clip, so the clip's accessors are reused under the prefix
	// "vc.", as in "vc.num_frames". A field added to vclip_fields is thereby covered here as well.
	// Each wrapper holds its own copy of the accessor.
	for (const auto &[name, get] : vclip_fields)
		a["vc." + name] = [get](const eclip &r, int k) { return get(r.vc, k); };
	return a;
}

const accessors<reactor> reactor_fields = {FIELD(model_num), FIELD(n_guns), VECTORS(gun_points), VECTORS(gun_dirs)};

// The engine's reading of every field of the layout, in the writer's manifest form.
template <class R>
std::string read_manifest(const record_layout &layout, const accessors<R> &fields, std::size_t n, const R *read)
{
	// The text must equal that of records_manifest character for character, since expect_fields
	// compares the two as strings.
	std::string out = "records " + std::to_string(n) + "\n";
	for (std::size_t r = 0; r < n; ++r)
		for (const qtools::record_field &f : layout) {
			auto it = fields.find(f.name);
			// A layout field without an accessor replaces the whole result with this message, so
			// the comparison fails and names the field instead of passing over it.
			if (it == fields.end())
				return "no engine field for " + f.name;
			for (int k = 0; k < f.count; ++k)
				out += std::to_string(r) + " " + f.name + "[" + std::to_string(k) + "] " + std::to_string(it->second(read[r], k)) + "\n";
		}
	return out;
}

// The layout drives both sides, so only the fields it lists are compared. Values the reader fills
// in by itself need checks of their own.
template <class R>
void expect_fields(const record_layout &layout, const accessors<R> &fields, const std::vector<record_values> &written,
                   const R *read)
{
	EXPECT_EQ(read_manifest(layout, fields, written.size(), read), qtools::records_manifest(layout, written));
}

class GameRecords : public vfs_test::vfs {
protected:
	// Writes the records and reads them back with `read` from a fresh file.
	template <class F> std::string read_back(const std::string &bytes, F read)
	{
		put("records", bytes);
		PHYSFSX_file f{PHYSFS_openRead("records")};
		// Holds the text of a fatal error raised during the read. The callers expect it to be
		// empty when the read runs through.
		std::string message = fatal_message_of([&] { read(f.get()); });
		// The field comparison alone would not notice a reader that stops short of the end or runs
		// past the last field. Three weapon records of 125 bytes must leave the position at 375.
		EXPECT_EQ(PHYSFS_tell(f.get()), static_cast<PHYSFS_sint64>(bytes.size())) << "the reader stopped elsewhere";
		return message;
	}
};

// Record i is built from sample number i. Callers overwrite counts afterwards where the reader
// would otherwise limit them.
std::vector<record_values> samples(const record_layout &layout, int n)
{
	std::vector<record_values> v;
	for (int i = 0; i < n; ++i)
		v.push_back(qtools::sample_values(layout, i));
	return v;
}

TEST_F(GameRecords, WeaponRecordsOfTheCurrentVersionKeepEveryField)
{
	const record_layout layout = qtools::weapon_layout(3);
	// Pins the record size before anything is read, so a change of the writer's layout shows up
	// here and not as a puzzling field mismatch.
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
	ASSERT_EQ(qtools::record_size(layout), 118u);
	// The defaults depend on a record's position in the array, which is its weapon type. The
	// highest special type is 38, so at least 39 records are needed to reach it.
	const std::vector<record_values> written = samples(layout, 40);
	std::vector<weapon_info> read(40);
	ASSERT_EQ(read_back(qtools::write_records(layout, written), [&](PHYSFS_File *f) {
		EXPECT_EQ(weapon_info_read_n(read.data(), 40, f, 2), 40);
	}), "");
	// Covers just the fields present in the 118-byte record; the loop below checks the three that
	// the reader has to supply.
	expect_fields(layout, weapon_fields, written, read.data());
	for (int type = 0; type < 40; ++type) {
		SCOPED_TRACE(type);
		// Types 17 and 38 get child weapons 19 and 47, and the other types get -1 for none.
		EXPECT_EQ(read[type].child_weapon, type == 17 ? 19 : type == 38 ? 47 : -1);
		EXPECT_EQ(read[type].net_damage_scale, F1_0);
		// The older record has no high-resolution picture of its own, so the ordinary one is used
		// for both.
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
		// Counts are set by hand to values the reader accepts, because a limited count would
		// differ from the one written. The clip with 0 frames still has all its frame slots read
		// and compared, as the record size is fixed.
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
		written[0][qtools::value_index(layout, "n_guns")] = 8;
		// With 3 guns in use the remaining gun slots are still stored, read and compared.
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
	// One above the limit and one below zero: 31 must come back as VCLIP_MAX_FRAMES and -1 as 0.
	clips[0][qtools::value_index(clip, "num_frames")] = 31;
	clips[1][qtools::value_index(clip, "num_frames")] = -1;
	vclip vc[2];
	// The empty message shows that a bad count is corrected without a fatal error, and read_back
	// also checks that it does not change how many bytes are consumed.
	ASSERT_EQ(read_back(qtools::write_records(clip, clips), [&](PHYSFS_File *f) { vclip_read_n(vc, 2, f); }), "");
	EXPECT_EQ(vc[0].num_frames, VCLIP_MAX_FRAMES);
	EXPECT_EQ(vc[1].num_frames, 0);

	const record_layout gun = qtools::reactor_layout();
	std::vector<record_values> guns = samples(gun, 2);
	guns[0][qtools::value_index(gun, "n_guns")] = 9;
	guns[1][qtools::value_index(gun, "n_guns")] = -5;
	reactor rc[2];
	ASSERT_EQ(read_back(qtools::write_records(gun, guns), [&](PHYSFS_File *f) { reactor_read_n(rc, 2, f); }), "");
	EXPECT_EQ(rc[0].n_guns, MAX_CONTROLCEN_GUNS);
	EXPECT_EQ(rc[1].n_guns, 0);
}

// Signed and unsigned fields of one width share a reader and so a message, while fix values have a
// reader and message apart from plain 32-bit integers.
const char *reader_message(qtools::field_kind kind)
{
	switch (kind) {
	case qtools::field_kind::s8:
	case qtools::field_kind::u8:
		return "Error: Error reading byte in PHYSFSX_readByte()";
	case qtools::field_kind::s16:
	case qtools::field_kind::u16:
		return "Error: Error reading short in PHYSFSX_readShort()";
	case qtools::field_kind::s32:
		return "Error: Error reading int in PHYSFSX_readInt()";
	case qtools::field_kind::fix:
		return "Error: Error reading fix in PHYSFSX_readFix()";
	}
	return "";
}

// The name also ends up in the test's name, so it must be unique and free of spaces and
// punctuation other than the underscore.
struct cut_case {
	const char *name;
	record_layout layout;
	// Must read exactly two records in the format of the layout beside it, since the test writes
	// two.
	std::function<void(PHYSFS_File *)> read_two;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// cut_case. Without it a failure would print the parameter as raw bytes.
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
	// Starts with an empty file and stops one byte short of the full one, which would read without
	// an error.
	for (std::size_t length = 0; length < bytes.size(); ++length) {
		SCOPED_TRACE(length);
		put("records", bytes.substr(0, length));
		// Declared inside the loop, so the file object is gone before the next pass writes the
		// same name again.
		PHYSFSX_file f{PHYSFS_openRead("records")};
		// The remainder gives the cut's offset within its record. For weapon_v3, length 130 is
		// offset 5 of the second record, and length 125 is offset 0, where the second record's
		// first field finds no bytes at all.
		ASSERT_EQ(fatal_message_of([&] { GetParam().read_two(f.get()); }), reader_message(qtools::kind_at(layout, length % size)));
	}
}

// Targets for the cut reads, at namespace scope because the lambdas below capture nothing and run
// long after the parameters are built. Their contents are not examined.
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
