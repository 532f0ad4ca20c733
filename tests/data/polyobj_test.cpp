// Polygon models: model files of every version read into their records with bounds against
// analytic values, guns and animation for a robot type, damaged files refused; drawing whole,
// by sub-object and as a simpler model, looked at through the recorded drawing calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "fatal.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "graphics/g3_recording.h"
#include "graphics/palette.h"
#include "tof_writer.h"

namespace {

using g3_test::call_kind;
using g3_test::calls;
using qtools::mvec;

// The model writer in qtools and the engine have vector types of their own; mv makes the one that
// goes into test files, vv the one that engine records and recorded faces are compared with. Both
// go through qtools::fx, so the same decimal gives the same fixed-point number on both sides and
// exact comparison works.
mvec mv(double x, double y, double z)
{
	return {qtools::fx(x), qtools::fx(y), qtools::fx(z)};
}

vms_vector vv(double x, double y, double z)
{
	return {qtools::fx(x), qtools::fx(y), qtools::fx(z)};
}

// A body, a sub-object 3 behind it and, inside that one, a second 2 further behind; all on the
// z axis, so that seen from the origin each shows only its near face. The inner one lies off
// its own origin.
qtools::assembled_model three_part_model()
{
	using namespace qtools;
	// Built from the inside out: each box gets its child before it is put into its own parent. The
	// last argument goes up by eight from box to box, which is the number of points a box has.
	model_stream inner = box(mv(0, 0, 0), mv(0.5, 0.5, 0.5), {true, 1, true}, 16);
	model_stream middle = box(mv(-0.5, -0.5, -0.5), mv(0.5, 0.5, 0.5), {true, 1, true}, 8);
	middle.sub_object(2, mv(0, 0, 2), inner);
	model_stream body = box(mv(-1, -1, -1), mv(1, 1, 1), {true, 0, true});
	body.sub_object(1, mv(0, 0, 3), middle);
	return assemble(body);
}

class PolyModel : public archive_test::archives, public g3_test::recording_canvas {
protected:
	void SetUp() override
	{
		// The archives come first and go last: loading reads its files through them, and the
		// models are freed while both the canvas and the archives are still there.
		archives::SetUp();
		start();
		init_polygon_models();
	}

	void TearDown() override
	{
		free_polygon_models();
		stop();
		archives::TearDown();
	}

	// The version here goes into the file header only. The chunks are built for a version too, so
	// a caller has to give the same one to both. The returned result carries the manifest that the
	// record is compared with.
	qtools::tof_result put_tof(const std::string &name, const std::vector<qtools::tof_chunk> &chunks, int version = 8,
	                           const std::string &magic = "TMPO") const
	{
		qtools::tof_result r = qtools::write_tof(version, chunks, magic);
		put(name, r.bytes);
		return r;
	}

	// Model number, or -1 when loading stopped; the fatal message in `message`.
	int load(const char *name, int n_textures, int first_texture, robot_info *r = nullptr)
	{
		int n = -1;
		// A fatal error leaves the lambda before the assignment, so n keeps its -1. After a load
		// that succeeds, message is empty.
		message = fatal_message_of([&] { n = load_polygon_model(name, n_textures, first_texture, r); });
		return n;
	}

