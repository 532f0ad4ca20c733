// A new pilot's settings: every field's default, whatever the record held before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front/playsave.h"
#include "game/kconfig.h"
#include "platform/key.h"

namespace {

// Copies a built-in array into a vector so that EXPECT_EQ compares it as a whole, length included,
// and prints its elements on failure. N comes from the array's type, so a table that grows or
// shrinks fails the comparison.
template <class T, std::size_t N> std::vector<T> values(const T (&a)[N])
{
	return {a, a + N};
}

class NewPilot : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The fill makes a forgotten field visible: a 32-bit field that is not set reads
		// 0xA5A5A5A5, whereas a zeroed record would pass for each default that is 0. The assertion
		// after it is fatal, and gtest skips the test body when SetUp fails that way.
		std::memset(&PlayerCfg, 0xA5, sizeof PlayerCfg);
		ASSERT_EQ(new_player_config(), 1);
	}
};

TEST_F(NewPilot, EveryFieldTakesItsDefaultOverARecordOfGarbage)
{
	const player_config &p = PlayerCfg;
	EXPECT_EQ(p.ControlType, 0);
	// Both orders hold 0 to 9 once each and one 255. Its place counts too: last in the primary
	// order, but ahead of 7, 6 and 2 in the secondary one.
	EXPECT_EQ(values(p.PrimaryOrder), (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255}));
	EXPECT_EQ(values(p.SecondaryOrder), (std::vector<uint8_t>{9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2}));
	EXPECT_EQ(p.DifficultyLevel, 1);
	EXPECT_EQ(p.AutoLevel, 1);
	EXPECT_EQ(p.HighestLevelCount, 1);
	EXPECT_STREQ(p.HighestLevels[0].MissionName, "");
	EXPECT_EQ(p.HighestLevels[0].HighestLevel, 1);
	// The round brackets matter: (5, 16) builds five elements of 16, while braces would build the
	// two elements 5 and 16.
	EXPECT_EQ(values(p.KeyboardSensitivity), (std::vector<int32_t>(5, 16)));
	EXPECT_EQ(values(p.JoystickSensitivity), (std::vector<int32_t>(6, 8)));
	EXPECT_EQ(values(p.JoystickDeadzone), (std::vector<int32_t>(6, 0)));
	EXPECT_EQ(p.MouseFlightSim, 0);
	EXPECT_EQ(values(p.MouseSensitivity), (std::vector<int32_t>(6, 8)));
	EXPECT_EQ(p.MouseFlightSimDeadzone, 0);
	EXPECT_EQ(p.MouseFlightSimIndicator, 1);
	EXPECT_EQ(values(p.CockpitMode), (std::vector<int32_t>{0, 0}));
	EXPECT_EQ(values(p.CockpitWindowView), (std::vector<int32_t>{0, 0}));
	EXPECT_STREQ(p.MessageMacro[0], "Why can't we all just get along?");
	EXPECT_STREQ(p.MessageMacro[1], "Hey, I got a present for ya");
	EXPECT_STREQ(p.MessageMacro[2], "I got a hankerin' for a spankerin'");
	EXPECT_STREQ(p.MessageMacro[3], "This one's headed for Uranus");
	EXPECT_EQ(p.LifetimeKills, 0);
	EXPECT_EQ(p.LifetimeKilled, 0);
	EXPECT_EQ(p.ReticleType, 0);
	EXPECT_EQ(values(p.ReticleRGBA), (std::vector<int32_t>{0, 32, 0, 0}));
	EXPECT_EQ(p.ReticleSize, 0);
	EXPECT_EQ(p.MissileView, 1);
	EXPECT_EQ(p.HeadlightOnPickup, 1);
	EXPECT_EQ(p.GuidedMissileMainView, 0);
	EXPECT_STREQ(p.GuidebotName, "GUIDE-BOT");
	EXPECT_STREQ(p.GuidebotNameChosen, "GUIDE-BOT");
	EXPECT_EQ(p.HudStyle, 0);
	EXPECT_EQ(p.EscortHotKeys, 1);
	EXPECT_EQ(p.PersistentDebris, 0);
	EXPECT_EQ(p.PrShot, 0);
	EXPECT_EQ(p.NoRedundancy, 0);
	EXPECT_EQ(p.MultiMessages, 0);
	EXPECT_EQ(p.NoRankings, 0);
	EXPECT_EQ(p.AutomapFreeFlight, 0);
	EXPECT_EQ(p.NoFireAutoselect, 0);
	EXPECT_EQ(p.AlphaEffects, 0);
	EXPECT_EQ(p.DynLightColor, 0);
}

