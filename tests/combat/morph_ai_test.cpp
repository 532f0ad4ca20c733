// A robot morphing in with the ship in sight: its AI frame runs after the morph step, as the
// object update has it, yet it fires nothing until the morph is complete; then it fires.
#include "ai_fixture.h"
#include "combat/morph.h"

namespace {

using namespace ai_test;

class MorphingRobot : public ai {
protected:
	void TearDown() override
	{
		init_morphs();
		Animation_enabled = 1;
		ai::TearDown();
	}
};

TEST_F(MorphingRobot, FiresNothingUntilTheMorphEndsThenFires)
{
	mine("cells 0..4 0 0\n");
	const int r = robot(0, 0);
	ship_at(2);
	Animation_enabled = 0;
	object &o = Objects[r];
	morph_start(&o);
	ASSERT_EQ(o.control_type, CT_MORPH);
	int while_morphing = 0, after = 0, ai_frames_while_morphing = 0;
	double whole_at = -1;
	for (int f = 0; f < 30 * 12; ++f) {
		GameTime64 += FrameTime;
		calc_d_tick();
		init_ai_frame();
		if (o.control_type == CT_MORPH)
			do_morph_frame(&o);
		// Still morphing after this frame's step: the frame that completes it gives the AI back.
		const bool morphing = o.control_type == CT_MORPH;
		if (o.control_type == CT_MORPH || o.control_type == CT_AI) {
			ai_frames_while_morphing += morphing;
			do_ai_frame(&o);
		}
		do_ai_frame_all();
		const int shots = static_cast<int>(shots_of(r).size());
		for (int w : shots_of(r))
			obj_delete(w);
		(morphing ? while_morphing : after) += shots;
		if (!morphing && whole_at < 0)
			whole_at = f / 30.0;
	}
	ASSERT_GT(whole_at, 0.5) << "the morph takes a while";
	EXPECT_GT(ai_frames_while_morphing, 10) << "its AI frame runs while it morphs";
	EXPECT_EQ(while_morphing, 0);
	EXPECT_GT(after, 0);
}

} // namespace
