// Level paging: which sides are drawn and so paged, what robot makers, gate bosses and models
// bring in, and the whole pass of a level start from an emptied cache.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "flight_fixture.h"
#include "game/game.h"
#include "view/game_frame.h"
#include "world/paging.h"

namespace {

// Empties the bitmap cache, asks the paging code for a side, a robot maker, a robot or the whole
// level, then reads which bitmaps have lost their paged-out flag. The helpers turn a texture,
// model or clip into its bitmaps. Bitmaps can be shared, so a test that expects something to stay
// out first picks textures or a model without overlap. The order matters: build the mine and set
// its textures, empty the cache, touch, then check.
class Paging : public flight_test::world {
protected:
	void TearDown() override
	{
		// Robot_info outlives the test, so a flag left set would still mark the type as a boss in
		// later tests. The flags go to 0, not back to a saved value.
		for (int t : boss_flags_set)
			Robot_info[t].boss_flag = 0;
		world::TearDown();
	}

	std::vector<int> boss_flags_set;

	static bool paged(bitmap_index b) { return !(GameBitmaps[b.index].bm_flags & BM_FLAG_PAGED_OUT); }
	static bool texture_paged(int t) { return paged(Textures[t]); }

	// Every bitmap a model shows.
	static std::vector<bitmap_index> model_bitmaps(int model)
	{
		std::vector<bitmap_index> out;
		const polymodel &pm = Polygon_models[model];
		// Two lookups lead to a bitmap: the model's slot gives an entry of ObjBitmapPtrs, and that
		// entry indexes ObjBitmaps. With first_texture 10 and three textures, slots 10 to 12 are
		// read.
		for (int i = 0; i < pm.n_textures; ++i)
			out.push_back(ObjBitmaps[ObjBitmapPtrs[pm.first_texture + i]]);
		return out;
	}
	// A model without textures counts as paged, so a check that a model stayed out needs one that
	// has bitmaps.
	static bool model_paged(int model)
	{
		for (bitmap_index b : model_bitmaps(model))
			if (!paged(b))
				return false;
		return true;
	}
	static bool clip_paged(int clip)
	{
		for (int f = 0; f < Vclip[clip].num_frames; ++f)
			if (!paged(Vclip[clip].frames[f]))
				return false;
		// Unlike a model, a clip without frames counts as not paged, so an empty clip cannot pass
		// a check.
		return Vclip[clip].num_frames > 0;
	}
	// A texture no effect animates, whose bitmap no other texture shows.
	static std::vector<int> plain_textures(int n)
	{
		// Holds fewer than n textures if the data runs out, which is why callers assert the size.
		std::vector<int> out;
		for (int t = 1; t < NumTextures && static_cast<int>(out.size()) < n; ++t) {
			bool animated = false;
			for (int e = 0; e < Num_effects; ++e)
				animated |= Effects[e].wall_texture == t || Effects[e].destroyed_bitmap == t;
			int shared = 0;
			// The count includes t itself, so 1 means the bitmap is its own; two textures with one
			// bitmap both get 2 and are skipped.
			for (int u = 0; u < NumTextures; ++u)
				shared += Textures[u].index == Textures[t].index;
			if (!animated && shared == 1)
				out.push_back(t);
		}
		return out;
	}
};

TEST_F(Paging, OnlyDrawnSidesArePaged)
{
	// Cell 0 to 1 without a wall, cell 1 to 2 through a door, cell 2's far side outside.
	build("cells 0..2 0 0\ndoor 1 0 0 +x\nexit 2 0 0 +x\n");
	const std::vector<int> t = plain_textures(4);
	ASSERT_EQ(t.size(), 4u);
	// Gives the first side with that child, where -1 is a solid side and -2 the outside, or -1 if
	// no side matches.
	auto side_towards = [](int seg, int child) {
		for (int side = 0; side < MAX_SIDES_PER_SEGMENT; ++side)
			if (Segments[seg].children[side] == child)
				return side;
		return -1;
	};
	const std::pair<int, int> solid{0, side_towards(0, -1)}, open{0, side_towards(0, 1)}, door{1, side_towards(1, 2)},
		outside{2, side_towards(2, -2)};
	int k = 0;
	for (auto [seg, side] : {solid, open, door, outside}) {
		ASSERT_GE(side, 0);
		// The textures go out in list order, so t[0] to t[3] stand for solid, open, door and
		// outside in the checks below.
		Segments[seg].sides[side].tmap_num = static_cast<int16_t>(t[static_cast<std::size_t>(k++)]);
		Segments[seg].sides[side].tmap_num2 = 0;
	}
	piggy_bitmap_page_out_all();
	for (auto [seg, side] : {solid, open, door, outside})
		paging_touch_side(seg, side);
	EXPECT_TRUE(texture_paged(t[0])) << "solid";
	EXPECT_FALSE(texture_paged(t[1])) << "shared, no wall";
	EXPECT_TRUE(texture_paged(t[2])) << "a door is drawn";
	EXPECT_FALSE(texture_paged(t[3])) << "towards the outside";
}

TEST_F(Paging, ASideBringsItsEffectsAndBothTexturesOfItsOverlay)
{
	build("cells 0 0 0\n");
	// A single-frame effect would not show whether the frames after the first are paged too.
	int effect = -1;
	for (int e = 0; e < Num_effects && effect < 0; ++e)
		if (Effects[e].wall_texture > 0 && Effects[e].vc.num_frames > 1)
			effect = e;
	ASSERT_GE(effect, 0);
	const std::vector<int> t = plain_textures(2);
	ASSERT_EQ(t.size(), 2u);
	side &animated = Segments[0].sides[0], &overlaid = Segments[0].sides[1];
	animated.tmap_num = Effects[effect].wall_texture;
	animated.tmap_num2 = 0;
	overlaid.tmap_num = static_cast<int16_t>(t[0]);
	// The turn shares the field with the texture number: texture 5 is stored as 0x4005, so the
	// number has to be separated from the turn before the lookup.
	overlaid.tmap_num2 = static_cast<int16_t>(t[1] | 0x4000);  // turned once
	piggy_bitmap_page_out_all();
	paging_touch_side(0, 0);
	paging_touch_side(0, 1);
	for (int f = 0; f < Effects[effect].vc.num_frames; ++f)
		EXPECT_TRUE(paged(Effects[effect].vc.frames[f])) << f;
	EXPECT_TRUE(texture_paged(t[0]));
	EXPECT_TRUE(texture_paged(t[1]));
}

TEST_F(Paging, ARobotMakerBringsInTheTypesOfItsMasks)
{
	// Type 33 does not fit into one 32-bit mask, so the pair also covers a type beyond the first
	// 32.
	build("cells 0..1 0 0\nmatcen 0 0 0 robots 0,33\n");
	ASSERT_GE(N_robot_types, 34);
	// A type whose model shares no bitmap with types 0 and 33 stays out.
	const std::vector<bitmap_index> zero = model_bitmaps(Robot_info[0].model_num), other = model_bitmaps(Robot_info[33].model_num);
	std::set<int> wanted;
	for (bitmap_index b : zero)
		wanted.insert(b.index);
	for (bitmap_index b : other)
		wanted.insert(b.index);
	int untouched = -1;
	// The candidate must have bitmaps, as model_paged holds for a model without them, and none may
	// be in the wanted set, or it would come in with types 0 and 33.
	for (int r = 1; r < N_robot_types && untouched < 0; ++r) {
		bool overlaps = Robot_info[r].model_num == Robot_info[0].model_num || Robot_info[r].model_num == Robot_info[33].model_num;
		for (bitmap_index b : model_bitmaps(Robot_info[r].model_num))
			overlaps |= wanted.count(b.index) > 0;
		if (!overlaps && !model_bitmaps(Robot_info[r].model_num).empty())
			untouched = r;
	}
	ASSERT_GE(untouched, 0);
	piggy_bitmap_page_out_all();
	paging_touch_robot_maker(0);
	EXPECT_TRUE(model_paged(Robot_info[0].model_num));
	EXPECT_TRUE(model_paged(Robot_info[33].model_num));
	EXPECT_TRUE(clip_paged(10));
	EXPECT_FALSE(model_paged(Robot_info[untouched].model_num));
}

TEST_F(Paging, AGateBossBringsInItsGateTypesEvenIfNoneIsInTheLevel)
{
	build("cells 0..1 0 0\n");
	const int boss = 40;
	Robot_info[boss].boss_flag = 2;
	// Noted before the checks, so TearDown clears the flag even if one fails.
	boss_flags_set.push_back(boss);
	piggy_bitmap_page_out_all();
	paging_touch_robot(boss);
	for (int t : super_boss_gate_type_list)
		EXPECT_TRUE(model_paged(Robot_info[t].model_num)) << t;
	EXPECT_TRUE(clip_paged(10));
	EXPECT_TRUE(model_paged(Robot_info[boss].model_num));
}

TEST_F(Paging, TheLevelStartPagesEveryWeaponPowerupGaugeAndTheCommonClips)
{
	build("cells 0..1 0 0\n");
	piggy_bitmap_page_out_all();
	// Read after the cache is emptied, so that only flushes during paging_touch_all can change it.
	const int flushed = piggy_page_flushed;
	// This and the next value differ from the 1 and -1 expected at the end, so the checks prove
	// that the call set them.
	force_cockpit_redraw = 0;
	last_drawn_cockpit = 2;
	paging_touch_all();
	// Picture index 0 means the weapon has no picture, so there is nothing to check; the gauges
	// below follow the same rule.
	for (int w = 0; w < N_weapon_types; ++w)
		if (Weapon_info[w].picture.index) {
			EXPECT_TRUE(paged(Weapon_info[w].picture)) << "weapon " << w;
		}
	for (int p = 0; p < N_powerup_types; ++p)
		if (Powerup_info[p].vclip_num >= 0) {
			EXPECT_TRUE(clip_paged(Powerup_info[p].vclip_num)) << "powerup " << p;
		}
	for (bitmap_index g : Gauges)
		if (g.index) {
			EXPECT_TRUE(paged(g));
		}
	EXPECT_TRUE(clip_paged(61));
	EXPECT_TRUE(clip_paged(62));
	EXPECT_TRUE(clip_paged(Player_ship->expl_vclip_num)) << "the ship's explosion";
	EXPECT_TRUE(model_paged(ConsoleObject->rtype.pobj_info.model_num)) << "the ship";
	EXPECT_EQ(piggy_page_flushed, flushed) << "the cache holds it all";
	EXPECT_EQ(force_cockpit_redraw, 1) << "the cockpit is rebuilt before the next frame";
	EXPECT_EQ(last_drawn_cockpit, -1) << "and its gauges set up again";
}

} // namespace