// No trace of the previous pilot is left, not even behind a text's terminator or in the
// highest-level entries beyond the one in use.
TEST_F(NewPilot, LeavesNoTraceOfThePreviousPilot)
{
	for (const hli &h : PlayerCfg.HighestLevels) {
		// Comparing addresses singles out the first entry, which holds level 1; the later ones
		// must hold 0.
		ASSERT_EQ(h.HighestLevel, &h == PlayerCfg.HighestLevels ? 1 : 0);
		for (char ch : h.MissionName)
			ASSERT_EQ(ch, 0);
	}
	// The loop variable is a reference to the array, so sizeof gives its full length and not that
	// of a pointer. The check starts at the terminator itself and would find any 0xA5 left behind
	// it.
	for (const auto &macro : PlayerCfg.MessageMacro)
		for (std::size_t i = std::strlen(macro); i < sizeof macro; ++i)
			EXPECT_EQ(macro[i], 0);
	for (std::size_t i = std::strlen(PlayerCfg.GuidebotName); i < sizeof PlayerCfg.GuidebotName; ++i)
		EXPECT_EQ(PlayerCfg.GuidebotName[i], 0);
}

// The bindings are the defaults, by device row, and the tables are loaded from them.
TEST_F(NewPilot, BindingsAreTheDefaultsAndTheTablesCarryThem)
{
	const uint8_t N = 255;
	const std::vector<uint8_t> keyboard = {
		KEY_UP,     KEY_PAD8, KEY_DOWN,  KEY_PAD2, KEY_LEFT, KEY_PAD4,     KEY_RIGHT, KEY_PAD6, KEY_LALT,
		N,          N,        KEY_PAD1,  N,        KEY_PAD3, N,            KEY_PADMINUS, N,     KEY_PADPLUS,
		N,          N,        KEY_Q,     KEY_PAD7, KEY_E,    KEY_PAD9,     KEY_LCTRL, KEY_RCTRL, KEY_SPACEBAR,
		N,          KEY_F,    N,         KEY_A,    N,        KEY_Z,        N,         KEY_B,    N,
		KEY_R,      N,        N,         N,        N,        N,            N,         N,        KEY_TAB,
		N,          KEY_S,    N,         KEY_COMMA, N,       KEY_PERIOD,   N,         KEY_H,    N,
		KEY_T,      N,        N,         N,        N,        N};  // 57 items, then 3 unused
	// Each device row has 60 entries that start as 255, so just the bound items need to be named
	// below.
	std::vector<uint8_t> joystick(60, N), mouse(60, N);
	joystick[0] = 0;   // fire primary: button 0
	joystick[1] = 1;   // fire secondary: button 1
	joystick[13] = 1;  // pitch: axis 1
	joystick[15] = 0;  // heading: axis 0
	mouse[0] = 0;
	mouse[1] = 1;
	mouse[13] = 1;     // pitch: forward/back
	mouse[15] = 0;     // heading: left/right
	// These items default to 0, not to the 255 of an unbound item.
	for (int invert : {14, 16, 18, 20, 22, 24})
		joystick[invert] = mouse[invert] = 0;
	EXPECT_EQ(values(PlayerCfg.KeySettings[0]), keyboard);
	EXPECT_EQ(values(PlayerCfg.KeySettings[1]), joystick);
	EXPECT_EQ(values(PlayerCfg.KeySettings[2]), mouse);
	std::vector<uint8_t> weapons(30, N);
	// Each weapon owns three entries and has its key in the first: weapon 0 puts KEY_1 at index 0,
	// weapon 8 puts KEY_1 + 8 at 24, and weapon 9 takes KEY_0 at 27.
	for (int w = 0; w < 10; ++w)
		weapons[3 * w] = static_cast<uint8_t>(w < 9 ? KEY_1 + w : KEY_0);
	EXPECT_EQ(values(PlayerCfg.KeySettingsQ2K), weapons);
	// 180 is three rows of 60 bytes; the size check below ensures that this comparison covers the
	// whole default table.
	EXPECT_EQ(std::memcmp(DefaultKeySettings, PlayerCfg.KeySettings, 180), 0);
	EXPECT_EQ(sizeof DefaultKeySettings, 180u);

	// The loops run to each table's own item count, because a row can end in unused bytes: the
	// keyboard has 57 items in its 60.
	for (int i = 0; i < NUM_KEY_CONTROLS; ++i)
		EXPECT_EQ(kc_keyboard[i].value, keyboard[i]) << "keyboard item " << i;
	for (int i = 0; i < NUM_JOYSTICK_CONTROLS; ++i)
		EXPECT_EQ(kc_joystick[i].value, joystick[i]) << "joystick item " << i;
	for (int i = 0; i < NUM_MOUSE_CONTROLS; ++i)
		EXPECT_EQ(kc_mouse[i].value, mouse[i]) << "mouse item " << i;
	for (int i = 0; i < NUM_Q2K_CONTROLS; ++i)
		EXPECT_EQ(kc_q2k[i].value, weapons[i]) << "weapon item " << i;
}

} // namespace
