// Model byte code on any bytes: whatever the validator accepts, every walk must get through
// without a finding and without a fatal error. An odd first byte lays the rest of the input over
// an assembled model by exclusive-or, so that mutations start from deep structure.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_draw.h"
#include "graphics/interp.h"
#include "model_assembler.h"
#include "util/error.h"

namespace {

// These sizes dimension the arrays below and also form the limits given to the validator, so a
// model is judged against the very room the walks have.
constexpr int N_POINTS = 1000, N_TEXTURES = 8, N_ANGLES = 10, N_GLOWS = 4;

g3_point points[N_POINTS];
grs_bitmap bitmaps[N_TEXTURES];
grs_bitmap *textures[N_TEXTURES];
vms_angles angles[N_ANGLES];
fix glows[N_GLOWS] = {0x8000, 0x10000, 0x20000, 0x1234};
vms_vector new_points[N_POINTS];
std::string base_model;

// Installed as the error exit, so a fatal error raised while walking accepted code ends in an
// abort, which the fuzzer records as a crash.
void fatal_is_a_finding(int)
{
	std::abort();
}

std::string assembled_base()
{
	using namespace qtools;
	auto v = [](double x, double y, double z) { return mvec{fx(x), fx(y), fx(z)}; };
	model_stream half = box(v(-1, -1, 1), v(1, 1, 3), {true, 1}, 8);
	model_stream s = box(v(-1, -1, -1), v(1, 1, 1), {false, 0x7fff});
	s.glow(2)
		.sort_normal(v(0, 0, -1), v(0, 0, 0), half, pyramid(fx(1), fx(2), {false, 0x1f}, 20))
		.sub_object(3, v(0, 2, 0), pyramid(fx(0.5), fx(1), {true, 0}, 30).sub_object(1, v(1, 0, 0), box(v(0, 0, 0), v(1, 1, 1), {true, 0}, 40)))
		.rod(3, v(0, 1, 0), 0x1000, v(0, -1, 0), 0x2000);
	return assemble(s).bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	set_error_exit(fatal_is_a_finding);
	for (int i = 0; i < N_TEXTURES; i++)
		textures[i] = &bitmaps[i];
	for (int i = 0; i < N_ANGLES; i++)
		angles[i] = {static_cast<fixang>(i * 0x1000), static_cast<fixang>(i * 0x300), static_cast<fixang>(-i * 0x800)};
	for (int i = 0; i < N_POINTS; i++)
		new_points[i] = {i * 0x100, -i * 0x80, i * 0x40};
	fuzz_draw::init();
	base_model = assembled_base();
	g3_model_check check;
	if (!g3_validate_polygon_model(reinterpret_cast<const uint8_t *>(base_model.data()), base_model.size(), 0,
	                               {N_POINTS, N_TEXTURES, N_ANGLES, N_GLOWS}, check))
		std::abort();  // the starting point of half the inputs must be drawable
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0)
		return 0;
	std::vector<uint8_t> code;
	if (data[0] & 1) {
		code.assign(base_model.begin(), base_model.end());
		// Byte 0 only picks the mode, so data[i] alters code[i - 1]: input 01 00 05 keeps the
		// model's byte 0 and flips bits 0 and 2 of its byte 1. Input past the model's end is
		// ignored, and a short input leaves the tail as assembled.
		for (size_t i = 1; i < size && i - 1 < code.size(); i++)
			code[i - 1] ^= data[i];
	} else {
		// A lone even byte gives empty code, which the validator has to handle too.
		code.assign(data + 1, data + size);
	}

	const g3_model_limits limits{N_POINTS, N_TEXTURES, N_ANGLES, N_GLOWS};
	g3_model_check check;
	if (!g3_validate_polygon_model(code.data(), code.size(), 0, limits, check)) {
		// Refusal is a normal outcome, but it must bring a message ending in a newline. Testing n
		// first keeps n - 1 from wrapping on an empty one.
		const size_t n = std::strlen(check.message);
		if (n == 0 || check.message[n - 1] != '\n')
			std::abort();
		return 0;
	}

	g3_start_frame();
	const vms_vector eye{0, 0, -20 * F1_0};
	g3_set_view_matrix(eye, vmd_identity_matrix, F1_0);
	g3_set_interp_points(points, N_POINTS);
	g3_draw_polygon_model(code.data(), textures, angles, {F1_0, F1_0 / 2, F1_0 / 4}, glows);
	// This walk gets empty angles and glows, although the model was accepted against limits of ten
	// and four.
	g3_draw_polygon_model(code.data(), textures, {}, {F1_0, F1_0, F1_0}, {});
	g3_draw_morphing_model(code.data(), textures, angles, {F1_0, F1_0, F1_0}, new_points);
	// Sub-object instances must be left as often as they are entered, across all three walks.
	if (instance_depth != 0)
		std::abort();
	g3_init_polygon_model(code.data());
	// The validator's highest texture must match the one found by initialising the model.
	if (highest_texture_num != check.highest_texture)
		std::abort();
	fuzz_draw::sink = g3_poly_get_color(code.data());
	g3_end_frame();
	return 0;
}
