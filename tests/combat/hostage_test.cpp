// Hostage rescues: the flash, the count on board, the sound unless a demo plays back, the text.
#include <gtest/gtest.h>

#include "combat/hostage.h"
#include "combat_fixture.h"
#include "data/text.h"
#include "front/newdemo.h"
#include "game/gamepal.h"

namespace {

using namespace combat_test;

// Swaps the rescue text for a buffer inside the fixture. That buffer dies with the fixture, so
// TearDown must put the saved pointer back or the table would point at freed memory.
class Hostage : public combat {
protected:
	char text[32] = "Hostage rescued!";
	char *saved_text = nullptr;
	void SetUp() override
	{
		combat::SetUp();
		arm();
		saved_text = Text_string[TEXT_HOSTAGE_RESCUED];
		Text_string[TEXT_HOSTAGE_RESCUED] = text;
		Newdemo_state = ND_STATE_NORMAL;
	}
	void TearDown() override
	{
		Text_string[TEXT_HOSTAGE_RESCUED] = saved_text;
		Newdemo_state = ND_STATE_NORMAL;
		combat::TearDown();
	}

	int rescue_sounds() const
	{
		int n = 0;
		// The recorded sound is a translated number, so the constant is translated too before they
		// are compared.
		for (const sound_test::recorded_call &c : sound.calls)
			n += c.op == "start_sound" && c.args[0] == digi_xlat_sound(SOUND_HOSTAGE_RESCUED);
		return n;
	}
};

TEST_F(Hostage, ARescueFlashesCountsSoundsAndTells)
{
	for (const int state : {ND_STATE_NORMAL, ND_STATE_RECORDING, ND_STATE_PLAYBACK}) {
		// The flash adds to the palette, so it is cleared for each state; otherwise the blue could
		// build up past 25.
		reset_palette_add();
		HUD_nmessages = 0;
		Players[0].hostages_on_board = 2;
		Newdemo_state = state;
		// The log of calls runs on across the three states, so the sounds are counted as a
		// difference.
		const int sounds = rescue_sounds();
		hostage_rescue(0);
		EXPECT_EQ(PaletteBlueAdd, 25) << state;
		EXPECT_EQ(PaletteRedAdd, 0);
		EXPECT_EQ(Players[0].hostages_on_board, 3);
		EXPECT_EQ(rescue_sounds() - sounds, state == ND_STATE_PLAYBACK ? 0 : 1) << state;
		EXPECT_EQ(last_hud_message(), "Hostage rescued!");
	}
}

} // namespace
