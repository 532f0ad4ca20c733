// The validator of model byte code: the assembler's models pass, and every kind of damage a file
// can carry is refused with its reason.
#include <gtest/gtest.h>

#include <string>

#include "interp_model.h"

namespace {

using interp_test::limits;
using interp_test::mv;
using qtools::model_stream;

// The definition takes 4 + 4 x 12 = 52 bytes, so an operation appended to it starts at byte 52,
// the place many of the expected messages name.
model_stream square_points()
{
	return model_stream().define_points({mv(0, 0, 10), mv(0, 1, 10), mv(1, 1, 10), mv(1, 0, 10)});
}

std::string bytes(const model_stream &s)
{
	return qtools::assemble(s).bytes;
}

// The string is taken by value, so each case damages a copy and the shared models below stay
// whole. The offset counts from the start of the model, not from the operation.
std::string with_s16(std::string b, std::size_t at, int16_t v)
{
	qtools::put_s16(b, at, v);
	return b;
}

model_stream nested_sort_normals(int depth)
{
	model_stream s;
	// Each turn wraps the stream so far as the first half of a new sort normal, so depth is the
	// number of sort normals one inside the other. A depth of 0 leaves nothing but the end.
	for (int i = 0; i < depth; i++)
		s = model_stream().sort_normal(mv(0, 0, -1), mv(0, 0, 0), s, model_stream());
	return s;
}

model_stream nested_sub_objects(int depth)
{
	model_stream s = square_points();
	for (int i = 0; i < depth; i++)
		s = model_stream().sub_object(0, mv(0, 0, 1), s);
	return s;
}

// Sort normals one after another whose halves are both the operation after them: each visit of
// one walks the rest twice.
std::string shared_halves(int n)
{
	// The opcode raw writes comes first, so 26 and 28 here are bytes 28 and 30 of a 32-byte
	// operation: its two jumps. Jumps count from the operation's own start, so 32 lands just
	// behind it. With the visits doubling each time, 20 operations pass 2^16 = 65536 easily,
	// though the model is small and has no loop.
	std::string rest(30, '\0');
	qtools::put_s16(rest, 26, 32);
	qtools::put_s16(rest, 28, 32);
	model_stream s;
	for (int i = 0; i < n; i++)
		s.raw(4, rest);
	return bytes(s);
}

std::string textured(uint16_t texture, int nv)
{
	std::vector<uint16_t> vertices;
	std::vector<qtools::muvl> uvls;
	for (int i = 0; i < nv; i++) {
		// Indices wrap round the four points, so a large nv can break the vertex count rule but
		// not the point range. Repeated vertices are accepted, as the 25 vertex case shows.
		vertices.push_back(static_cast<uint16_t>(i % 4));
		uvls.push_back({0, 0, 0});
	}
	return bytes(square_points().textured_polygon(mv(0, 0, 10), mv(0, 0, -1), texture, vertices, uvls));
}

// The limits are those the expected messages spell out: 8 textures, 10 animations, 4 glows and
// 1000 points. An index equal to its limit is already refused.
bool check(const std::string &b, g3_model_check &result, std::size_t start = 0)
{
	return g3_validate_polygon_model(reinterpret_cast<const uint8_t *>(b.data()), b.size(), start, limits, result);
}

TEST(InterpCheck, AssembledModelsPass)
{
	const model_stream half = square_points().flat_polygon(mv(0, 0, 10), mv(0, 0, -1), 0, {0, 1, 2});
	// Animation 9, rod texture 7 and glow 3 are the highest indices the limits allow. The box's
	// six faces take textures 1 to 6, and that 6 is the expected highest: the rod's 7 is not
	// counted.
	const qtools::assembled_model with_parts = qtools::assemble(
		square_points()
			.sort_normal(mv(0, 0, -1), mv(0, 0, 5), half, qtools::box(mv(0, 0, 0), mv(1, 1, 1), {true, 1}, 4))
			.sub_object(9, mv(0, 0, 1), qtools::pyramid(qtools::fx(1), qtools::fx(2), {true, 0}))
			.rod(7, mv(0, 1, 10), 0x1000, mv(0, -1, 10), 0x1000)
			.glow(3));
	const struct {
		const char *name;
		std::string model;
		int highest;
	} cases[] = {
		{"flat box", bytes(qtools::box(mv(-1, -1, -1), mv(1, 1, 1), {false, 0x7c00})), -1},
		{"textured pyramid", bytes(qtools::pyramid(qtools::fx(1), qtools::fx(2), {true, 3})), 7},
		{"sort normal, sub-object, rod and glow", with_parts.bytes, 6},
		{"25 vertices", textured(0, 25), 0},
		{"1000 points", bytes(model_stream().define_points(std::vector<qtools::mvec>(1000))), -1},
		{"sub-objects four deep", bytes(nested_sub_objects(MAX_MODEL_SUBOBJECT_DEPTH)), -1},
		{"sort normals 200 deep", bytes(nested_sort_normals(MAX_MODEL_STREAM_DEPTH)), -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g3_model_check result;
		EXPECT_TRUE(check(c.model, result)) << result.message;
		EXPECT_EQ(result.highest_texture, c.highest);
	}

	// A sub-object's stream on its own, as the model records draw debris.
	g3_model_check result;
	// Record 0 is the model itself, so record 1 is the pyramid. Starting there, the walk meets its
	// five faces with textures 0 to 4 and not the box's 6.
	EXPECT_TRUE(check(with_parts.bytes, result, with_parts.manifest.sub_objects[1].offset)) << result.message;
	EXPECT_EQ(result.highest_texture, 4);
}

// The message is compared in full, with its numbers and its newline, so a change to the size of an
// operation shows up here too.
struct damage_case {
	const char *name;
	std::string model;
	const char *message;
	std::size_t start = 0;
};

class InterpDamage : public testing::TestWithParam<damage_case> {};

TEST_P(InterpDamage, IsRefusedWithItsReason)
{
	const damage_case &c = GetParam();
	g3_model_check result;
	EXPECT_FALSE(check(c.model, result, c.start));
	EXPECT_STREQ(result.message, c.message);
}

// These constants are initialised from top to bottom, so empty has to stay above the model built
// from it.
const model_stream empty;
// 52 bytes of points, 32 of sort normal and three 2-byte ends, one for each half and one for the
// model, make the 90 in the messages.
const std::string sort_normal_at_52 = bytes(square_points().sort_normal(mv(0, 0, -1), mv(0, 0, 5), empty, empty));
// Eight points take 4 + 8 x 12 = 100 bytes and six four-cornered faces 6 x 40, so the end sits at
// byte 340. Cutting there removes the end and nothing else.
const std::string box_bytes = bytes(qtools::box(mv(-1, -1, -1), mv(1, 1, 1), {false, 0}));
const std::string triangle = bytes(square_points().flat_polygon(mv(0, 0, 10), mv(0, 0, -1), 0, {0, 1, 2}));

// The jump cases follow from 52 plus the stored value: -60 gives -8, -50 gives 2, and 0 gives the
// operation itself. The hand-written strings pass their length because they contain zero bytes,
// where a plain literal would stop. The limit cases go one step past what AssembledModelsPass
// accepts, such as 26 vertices or 1001 points. The names become test names, so they must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Cases, InterpDamage,
	testing::Values(
		damage_case{"no_end", box_bytes.substr(0, 340), "polygon model stream runs past its end at byte 340 of 340\n"},
		damage_case{"polygon_cut_short", triangle.substr(0, 72),
	                "polygon model operation 2 at byte 52 runs past its end at 72\n"},
		damage_case{"count_cut_short", std::string("\1\0\5", 3), "polygon model operation 1 at byte 0 runs past its end at 3\n"},
		damage_case{"points_cut_short", std::string("\1\0\2\0", 4) + std::string(12, '\0'),
	                "polygon model operation 1 at byte 0 runs past its end at 16\n"},
		damage_case{"opcode_9", bytes(square_points().raw(9, "")), "invalid polygon model\n"},
		damage_case{"opcode_ffff", bytes(model_stream().raw(0xffff, "")), "invalid polygon model\n"},
		damage_case{"half_past_the_end", with_s16(sort_normal_at_52, 52 + 28, 0x7fff),
	                "polygon model operation at byte 52 leads to byte 32819, outside its 90\n"},
		damage_case{"half_before_the_start", with_s16(sort_normal_at_52, 52 + 30, -60),
	                "polygon model operation at byte 52 leads to byte -8, outside its 90\n"},
		damage_case{"sort_normal_loop", with_s16(sort_normal_at_52, 52 + 28, 0),
	                "polygon model sub-streams loop back to byte 52\n"},
		// A half that starts inside the point definition, reading its count as an opcode.
		damage_case{"half_inside_another_operation", with_s16(sort_normal_at_52, 52 + 28, -50),
	                "polygon model operations overlap at byte 2\n"},
		damage_case{"sub_object_loop", with_s16(bytes(model_stream().sub_object(0, mv(0, 0, 0), empty)), 16, 0),
	                "polygon model sub-streams loop back to byte 0\n"},
		damage_case{"shared_halves", shared_halves(20), "polygon model walk longer than 65536 operations\n"},
		damage_case{"sub_objects_five_deep", bytes(nested_sub_objects(MAX_MODEL_SUBOBJECT_DEPTH + 1)),
	                "polygon model sub-objects nested deeper than 4\n"},
		damage_case{"sort_normals_201_deep", bytes(nested_sort_normals(MAX_MODEL_STREAM_DEPTH + 1)),
	                "polygon model sub-streams nested deeper than 200\n"},
		damage_case{"vertex_past_the_buffer",
	                bytes(square_points().flat_polygon(mv(0, 0, 10), mv(0, 0, -1), 0, {0, 1, 1000})),
	                "polygon model operation at byte 52 uses point 1000 of 1000\n"},
		damage_case{"points_past_the_buffer", bytes(model_stream().define_points(std::vector<qtools::mvec>(1001))),
	                "polygon model operation at byte 0 defines points 0 to 1000 beyond its 1000\n"},
		damage_case{"points_from_past_the_buffer",
	                bytes(model_stream().define_points_from(998, std::vector<qtools::mvec>(3))),
	                "polygon model operation at byte 0 defines points 998 to 1000 beyond its 1000\n"},
		damage_case{"texture", textured(8, 3), "polygon model operation at byte 52 uses texture 8 of 8\n"},
		damage_case{"rod_texture", bytes(model_stream().rod(8, mv(0, 1, 10), 1, mv(0, 0, 10), 1)),
	                "polygon model operation at byte 0 uses texture 8 of 8\n"},
		damage_case{"animation", bytes(model_stream().sub_object(10, mv(0, 0, 0), empty)),
	                "polygon model operation at byte 0 uses animation 10 of 10\n"},
		damage_case{"glow", bytes(model_stream().glow(4)), "polygon model operation at byte 0 uses glow 4 of 4\n"},
		damage_case{"26_vertices", textured(0, 26), "polygon model polygon at byte 52 has 26 vertices, not 3 to 25\n"},
		damage_case{"2_vertices", bytes(square_points().flat_polygon(mv(0, 0, 10), mv(0, 0, -1), 0, {0, 1})),
	                "polygon model polygon at byte 52 has 2 vertices, not 3 to 25\n"},
		damage_case{"start_outside", bytes(empty), "polygon model stream at byte 10 outside its 2\n", 10}),
	[](const testing::TestParamInfo<damage_case> &i) { return i.param.name; });

} // namespace