	std::string message;
};

// The record in the form of the model file writer's sub-object lines.
std::string sub_object_lines(const polymodel &pm)
{
	std::string out;
	for (int i = 0; i < pm.n_models; ++i) {
		const vms_vector &o = pm.submodel_offsets[i];
		// The record keeps parents in a byte, where the root's "none" is 255; the writer prints it
		// as -1, so it is turned back before the texts are compared.
		const int parent = pm.submodel_parents[i] == 255 ? -1 : pm.submodel_parents[i];
		// Offsets and radii are printed as raw fixed-point integers, so a difference in the last
		// bit shows up in the comparison.
		out += "sub_object " + std::to_string(i) + " parent " + std::to_string(parent) + " ptr " +
		       std::to_string(pm.submodel_ptrs[i]) + " offset " + std::to_string(o.x) + " " + std::to_string(o.y) + " " +
		       std::to_string(o.z) + " rad " + std::to_string(pm.submodel_rads[i]) + "\n";
	}
	return out;
}

std::string written_sub_object_lines(const std::string &manifest)
{
	std::string out;
	// Picks the sub-object lines out of the manifest, each with its newline, and leaves out
	// whatever else is written there. The search goes on one character behind the last hit, so it
	// ends when no further hit is found.
	for (std::size_t at = manifest.find("sub_object "); at != std::string::npos; at = manifest.find("sub_object ", at + 1))
		out += manifest.substr(at, manifest.find('\n', at) - at + 1);
	return out;
}

class PolyModelFile : public PolyModel, public ::testing::WithParamInterface<int> {};

TEST_P(PolyModelFile, LoadsIntoTheNextRecordWithItsBounds)
{
	const qtools::assembled_model m = three_part_model();
	const qtools::tof_result tof =
		put_tof("tower.tof", qtools::tof_model_chunks(m, GetParam(), qtools::fx(4.5), 2), GetParam());
	SCOPED_TRACE(tof.manifest);
	// With three records counted as used, the model has to land in slot 3; a loader that went to
	// the first slot regardless would be caught.
	N_polygon_models = 3;
	ASSERT_EQ(load("tower.tof", 2, 40), 3) << message;
	EXPECT_EQ(N_polygon_models, 4);
	const polymodel &pm = Polygon_models[3];
	EXPECT_STREQ(Pof_names[3], "tower.tof");
	EXPECT_EQ(pm.n_models, 3);
	EXPECT_EQ(pm.rad, qtools::fx(4.5));
	// Comparing text instead of fields makes a failure show all the sub-objects at once, with
	// number, parent, pointer, offset and radius.
	EXPECT_EQ(sub_object_lines(pm), written_sub_object_lines(tof.manifest));
	ASSERT_EQ(pm.model_data_size, static_cast<int>(m.bytes.size()));
	// Loading has to leave the model code as it was in the file, byte for byte.
	EXPECT_EQ(std::memcmp(pm.model_data, m.bytes.data(), m.bytes.size()), 0);
	EXPECT_EQ(pm.n_textures, 2);
	EXPECT_EQ(pm.first_texture, 40);
	EXPECT_EQ(pm.simpler_model, 0);

	// Each sub-object by its own points; the model by every point moved by its sub-object's own
	// offset only: the inner box counts 2 behind the body's origin, not 5.
	const vms_vector sub_min[3] = {vv(-1, -1, -1), vv(-0.5, -0.5, -0.5), vv(0, 0, 0)};
	const vms_vector sub_max[3] = {vv(1, 1, 1), vv(0.5, 0.5, 0.5), vv(0.5, 0.5, 0.5)};
	for (int i = 0; i < 3; ++i) {
		EXPECT_EQ(pm.submodel_mins[i], sub_min[i]) << i;
		EXPECT_EQ(pm.submodel_maxs[i], sub_max[i]) << i;
	}
	EXPECT_EQ(pm.mins, vv(-1, -1, -1));
	// The middle box ends at 3 + 0.5 = 3.5 and the inner one at 2 + 0.5 = 2.5, so the middle box
	// sets the far bound. Adding up the inner box's whole path would give 5.5.
	EXPECT_EQ(pm.maxs, vv(1, 1, 3.5));
}

// These are the versions the loader takes; 5 and 9, on either side, are among the failures further
// down.
INSTANTIATE_TEST_SUITE_P(Versions, PolyModelFile, ::testing::Values(6, 7, 8));

// Two guns on the arms of a body, a head; frames of every sub-object distinct.
struct robot_file {
	qtools::assembled_model model;
	std::vector<qtools::tof_gun> guns;
	// Outer index the sub-object, inner index the frame.
	std::vector<std::vector<qtools::tof_angles>> angles;
};

robot_file two_gun_robot(int frames = N_ANIM_STATES)
{
	using namespace qtools;
	model_stream body = box(mv(-1, -1, -1), mv(1, 1, 1), {true, 0, true});
	body.sub_object(1, mv(-1.5, 0, 0), box(mv(-0.25, -0.25, -0.25), mv(0.25, 0.25, 1), {true, 1, true}, 8));
	body.sub_object(2, mv(1.5, 0, 0), box(mv(-0.25, -0.25, -0.25), mv(0.25, 0.25, 1), {true, 1, true}, 16));
	body.sub_object(3, mv(0, 1.25, 0), box(mv(-0.25, -0.25, -0.25), mv(0.25, 0.25, 0.25), {true, 1, true}, 24));
	robot_file r{assemble(body), {{0, 1, mv(0, 0, 1), mv(0, 0, 1)}, {1, 2, mv(0.1, 0.2, 1), mv(0, 0, 1)}}, {}};
	// Every angle set tells where it came from: sub-object 2 in frame 3 has p 203, b -3 and h 2. A
	// mix-up of sub-objects, frames or the three angles therefore shows in the joints.
	for (int m = 0; m < 4; ++m) {
		r.angles.emplace_back();
		for (int f = 0; f < frames; ++f)
			r.angles.back().push_back({static_cast<int16_t>(100 * m + f), static_cast<int16_t>(-f), static_cast<int16_t>(m)});
	}
	return r;
}

class PolyModelRobot : public PolyModel, public ::testing::WithParamInterface<int> {};

TEST_P(PolyModelRobot, GunsAndAnimationGoToTheRobotType)
{
	const robot_file f = two_gun_robot();
	put_tof("robot.tof", qtools::tof_model_chunks(f.model, GetParam(), qtools::fx(2), 2, f.guns, f.angles), GetParam());
	robot_info r{};
	// Joints of earlier robots are pretended, so that the offsets are seen to start behind them
	// and not at 0.
	N_robot_joints = 7;
	ASSERT_EQ(load("robot.tof", 2, 0, &r), 0) << message;
	EXPECT_EQ(r.n_guns, 2);
	EXPECT_EQ(r.gun_submodels[0], 1);
	EXPECT_EQ(r.gun_submodels[1], 2);
	EXPECT_EQ(r.gun_points[0], vv(0, 0, 1));
	EXPECT_EQ(r.gun_points[1], vv(0.1, 0.2, 1));
	// Rows: gun 0 (sub-object 1), gun 1 (sub-object 2), the body (the head, 3); each state one
	// joint, appended after the joints there were, row by row and state by state.
	ASSERT_EQ(N_robot_joints, 7 + 3 * N_ANIM_STATES);
	const int row_sub_object[3] = {1, 2, 3};
	for (int row = 0; row < 3; ++row)
		for (int state = 0; state < N_ANIM_STATES; ++state) {
			SCOPED_TRACE(testing::Message() << "row " << row << " state " << state);
			const jointlist &j = r.anim_states[row][state];
			ASSERT_EQ(j.n_joints, 1);
			// An assertion, not an expectation, since the offset is used as an index into
			// Robot_joints right below.
			ASSERT_EQ(j.offset, 7 + row * N_ANIM_STATES + state);
			const jointpos &jp = Robot_joints[j.offset];
			const int m = row_sub_object[row];
			EXPECT_EQ(jp.jointnum, m);
			EXPECT_EQ(jp.angles.p, 100 * m + state);
			EXPECT_EQ(jp.angles.b, -state);
			EXPECT_EQ(jp.angles.h, m);
		}
}

INSTANTIATE_TEST_SUITE_P(Versions, PolyModelRobot, ::testing::Values(6, 7, 8));

TEST_F(PolyModel, GunsAndAnimationWithoutARobotTypeAreSkipped)
{
	for (int version : {6, 7, 8}) {
		SCOPED_TRACE(version);
		const robot_file f = two_gun_robot();
		// The files do hold guns and animation; only the robot type is missing from the load call.
		std::vector<qtools::tof_chunk> chunks = qtools::tof_model_chunks(f.model, version, qtools::fx(2), 2, f.guns, f.angles);
		const std::string name = "robot" + std::to_string(version) + ".tof";
		put_tof(name, chunks, version);
		N_robot_joints = 0;
		// The models of the three rounds pile up in the table, so each round gets a higher number;
		// any number from 0 up means success.
		ASSERT_GE(load(name.c_str(), 2, 0), 0) << message;
		EXPECT_EQ(N_robot_joints, 0);
		EXPECT_EQ(Polygon_models[N_polygon_models - 1].n_models, 4);
	}
}

// Unknown chunks are passed over by their length; a version-8 file goes to the declared end of
// every chunk, older ones go on where the fields they know end.
TEST_F(PolyModel, ChunkLengthsByVersion)
{
	const qtools::assembled_model m = three_part_model();
	for (int version : {6, 7, 8}) {
		SCOPED_TRACE(version);
		std::vector<qtools::tof_chunk> chunks = qtools::tof_model_chunks(m, version, qtools::fx(4.5), 2);
		qtools::tof_chunk unknown;
		unknown.id = "XTRA";
		// The unknown chunk begins with the name of a known one. A reader that looked for names
		// instead of stepping over the declared length would stumble on it.
		unknown.bytes = std::string("SOBJ") + std::string(60, '\xff');
		// Behind the names, a whole chunk that moves sub-object 1.
		const std::string hidden = qtools::write_tof(version, {qtools::tof_sub_object(1, 0, {}, {}, mv(7, 7, 7), 0,
		                                                                                static_cast<int32_t>(m.manifest.sub_objects[1].offset))})
		                               .bytes.substr(6);
		// The hidden chunk was cut from a complete file by dropping its first six bytes, four of
		// id and two of version. As padding it lies behind the names but still inside the declared
		// length of the texture chunk.
		for (qtools::tof_chunk &c : chunks)
			if (c.id == "TXTR")
				c.padding = hidden;
		chunks.insert(chunks.begin() + 1, unknown);
		const std::string name = "m" + std::to_string(version) + ".tof";
		put_tof(name, chunks, version);
		const int n = load(name.c_str(), 2, 0);
		ASSERT_GE(n, 0) << message;
		// Version 8 jumps over the padding, and sub-object 1 stays at (0, 0, 3). Versions 6 and 7
		// read on where the names end, meet the hidden chunk and move the sub-object to (7, 7, 7).
		EXPECT_EQ(Polygon_models[n].submodel_offsets[1], version >= 8 ? vv(0, 0, 3) : vv(7, 7, 7));
	}
}

struct tof_failure {
	const char *name;
	std::function<std::string()> file;  // empty: no file
	// The number given to the loader; the files themselves name two textures.
	int n_textures;
	// Whether the load gets a robot type. The gun and animation cases need one, because without it
	// those chunks are skipped and their bad values would go unnoticed.
	bool robot;
	// Compared as a whole, so a newline at the end of a message counts.
	const char *message;
};

// googletest finds this by the argument's namespace and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const tof_failure &c, std::ostream *os)
{
	*os << c.name;
}

// Starts from a valid two-gun robot on every call, so a case differs from a good file only by what
// change does to the chunks before they are written.
std::string model_file(const std::function<void(std::vector<qtools::tof_chunk> &)> &change, int version = 8)
{
	const robot_file f = two_gun_robot();
	std::vector<qtools::tof_chunk> chunks = qtools::tof_model_chunks(f.model, version, qtools::fx(2), 2, f.guns, f.angles);
	change(chunks);
	return qtools::write_tof(version, chunks).bytes;
}

qtools::tof_chunk &chunk(std::vector<qtools::tof_chunk> &chunks, const char *id, int nth = 0)
{
	// The count goes down only at chunks whose id matches, since && stops before nth-- otherwise.
	// For "SOBJ" and 1 the first match lowers it to 0 and the second is returned. The reference
	// lasts only as long as the vector is not resized.
	for (qtools::tof_chunk &c : chunks)
		if (c.id == id && nth-- == 0)
			return c;
	// A wrong id in a test case must not leave the file undamaged without a word.
	throw std::invalid_argument(id);
}

// Overwrites two bytes in place, low byte first as in the model files: 300 becomes 0x2c, 0x01. The
// string must already reach to at + 1.
void put_s16(std::string &b, std::size_t at, int v)
{
	b[at] = static_cast<char>(v & 0xff);
	b[at + 1] = static_cast<char>(v >> 8 & 0xff);
}

void put_s32(std::string &b, std::size_t at, int32_t v)
{
	// The shift works on the unsigned value, so negative numbers come out as their two's
	// complement bytes.
	for (int k = 0; k < 4; ++k)
		b[at + static_cast<std::size_t>(k)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

std::vector<tof_failure> tof_failures()
{
	// The cases run long after this function has returned, so the lambdas that use this one
	// capture it by value.
	auto unchanged = [](std::vector<qtools::tof_chunk> &) {};
	// Offsets count from the start of a chunk's bytes. SOBJ: number at 0, parent at 2, start in
	// the model data at 44. GUNS: count at 0, then the first gun's number at 4 and sub-object at
	// 6. The cut at 6 + 8 + 20 goes past the file header and the first chunk's id and length, 20
	// bytes into its contents. "TMPO\x08" alone has one byte of the version; taken with length 6
	// it includes the literal's closing zero and is a full version 8.
	return {
		{"missing", {}, 2, false, "Error: Can't open file <m.tof>"},
		{"another_kind", [=] { return "TMPX" + model_file(unchanged).substr(4); }, 2, false, "Error: Bad ID in model file <m.tof>"},
		{"shorter_than_its_id", [] { return std::string("TMP"); }, 2, false, "Error: Bad ID in model file <m.tof>"},
		{"version_5", [=] { return model_file(unchanged, 5); }, 2, false, "Error: Bad version (5) in model file <m.tof>"},
		{"version_9", [=] { return model_file(unchanged, 9); }, 2, false, "Error: Bad version (9) in model file <m.tof>"},
		{"without_its_version", [] { return std::string("TMPO\x08"); }, 2, false, "Error: Model file <m.tof> ends inside its data"},
		{"more_textures_given", [=] { return model_file(unchanged); }, 3, false,
		 "Error: Model <m.tof> references 2 textures but specifies 3."},
		{"fewer_textures_given", [=] { return model_file(unchanged); }, 1, false,
		 "Error: Model <m.tof> references 2 textures but specifies 1."},
		{"negative_chunk_length",
		 [] { return model_file([](auto &c) { chunk(c, "TXTR").declared_length = -1; }); }, 2, false,
		 "Error: Bad chunk length (-1) in model file <m.tof>"},
		{"cut_inside_a_chunk", [=] { return model_file(unchanged).substr(0, 6 + 8 + 20); }, 2, false,
		 "Error: Model file <m.tof> ends inside its data"},
		{"model_data_past_the_end", [] { return model_file([](auto &c) { chunk(c, "IDTA").declared_length = 100000; }); }, 2,
		 false, "Error: Model file <m.tof> ends inside its data"},
		{"no_model_data", [] { return model_file([](auto &c) { chunk(c, "IDTA").id = "IDTX"; }); }, 2, false,
		 "Error: No model data in model file <m.tof>"},
		{"invalid_opcode", [] { return model_file([](auto &c) { put_s16(chunk(c, "IDTA").bytes, 0, 9); }); }, 2, false,
		 "Error: invalid polygon model\n"},
		{"eleven_sub_objects", [] { return model_file([](auto &c) { put_s32(chunk(c, "OHDR").bytes, 0, 11); }); }, 2, false,
		 "Error: Bad sub-object count (11) in model file <m.tof>.  Max is 10."},
		{"sub_object_number_10", [] { return model_file([](auto &c) { put_s16(chunk(c, "SOBJ", 1).bytes, 0, 10); }); }, 2,
		 false, "Error: Bad sub-object number (10) in model file <m.tof>.  Max is 9."},
		// The body's first face instead of the arm's points.
		{"sub_object_without_its_points", [] { return model_file([](auto &c) { put_s32(chunk(c, "SOBJ", 1).bytes, 44, 100); }); },
		 2, false, "Error: Sub-object 1 of model file <m.tof> does not begin with its points"},
		{"sub_objects_their_own_parents",
		 [] {
			 return model_file([](auto &c) {
				 // Sub-object 1 gets 2 as its parent and 2 gets 1, so going up from either one
				 // runs in a circle.
				 put_s16(chunk(c, "SOBJ", 1).bytes, 2, 2);
				 put_s16(chunk(c, "SOBJ", 2).bytes, 2, 1);
			 });
		 },
		 2, false, "Error: Sub-object 1 of polygon model has no path to its root"},
		{"nine_guns", [] { return model_file([](auto &c) { put_s32(chunk(c, "GUNS").bytes, 0, 9); }); }, 2, true,
		 "Error: Bad gun count (9) in model file <m.tof>.  Max is 8."},
		{"gun_number_8", [] { return model_file([](auto &c) { put_s16(chunk(c, "GUNS").bytes, 4, 8); }); }, 2, true,
		 "Error: Bad gun number (8) in model file <m.tof>.  Max is 7."},
		{"gun_on_sub_object_10", [] { return model_file([](auto &c) { put_s16(chunk(c, "GUNS").bytes, 6, 10); }); }, 2, true,
		 "Error: Bad gun sub-object (10) in model file <m.tof>.  Max is 9."},
		// Larger than any model file: not read at all.
		{"larger_than_a_model_file", [] { return std::string("TMPO\x08", 6) + std::string(16 << 20, '\0'); }, 2, false,
		 "Error: Can't allocate space to read model m.tof\n"},
		{"six_frames", [] { return model_file([](auto &c) { put_s16(chunk(c, "ANIM").bytes, 0, 6); }); }, 2, true,
		 "Error: Bad animation frame count (6) in model file <m.tof>.  Max is 5."},
	};
}

class PolyModelFailure : public PolyModel, public ::testing::WithParamInterface<tof_failure> {};

TEST_P(PolyModelFailure, IsFatalWithItsMessage)
{
	// An empty function counts as false: the case for the missing file puts nothing into place.
	if (GetParam().file)
		put("m.tof", GetParam().file());
	robot_info r{};
	EXPECT_EQ(load("m.tof", GetParam().n_textures, 0, GetParam().robot ? &r : nullptr), -1);
	EXPECT_EQ(message, GetParam().message);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Files, PolyModelFailure, ::testing::ValuesIn(tof_failures()),
                         [](const auto &info) { return std::string(info.param.name); });

// Sub-object 1 starts in a stream behind the model's own, which no walk from the root reaches,
// with a third texture; as debris it would be drawn with it.
TEST_F(PolyModel, ASubObjectOutsideTheWholeModelKeepsToItsTextures)
{
	std::size_t stray = 0;
	put("m.tof", model_file([&stray](auto &c) {
		    std::string &code = chunk(c, "IDTA").bytes;
		    // Taken before the box is appended, the size is the offset at which the new stream
		    // begins.
		    stray = code.size();
		    code += qtools::assemble(qtools::box(mv(0, 0, 0), mv(1, 1, 1), {true, 2, true})).bytes;
		    // The box begins with its points, so the check for those passes and the load gets as
		    // far as the textures.
		    put_s32(chunk(c, "SOBJ", 1).bytes, 44, static_cast<int32_t>(stray));
	    }));
	// The model has textures 0 and 1, so the stray box's texture 2 is one too high. Its first face
	// lies 100 bytes into the stream, as the eight points take 96 of them.
	EXPECT_EQ(load("m.tof", 2, 0), -1);
	// The box's first face follows its eight points.
	EXPECT_EQ(message, "Error: polygon model operation at byte " + std::to_string(stray + 100) + " uses texture 2 of 2\n");
}

TEST_F(PolyModel, AFullTableTakesNoMoreModels)
{
	// The file is a good one, so only the full table can stop the load.
	put("m.tof", model_file([](auto &) {}));
	N_polygon_models = MAX_POLYGON_MODELS;
	EXPECT_EQ(load("m.tof", 2, 0), -1);
	EXPECT_EQ(message, "Error: Too many polygon models for <m.tof>.  Max is 200.");
	// The 200 records were only counted, not filled; TearDown should not find them in use.
	N_polygon_models = 0;
}

// Models in the table for drawing: the three-part model with its two textures in slots 40 and
// 41, which lead through the object bitmaps to bitmaps 11 and 12.
class PolyModelDraw : public PolyModel {
protected:
	void SetUp() override
	{
		PolyModel::SetUp();
		put_tof("tower.tof", qtools::tof_model_chunks(three_part_model(), 8, qtools::fx(4.5), 2));
		// The drawing tests ask for model 0 by number, so the load must have given exactly that.
		ASSERT_EQ(load("tower.tof", 2, 40), 0) << message;
		ObjBitmapPtrs[40] = 5;
		ObjBitmapPtrs[41] = 6;
		ObjBitmaps[5] = {11};
		ObjBitmaps[6] = {12};
		// One more than slot 41, the last one set. The count is the limit for texture slots as
		// well as for the pointers found in them.
		N_ObjBitmaps = 42;
	}

	std::vector<grs_bitmap *> drawn_bitmaps() const
	{
		std::vector<grs_bitmap *> r;
		for (const g3_test::draw_call &c : drawn(call_kind::tmap))
			r.push_back(c.bm);
		return r;
	}

	static std::vector<vms_vector> square(double x0, double y0, double x1, double y1, double z)
	{
		// The near face of a box: corners 0, 2, 3, 1 (x from bit 0, y from bit 1).
		return {vv(x0, y0, z), vv(x0, y1, z), vv(x1, y1, z), vv(x1, y0, z)};
	}
};

TEST_F(PolyModelDraw, WholeModelInTheObjectsFrameWithItsTextures)
{
	draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	const std::vector<g3_test::draw_call> faces = drawn(call_kind::tmap);
	ASSERT_EQ(faces.size(), 3u);
	// The near faces lie at 20 - 1 = 19, 20 + 3 - 0.5 = 22.5 and 20 + 3 + 2 + 0 = 25; the inner
	// box begins at its own origin, so nothing is taken off there.
	EXPECT_EQ(faces[0].points, square(-1, -1, 1, 1, 19));
	EXPECT_EQ(faces[1].points, square(-0.5, -0.5, 0.5, 0.5, 22.5));
	EXPECT_EQ(faces[2].points, square(0, 0, 0.5, 0.5, 25));
	EXPECT_EQ(drawn_bitmaps(), (std::vector<grs_bitmap *>{&GameBitmaps[11], &GameBitmaps[12], &GameBitmaps[12]}));
	// Every instance that drawing started has been ended again; one left over would shift whatever
	// is drawn next.
	EXPECT_EQ(instance_depth, 0);
}

TEST_F(PolyModelDraw, AlternativeTexturesTakeThePlaceOfTheModelsOwn)
{
	// Indexed by the model's own texture numbers, so it needs an entry for each of its two
	// textures.
	const bitmap_index alt[2] = {{13}, {14}};
	draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0, {F1_0, F1_0, F1_0}, nullptr, alt);
	EXPECT_EQ(drawn_bitmaps(), (std::vector<grs_bitmap *>{&GameBitmaps[13], &GameBitmaps[14], &GameBitmaps[14]}));
}

// Entries past the 42 in use hold what looks like good ones, as an earlier, larger game data
// file leaves them.
TEST_F(PolyModelDraw, TexturesOutsideTheirTablesShowThePlaceholder)
{
	// Without the limit, slot 42 would lead to bitmap 11 and pointer 42 to bitmap 13, so a missing
	// check shows as a real bitmap in place of GameBitmaps[0].
	ObjBitmapPtrs[42] = 5;
	ObjBitmaps[42] = {13};
	const struct {
		const char *name;
		int first_texture;
		// Written to ObjBitmapPtrs[40] before the case is drawn; 5 is the value from SetUp.
		uint16_t pointer_40;
		std::vector<grs_bitmap *> drawn;
	} cases[] = {
		{"second slot past the count", 41, 5, {&GameBitmaps[12], &GameBitmaps[0], &GameBitmaps[0]}},
		{"pointer past the count", 40, 42, {&GameBitmaps[0], &GameBitmaps[12], &GameBitmaps[12]}},
		{"second slot past the table", MAX_OBJ_BITMAPS - 1, 5, {&GameBitmaps[0], &GameBitmaps[0], &GameBitmaps[0]}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		Polygon_models[0].first_texture = static_cast<uint16_t>(c.first_texture);
		ObjBitmapPtrs[40] = c.pointer_40;
		draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
		EXPECT_EQ(drawn_bitmaps(), c.drawn);
	}
	calls.clear();
	// The second number is out of range, the first is not: only the faces with texture 1 may
	// change to the placeholder.
	const bitmap_index alt[2] = {{13}, {MAX_BITMAP_FILES}};
	draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0, {F1_0, F1_0, F1_0}, nullptr, alt);
	EXPECT_EQ(drawn_bitmaps(), (std::vector<grs_bitmap *>{&GameBitmaps[13], &GameBitmaps[0], &GameBitmaps[0]}));
}

// Sub-objects 0 and 2 each on its own, centred on its bounds: the body's stream holds the
// other two, the inner box's only itself.
TEST_F(PolyModelDraw, FlagsDrawTheirSubObjectsCentredOnTheirBounds)
{
	// Bits 0 and 2 are set, so sub-objects 0 and 2 are drawn.
	draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0b101, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	const std::vector<g3_test::draw_call> faces = drawn(call_kind::tmap);
	ASSERT_EQ(faces.size(), 4u);
	EXPECT_EQ(faces[0].points, square(-1, -1, 1, 1, 19));
	EXPECT_EQ(faces[1].points, square(-0.5, -0.5, 0.5, 0.5, 22.5));
	EXPECT_EQ(faces[2].points, square(0, 0, 0.5, 0.5, 25));
	// The inner box runs from 0 to 0.5, so its centre at 0.25 is moved to the object's position:
	// the face spans -0.25 to 0.25 at a depth of 20 - 0.25 = 19.75. The offsets of its parents
	// play no part.
	EXPECT_EQ(faces[3].points, square(-0.25, -0.25, 0.25, 0.25, 19.75));
	EXPECT_EQ(instance_depth, 0);
}

// Five boxes, each sub-object 3 behind its parent: a tree four deep fills the instance stack
// with the object's own instance, whole and with the root drawn on its own.
TEST_F(PolyModel, ATreeFourDeepLoadsAndDraws)
{
	using namespace qtools;
	model_stream tree = box(mv(-1, -1, -1), mv(1, 1, 1), {true, 0, true});
	for (int level = 0; level < 4; ++level) {
		model_stream parent = box(mv(-1, -1, -1), mv(1, 1, 1), {true, 0, true});
		// The tree grows outwards, each round putting it into a new parent. The innermost box is
		// added first and gets number 4, the root's own child comes last with number 1.
		parent.sub_object(static_cast<uint16_t>(4 - level), mv(0, 0, 3), tree);
		tree = parent;
	}
	put_tof("chain.tof", tof_model_chunks(assemble(tree), 8, fx(15), 1));
	ASSERT_EQ(load("chain.tof", 1, 40), 0) << message;
	std::vector<std::vector<vms_vector>> want;
	for (int level = 0; level < 5; ++level) {
		// Near faces at 19, 22, 25, 28 and 31, from the root to the innermost box.
		const double z = 19 + 3 * level;
		want.push_back({vv(-1, -1, z), vv(-1, 1, z), vv(1, 1, z), vv(1, -1, z)});
	}
	// 0 draws the whole model, 1 only sub-object 0. That one holds the rest of the tree and is
	// already centred on its origin, so both give the same faces.
	for (int flags : {0, 1}) {
		SCOPED_TRACE(flags);
		calls.clear();
		EXPECT_EQ(fatal_message_of([flags] {
			          draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, flags, {F1_0, F1_0, F1_0}, nullptr,
			                             nullptr);
		          }),
		          "");
		std::vector<std::vector<vms_vector>> faces;
		for (const g3_test::draw_call &c : drawn(call_kind::tmap))
			faces.push_back(c.points);
		EXPECT_EQ(faces, want);
		EXPECT_EQ(instance_depth, 0);
	}
}

TEST_F(PolyModelDraw, ModelNumbersOutsideTheTableDrawNothing)
{
	// Only model 0 is loaded: 1 is the first number past the count, MAX_POLYGON_MODELS the first
	// past the table.
	for (int n : {-1, 1, MAX_POLYGON_MODELS})
		draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, n, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	EXPECT_TRUE(calls.empty());
}

// Models 0 to 2 of one flat square each, in its own colour, at the position drawn.
struct simpler_case {
	const char *name;
	double rad[3];
	int simpler[3];  // simpler_model: number + 1
	double depth;
	int flags;
	// Index of the model whose colour is expected.
	int drawn;
};

void PrintTo(const simpler_case &c, std::ostream *os)
{
	*os << c.name;
}

class PolyModelSimpler : public PolyModel, public ::testing::WithParamInterface<simpler_case> {};

TEST_P(PolyModelSimpler, DepthChoosesTheModel)
{
	// Three clearly different colours, since the colour is all that tells which model was drawn.
	const uint16_t colours[3] = {0x7c00, 0x03e0, 0x001f};
	const simpler_case &c = GetParam();
	for (int i = 0; i < 3; ++i) {
		const std::string code = qtools::assemble(qtools::model_stream()
		                                              .define_points({mv(0, 0, 0), mv(0, 1, 0), mv(1, 1, 0), mv(1, 0, 0)})
		                                              .flat_polygon(mv(0, 0, 0), mv(0, 0, -1), colours[i], {0, 1, 2, 3}))
		                             .bytes;
		polymodel &pm = Polygon_models[i];
		pm = {};
		pm.n_models = 1;
		pm.model_data_size = static_cast<int>(code.size());
		// The record keeps this block and the test does not free it; TearDown hands the table to
		// free_polygon_models.
		pm.model_data = static_cast<uint8_t *>(std::malloc(code.size()));
		std::memcpy(pm.model_data, code.data(), code.size());
		pm.rad = qtools::fx(c.rad[i]);
		pm.simpler_model = static_cast<uint8_t>(c.simpler[i]);
	}
	N_polygon_models = 3;
	// Model 0 is asked for in every case; the depth, the radii and the flags decide which of the
	// three appears.
	draw_polygon_model(vv(0, 0, c.depth), &vmd_identity_matrix, nullptr, 0, c.flags, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	const std::vector<g3_test::draw_call> polys = drawn(call_kind::poly);
	ASSERT_EQ(polys.size(), 1u);
	EXPECT_EQ(polys[0].color, gr_find_closest_color_15bpp(colours[c.drawn]));
}

INSTANTIATE_TEST_SUITE_P(
	Depths, PolyModelSimpler,
	::testing::Values(
		// 50 x 0.5 = 25.
		simpler_case{"near", {0.5, 0.4, 0.3}, {2, 0, 0}, 20, 0, 0},
		simpler_case{"at_the_limit", {0.5, 0.4, 0.3}, {2, 0, 0}, 25, 0, 0},
		simpler_case{"beyond", {0.5, 0.4, 0.3}, {2, 0, 0}, 30, 0, 1},
		// Past 25, but within 50 x 2 x 0.4 = 40 of the first simpler model.
		simpler_case{"within_the_second_limit", {0.5, 0.4, 0.3}, {2, 3, 0}, 35, 0, 1},
		simpler_case{"beyond_the_second_limit", {0.5, 0.4, 0.3}, {2, 3, 0}, 45, 0, 2},
		simpler_case{"flags_draw_the_model_itself", {0.5, 0.4, 0.3}, {2, 0, 0}, 30, 1, 0},
		simpler_case{"simpler_model_outside_the_table", {0.5, 0.4, 0.3}, {9, 0, 0}, 30, 0, 0},
		// Simpler models naming each other, of no size: the steps end with the table's size.
		simpler_case{"loop_of_simpler_models", {0, 0, 0}, {2, 1, 0}, 30, 0, 0}),
	[](const auto &info) { return std::string(info.param.name); });

// The cache holds one bitmap before the model's two: the second empties it, so the first is
// paged in again.
TEST_F(PolyModelDraw, TexturesDroppedByAFullCacheArePagedInAgain)
{
	put_pig("groupa.pig", {archive_test::plain("other", 16, 16, 1), archive_test::plain("first", 16, 16, 2),
	                       archive_test::plain("second", 16, 16, 3)});
	// Each bitmap has 16 x 16 = 256 pixels of one byte. Two fit into 700 bytes, three would need
	// 768.
	piggy_set_cache_size(700);
	ASSERT_EQ(fatal_message_of([] { piggy_init_pigfile("groupa.pig"); }), "");
	ObjBitmaps[5] = {2};
	ObjBitmaps[6] = {3};
	archive_test::page_in(1);
	// If bitmap 1 did not take up its room first, the model's two would fit and the test would
	// show nothing.
	ASSERT_FALSE(GameBitmaps[1].bm_flags & BM_FLAG_PAGED_OUT);
	draw_polygon_model(vv(0, 0, 20), &vmd_identity_matrix, nullptr, 0, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	EXPECT_GT(piggy_page_flushed, 0);
	for (int i : {2, 3}) {
		EXPECT_FALSE(GameBitmaps[i].bm_flags & BM_FLAG_PAGED_OUT) << i;
		// The flag alone is not enough: the pixels must be the bitmap's own, not what another one
		// left in the cache.
		EXPECT_EQ(archive_test::shown(GameBitmaps[i]), qtools::pattern_pixels(16, 16, i)) << i;
	}
	EXPECT_EQ(drawn_bitmaps(), (std::vector<grs_bitmap *>{&GameBitmaps[2], &GameBitmaps[3], &GameBitmaps[3]}));
}

struct picture_case {
	double rad;
	double distance;
};

class PolyModelPicture : public PolyModelDraw, public ::testing::WithParamInterface<picture_case> {};

TEST_P(PolyModelPicture, ModelStandsInFrontOfTheViewByItsRadius)
{
	// Lives only as long as the test, so the canvas has to let go of it again before the end.
	std::vector<uint8_t> pixels(400 * 400, 7);
	canvas.cv_bitmap.bm_type = BM_LINEAR;
	canvas.cv_bitmap.bm_rowsize = 400;
	canvas.cv_bitmap.bm_data = pixels.data();
	canvas.cv_fade_level = GR_FADE_OFF;
	// Only the stored radius changes, not the boxes, so the same faces are seen from another
	// distance.
	Polygon_models[0].rad = qtools::fx(GetParam().rad);
	draw_model_picture(0, {0, 0, 0});
	canvas.cv_bitmap.bm_data = nullptr;

	const std::vector<uint8_t> black(pixels.size(), static_cast<uint8_t>(gr_find_closest_color(0, 0, 0)));
	// Drawing calls are recorded, not painted, so the cleared background is all that is left in
	// the pixels. EXPECT_TRUE keeps a failure from listing 160000 values.
	EXPECT_TRUE(pixels == black);
	EXPECT_EQ(View_zoom, 0x9000);
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls.front().kind, call_kind::start_frame);
	EXPECT_EQ(calls.back().kind, call_kind::end_frame);
	const std::vector<g3_test::draw_call> faces = drawn(call_kind::tmap);
	ASSERT_FALSE(faces.empty());
	// The body's near face, one unit before the model's centre, as the picture's view sees it.
	g3_point corner;
	// Relies on the view that draw_model_picture leaves set. For radius 2.5 the corner is (-1, -1,
	// 5), one unit nearer than the centre at 6.
	g3_rotate_point(corner, vv(-1, -1, GetParam().distance - 1));
	EXPECT_EQ(faces[0].points[0], corner.pos);
}

// The distance grows with the radius: 6 / 2.5 and 12 / 5 are both 2.4. A radius of 0 would put the
// view inside the model, so it gets the distance 6 instead.
INSTANTIATE_TEST_SUITE_P(Radii, PolyModelPicture,
                         ::testing::Values(picture_case{2.5, 6}, picture_case{5, 12}, picture_case{0, 6}));

} // namespace
