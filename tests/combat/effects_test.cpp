// Sprite clips drawn for the time left, and effect clips animating textures.
#include <gtest/gtest.h>

#include "combat/effects.h"
#include "data/gamedata.h"
#include "data/weapon_info.h"
#include "explosion_fixture.h"
#include "graphics/g3_recording.h"
#include "view/objrender.h"

namespace {

using namespace combat_test;

// These tests look at draw calls instead of pixels. g3_draw points at a recording table, a clip is
// drawn, and drawn_frame() turns the recorded bitmap back into a frame number. g3_draw and
// g3_test::calls are global, so TearDown() puts both back for the next test.
class Clips : public world {
protected:
	void SetUp() override
	{
		world::SetUp();
		build();
		g3_draw = g3_test::recording_ops;
		g3_test::calls.clear();
	}
	void TearDown() override
	{
		g3_draw = g3_ogl_draw_ops;
		g3_test::calls.clear();
		world::TearDown();
	}
	// The frame of the clip that was drawn, -1 none.
	static int drawn_frame(int vclip_num)
	{
		if (g3_test::calls.empty())
			return -1;
		const grs_bitmap *bm = g3_test::calls.back().bm;
		// Clearing makes the next question cover just what is drawn from here on; the bitmap's
		// address has been copied out first.
		g3_test::calls.clear();
		for (int f = 0; f < Vclip[vclip_num].num_frames; ++f)
			if (bm == &GameBitmaps[Vclip[vclip_num].frames[f].index])
				return f;
		// Something was drawn that is no frame of this clip, which must not pass for the -1 of
		// nothing drawn.
		return -2;
	}
};

TEST_F(Clips, TheFrameFollowsTheTimeLeft)
{
	constexpr int v = 10;
	const vclip &vc = Vclip[v];
	ASSERT_EQ(vc.num_frames, 4);
	const int n = object_create_explosion(0, units(10, 10, 10), F1, v);
	struct row {
		fix timeleft;
		int frame;
	};
	// The frame counts up as the time left runs down: of four frames, the full play time gives 0,
	// half of it 2 and the last tick 3. More than the play time, or less than zero, draws nothing.
	for (const row r : {row{vc.play_time, 0}, row{vc.play_time + F1, -1}, row{vc.play_time / 2, 2}, row{1, 3}, row{0, 3},
	                    row{-1, -1}}) {
		draw_vclip_object(&Objects[n], r.timeleft, 0, v);
		EXPECT_EQ(drawn_frame(v), r.frame) << r.timeleft;
	}
	Objects[n].lifeleft = 0;
	// Zero time left still gave frame 3 above, so here it is draw_fireball() that declines to
	// draw.
	draw_fireball(&Objects[n]);
	EXPECT_EQ(drawn_frame(v), -1) << "an explosion at its end draws nothing";
}

TEST_F(Clips, BadClipsDrawNothing)
{
	const int n = object_create_explosion(0, units(10, 10, 10), F1, 10);
	// One value is bad in each row and the other usable, so either alone must stop the drawing.
	for (const auto &[frames, play] : {std::pair{0, F1}, std::pair{4, 0}, std::pair{4, -F1}}) {
		Vclip[10].num_frames = frames;
		Vclip[10].play_time = play;
		draw_vclip_object(&Objects[n], F1 / 10, 0, 10);
		EXPECT_TRUE(g3_test::calls.empty());
	}
	draw_vclip_object(&Objects[n], F1 / 10, 0, VCLIP_MAXNUM);
	draw_vclip_object(&Objects[n], F1 / 10, 0, -1);
	EXPECT_TRUE(g3_test::calls.empty());
}

TEST_F(Clips, ImmortalWeaponsLoopTheirClip)
{
	int w = -1;
	for (int i = 0; i < N_weapon_types && w < 0; ++i)
		if (Weapon_info[i].flight_vclip >= 0 && i != PROXIMITY_ID)
			w = i;
	ASSERT_GE(w, 0);
	const int v = Weapon_info[w].flight_vclip;
	const int n = obj_create(OBJ_WEAPON, static_cast<uint8_t>(w), 0, units(10, 10, 10), nullptr, F1, CT_WEAPON, MT_PHYSICS,
	                         RT_WEAPON_VCLIP);
	Objects[n].lifeleft = IMMORTAL_TIME;
	draw_weapon_vclip(&Objects[n]);
	EXPECT_EQ(drawn_frame(v), 0);
	// Five and a half play times come down to half of one, which falls on frame 2.
	Objects[n].lifeleft = 5 * Vclip[v].play_time + Vclip[v].play_time / 2;
	draw_weapon_vclip(&Objects[n]);
	EXPECT_EQ(drawn_frame(v), 2) << "the time reduced by whole play times";
}

class Effects : public world {
protected:
	void SetUp() override
	{
		world::SetUp();
		build();
		init_special_effects();
		reset_special_effects();
	}
	// Finds the frame by the bitmap index now in the wall texture. A clip that repeats bitmaps
	// yields the first match, so such a clip is checked by frame_count instead.
	static int shown_frame(int e)
	{
		const eclip &ec = ::Effects[e];
		for (int f = 0; f < ec.vc.num_frames; ++f)
			if (Textures[ec.wall_texture].index == ec.vc.frames[f].index)
				return f;
		return -1;
	}
};

TEST_F(Effects, ALongFrameStepsSeveralFrames)
{
	eclip &ec = ::Effects[1];
	ec.vc.num_frames = 30;
	for (int i = 0; i < 30; ++i)
		ec.vc.frames[i] = ::Effects[1].vc.frames[i % 2];
	ec.vc.frame_time = F1 / 10;
	ec.time_left = F1 / 10;
	// Six frame times and what was left, less one: six steps.
	FrameTime = 6 * ec.vc.frame_time + ec.time_left - 1;
	do_special_effects();
	EXPECT_EQ(ec.frame_count, 6);
	// Thirty steps through thirty frames: 6 + 30 wraps to 6.
	FrameTime = 30 * ec.vc.frame_time;
	do_special_effects();
	EXPECT_EQ(ec.frame_count, 6) << "a whole round comes back to the same frame";
}

TEST_F(Effects, EmptyOrTimelessEffectsDoNotHang)
{
	::Effects[0].vc.num_frames = 0;
	::Effects[1].vc.frame_time = 0;
	::Effects[2].vc.frame_time = -F1;
	FrameTime = F1;
	// Adding a frame time of zero or less never makes up the time that has passed, so returning at
	// all is part of the check.
	do_special_effects();
	EXPECT_EQ(::Effects[1].frame_count, 0);
}

TEST_F(Effects, CriticalClipsShowOnceTheReactorIsDestroyedAndNotAfterANewLevel)
{
	::Effects[0].critical_clip = 5;
	::Effects[5].flags |= EF_CRITICAL;
	::Effects[5].wall_texture = -1;
	::Effects[5].object_texture = 500;
	// Short enough for the clips to stay on frame 0, which the checks below name.
	FrameTime = F1 / 100;
	do_special_effects();
	EXPECT_EQ(Textures[::Effects[0].wall_texture].index, ::Effects[0].vc.frames[0].index);
	Control_center_destroyed = 1;
	do_special_effects();
	EXPECT_EQ(Textures[::Effects[0].wall_texture].index, ::Effects[5].vc.frames[0].index);
	// Were the two bitmaps the same, the check before this one would prove nothing.
	EXPECT_NE(::Effects[5].vc.frames[0].index, ::Effects[0].vc.frames[0].index);
	Control_center_destroyed = 0;
	reset_special_effects();
	do_special_effects();
	EXPECT_EQ(Textures[::Effects[0].wall_texture].index, ::Effects[0].vc.frames[::Effects[0].frame_count].index);
}

TEST_F(Effects, AOneShotMonitorEndsOnItsDestroyedTexture)
{
	eclip &ec = ::Effects[3];
	ec.flags |= EF_ONE_SHOT;
	ec.segnum = 2;
	ec.sidenum = 1;
	ec.destroyed_bitmap = 77;
	Segments[2].sides[1].tmap_num2 = static_cast<int16_t>(0x8000 | 140);
	FrameTime = ec.vc.frame_time * ec.vc.num_frames + 1;
	do_special_effects();
	// The mask undoes sign extension: with bit 0x8000 set the 16-bit value is negative.
	EXPECT_EQ(Segments[2].sides[1].tmap_num2 & 0xffff, 0x8000 | 77) << "rotation kept";
	EXPECT_FALSE(ec.flags & EF_ONE_SHOT);
	EXPECT_EQ(ec.segnum, -1);
}

TEST_F(Effects, StopRestartAndRestore)
{
	FrameTime = ::Effects[4].vc.frame_time + 1;
	do_special_effects();
	ASSERT_EQ(shown_frame(4), 1);
	stop_effect(4);
	EXPECT_EQ(shown_frame(4), 0);
	do_special_effects();
	EXPECT_EQ(::Effects[4].frame_count, 0) << "stopped";
	restart_effect(4);
	do_special_effects();
	EXPECT_EQ(shown_frame(4), 1);
	do_special_effects();
	EXPECT_EQ(shown_frame(4), 0) << "wrapped";
	// Moves on to frame 1 again, so that the restore has something to undo.
	do_special_effects();
	restore_effect_bitmap_icons();
	EXPECT_EQ(shown_frame(4), 0);
	// Numbers outside the table must simply be ignored; returning is the test.
	stop_effect(MAX_EFFECTS);
	restart_effect(-1);
}

} // namespace
