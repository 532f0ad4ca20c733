/*
 * Takes assembled models through the validator and draws them into the recorded frame, where tests
 * read back what came out. A test passes a model to checked(), hands the resulting bytes to
 * draw(), and then inspects g3_test::calls, for instance through drawn_textures(). SetUp must have
 * run first, because it registers the point buffer and fills the texture table that draw() uses.
 * The validator's limits repeat the sizes of those two tables, 1000 and 8, so change them
 * together.
 */
#pragma once
// Support for the model interpreter tests: the assembler's models checked by the validator and
// ready to draw into a recording table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "g3_recording.h"
#include "graphics/interp.h"
#include "model_assembler.h"

namespace interp_test {

inline qtools::mvec mv(double x, double y, double z)
{
	return {qtools::fx(x), qtools::fx(y), qtools::fx(z)};
}

inline vms_vector vv(double x, double y, double z)
{
	return {qtools::fx(x), qtools::fx(y), qtools::fx(z)};
}

inline std::vector<uint8_t> bytes_of(const std::string &s)
{
	return {s.begin(), s.end()};
}

constexpr int N_TEXTURES = 8;
constexpr g3_model_limits limits{1000, N_TEXTURES, 10, 4};

class model : public g3_test::frame {
protected:
	// SetUp hands out this vector's data pointer and size, so don't resize it afterwards.
	std::vector<g3_point> points = std::vector<g3_point>(1000);
	grs_bitmap bitmaps[N_TEXTURES]{};
	grs_bitmap *textures[N_TEXTURES];

	void SetUp() override
	{
		frame::SetUp();
		g3_set_interp_points(points.data(), static_cast<int>(points.size()));
		for (int i = 0; i < N_TEXTURES; i++)
			textures[i] = &bitmaps[i];
	}

	// The model's bytes, once the validator has accepted them.
	static std::vector<uint8_t> checked(const qtools::assembled_model &m)
	{
		g3_model_check check;
		// EXPECT is used because ASSERT can't return from a function with a result; a rejected
		// model fails the test, yet its bytes are still returned.
		EXPECT_TRUE(g3_validate_polygon_model(reinterpret_cast<const uint8_t *>(m.bytes.data()), m.bytes.size(), 0,
		                                      limits, check))
			<< check.message;
		EXPECT_EQ(check.highest_texture, m.manifest.highest_texture);
		return bytes_of(m.bytes);
	}

	static std::vector<uint8_t> checked(const qtools::model_stream &s) { return checked(qtools::assemble(s)); }

	int draw(std::vector<uint8_t> &code, std::span<const vms_angles> angles = {}, g3_lrgb light = {F1_0, F1_0, F1_0},
	         std::span<const fix> glows = {})
	{
		return g3_draw_polygon_model(code.data(), textures, angles, light, glows);
	}

	// Finds the slot by the bitmap's address, not its contents; -1 means the call used a bitmap
	// from outside this fixture.
	int texture_of(const g3_test::draw_call &c) const
	{
		for (int i = 0; i < N_TEXTURES; i++)
			if (c.bm == &bitmaps[i])
				return i;
		return -1;
	}

	// Keeps draw order and repeats, and skips calls that aren't of kind tmap.
	std::vector<int> drawn_textures() const
	{
		std::vector<int> r;
		for (const g3_test::draw_call &c : g3_test::calls)
			if (c.kind == g3_test::call_kind::tmap)
				r.push_back(texture_of(c));
		return r;
	}
};

} // namespace interp_test
