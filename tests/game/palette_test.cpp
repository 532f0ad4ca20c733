// The screen tint: additions kept within 30 either way, 60 while a flash effect runs.
#include <gtest/gtest.h>

#include "game/gamepal.h"

namespace {

class Palette : public ::testing::Test {
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	static void reset()
	{
		PaletteRedAdd = PaletteGreenAdd = PaletteBlueAdd = 0;
		Flash_effect = 0;
	}
};

TEST_F(Palette, AdditionsAreKeptWithinTheRangeOfTheMoment)
{
	const struct {
		int flash;
		int red, green, blue;
		int want_red, want_green, want_blue;
	} steps[] = {
		{0, 20, -5, 0, 20, -5, 0},
		{0, 20, -40, 60, 30, -30, 30},
		{1, 20, -40, 20, 50, -60, 50},
		{0, 1, 1, -1, 30, -30, 30},  // the flash over: pulled back within 30
	};
	for (const auto &s : steps) {
		Flash_effect = s.flash;
		PALETTE_FLASH_ADD(s.red, s.green, s.blue);
		EXPECT_EQ(PaletteRedAdd, s.want_red);
		EXPECT_EQ(PaletteGreenAdd, s.want_green);
		EXPECT_EQ(PaletteBlueAdd, s.want_blue);
	}
}

} // namespace
