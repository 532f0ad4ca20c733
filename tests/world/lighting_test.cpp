// Switchable lights and the spread of their change, dynamic light, emission and object light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/laser.h"
#include "data/powerup_info.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "front/playsave.h"
#include "platform/timer.h"
#include "data/polyobj.h"
#include "view/render.h"
#include "wall_fixture.h"
#include "world/gamesave.h"
#include "world/lighting.h"

namespace {

using namespace wall_test;

constexpr int LIGHT_TEXTURE = 180;  // gives 1.0 of light in the complete data

class Lighting : public walls {
public:
	// Dynamic light on, as a fresh program has it (a case turns it off).
	void SetUp() override
	{
		walls::SetUp();
		Do_dynamic_light = 1;
	}

	// A light-giving side: side -y of segment 0, casting delta lights on two sides.
	void light_side(std::vector<delta_light> deltas)
	{
		Segments[0].sides[3].tmap_num = LIGHT_TEXTURE;
		Num_static_lights = 1;
		Dl_indices[0] = {0, 3, static_cast<uint8_t>(deltas.size()), 0};
		for (std::size_t i = 0; i < deltas.size(); ++i)
			Delta_lights[i] = deltas[i];
		Num_delta_lights = static_cast<int>(deltas.size());
	}

	static std::vector<fix> corners(int seg, int side)
	{
		std::vector<fix> out;
		for (const uvl &c : Segments[seg].sides[side].uvls)
			out.push_back(c.l);
		return out;
	}

	static std::vector<fix> static_lights()
	{
		std::vector<fix> out;
		for (int s = 0; s <= Highest_segment_index; ++s)
			out.push_back(Segment2s[s].static_light);
		return out;
	}

	// Renders the listed segments for one frame of dynamic light.
	static void render(std::vector<int16_t> segs)
	{
		N_render_segs = static_cast<int>(segs.size());
		for (std::size_t i = 0; i < segs.size(); ++i)
			Render_list[i] = segs[i];
		set_dynamic_light(Render_list, N_render_segs);
	}
};

TEST_F(Lighting, ALightShotTwiceGoesOffOnceAndComesBackBitForBit)
{
	build("cells 0..2 0 0\nlight 0..2 0 0 0.9\n");
	light_side({{0, 3, 0, {10, 20, 25, 28}}, {1, 4, 0, {200, 0, 100, 255}}});
	const std::vector<fix> before_side = corners(1, 4), before_own = corners(0, 3), before_static = static_lights();
	EXPECT_EQ(subtract_light(0, 3), 1);
	EXPECT_EQ(corners(0, 3), (std::vector<fix>{before_own[0] - 10 * 2048, before_own[1] - 20 * 2048,
	                                           before_own[2] - 25 * 2048, before_own[3] - 28 * 2048}));
	EXPECT_EQ(corners(1, 4)[1], before_side[1]);
	EXPECT_EQ(corners(1, 4)[3], 0);  // 255 × 2048 is more than the corner had: never below 0
	const std::vector<fix> off = static_lights();
	EXPECT_EQ(off[0], before_static[0] - 16 * F1 > 0 ? before_static[0] - 16 * F1 : 0);
	EXPECT_EQ(subtract_light(0, 3), 0);
	EXPECT_EQ(static_lights(), off);
	EXPECT_EQ(corners(0, 3)[0], before_own[0] - 10 * 2048);
	EXPECT_EQ(add_light(0, 3), 1);
	EXPECT_EQ(corners(0, 3), before_own);
	EXPECT_EQ(corners(1, 4)[1], before_side[1]);
	EXPECT_EQ(corners(1, 4)[3], 255 * 2048);  // the clipped corner comes back as the light's own
	EXPECT_EQ(add_light(0, 3), 0);
}

TEST_F(Lighting, ASavedGameTakesItsLightsOffAgain)
{
	build("cells 0..2 0 0\nlight 0..2 0 0 0.9\n");
	light_side({{0, 3, 0, {10, 20, 30, 40}}});
	const fix before = corners(0, 3)[0];
	Light_subtracted[0] = 1 << 3;
	apply_all_changed_light();
	EXPECT_EQ(corners(0, 3)[0], before - 10 * 2048);
	clear_light_subtracted();
	EXPECT_EQ(add_light(0, 3), 0);
}

struct spread_case {
	const char *name;
	const char *mine;
	int segment;
	fix change;
};

class Spread : public Lighting, public ::testing::WithParamInterface<spread_case> {};

// Side -x of segment 0 gives 1.0 of light; switching it on adds to the segments around.
TEST_P(Spread, ByDistance)
{
	const spread_case &c = GetParam();
	build(c.mine);
	Segments[0].sides[0].tmap_num = LIGHT_TEXTURE;
	Light_subtracted[0] = 1;
	const std::vector<fix> before = static_lights();
	EXPECT_EQ(add_light(0, 0), 1);
	EXPECT_EQ(static_lights()[static_cast<std::size_t>(c.segment)] - before[static_cast<std::size_t>(c.segment)], c.change);
}

INSTANTIATE_TEST_SUITE_P(
	Lights, Spread,
	::testing::Values(spread_case{"OwnSegment", "size 32\ncells 0..3 0 0\n", 0, 16 * F1},
	                  spread_case{"ThirtyTwoAway", "size 32\ncells 0..3 0 0\n", 1, F1 / 2},
	                  spread_case{"SixtyFourAway", "size 32\ncells 0..3 0 0\n", 2, F1 / 4},
	                  spread_case{"ThreeSegmentsAway", "size 10\ncells 0..3 0 0\n", 3, 0},
	                  spread_case{"NinetyAway", "size 45\ncells 0..2 0 0\n", 2, 0},
	                  spread_case{"BehindAClosedWall", "size 32\ncells 0..3 0 0\nwall 0 0 0 +x closed\n", 1, 0},
	                  spread_case{"BehindAnOpenWall", "size 32\ncells 0..3 0 0\nwall 0 0 0 +x open\n", 1, F1 / 2}),
	[](const ::testing::TestParamInfo<spread_case> &i) { return std::string(i.param.name); });

TEST_F(Lighting, AChangeReachingThirtySevenSegmentsTouchesEachOnce)
{
	// A tree: the root, a child beyond each of its sides, five grandchildren beyond each child.
	build("size 2\ncells 0..39 0 0\n");
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int16_t &c : Segments[s].children)
			c = segment_none;
	int next = 7;
	for (int c = 1; c <= 6; ++c) {
		Segments[0].children[c - 1] = static_cast<int16_t>(c);
		Segments[c].children[0] = 0;
		for (int k = 1; k < 6; ++k)
			Segments[c].children[k] = static_cast<int16_t>(next++);
	}
	ASSERT_EQ(next, 37);
	// The light is on a see-through illusion, so that the change spreads past it too.
	Num_walls = 1;
	Walls[0] = {0, 5, 0, -1, WALL_ILLUSION, 0, 0, -1, -1, KEY_NONE, -1, 0};
	side &lit = Segments[0].sides[5];
	lit.wall_num = 0;
	lit.tmap_num = LIGHT_TEXTURE;
	lit.tmap_num2 = mine_test::SUPER_TRANSPARENT_TEXTURE;
	Light_subtracted[0] = 1 << 5;
	const std::vector<fix> before = static_lights();
	ASSERT_EQ(add_light(0, 5), 1);
	EXPECT_EQ(n_changed_segs, 37);
	vms_vector centre;
	compute_segment_center(centre, &Segments[0]);
	const std::vector<fix> after = static_lights();
	for (int s = 0; s <= Highest_segment_index; ++s) {
		vms_vector c;
		compute_segment_center(c, &Segments[s]);
		const fix d = vm_vec_dist_quick(c, centre);
		const fix expected = s >= 37 ? 0 : d <= F1 ? 16 * F1 : fixdiv(16 * F1, d);
		EXPECT_EQ(after[static_cast<std::size_t>(s)] - before[static_cast<std::size_t>(s)], expected) << s;
	}
}

TEST_F(Lighting, FlaresFlickerDifferentlyBySlot)
{
	build("cells 0..1 0 0\n");
	const int a = place(OBJ_WEAPON, units(5, 5, 5), F1, FLARE_ID), b = place(OBJ_WEAPON, units(6, 5, 5), F1, FLARE_ID);
	Objects[a].lifeleft = Objects[b].lifeleft = 100 * F1;
	const fix base = 2 * Weapon_info[FLARE_ID].light;
	std::vector<fix> seen;
	for (GameTime64 = 0; GameTime64 < 10 * F1; GameTime64 += F1 / 7) {
		const fix ea = compute_light_emission(a).r, eb = compute_light_emission(b).r;
		EXPECT_GE(ea, base);
		EXPECT_LE(ea, base + 2 * 0x3fff);
		seen.push_back(ea - eb);
	}
	EXPECT_NE(std::count(seen.begin(), seen.end(), 0), static_cast<long>(seen.size()));
	Objects[a].lifeleft = F1 / 100;  // a dying flare: its life, not its type's light
	GameTime64 = 0;
	EXPECT_EQ(compute_light_emission(a).g, 2 * (F1 / 100 + (Obj_light_xlate[a % 16] & 0x3fff)));
}

TEST_F(Lighting, AMuzzleFlashFadesFromThreeToNothingInAThirdOfASecond)
{
	build("cells 0..1 0 0\n");
	const int v = Segments[0].verts[0];
	const vms_vector at = units(0, 0, 8);
	Muzzle_data[0] = {F1 * 10, 0, {Vertices[v].x + at.x, Vertices[v].y + at.y, Vertices[v].z + at.z}};
	const int list[1] = {v}, segs[1] = {0};
	auto lit_by_flash = [&](fix64 now) {
		F64_RunTime = now;
		light_frame_count = (v & 1) ^ 1;
		Dynamic_light[v] = {0, 0, 0};
		cast_muzzle_flash_light(1, list, segs);
		return Dynamic_light[v].r;
	};
	EXPECT_EQ(lit_by_flash(10 * F1), fixdiv(21845 * 9, 8 * F1));  // 3.0 at 8.0 away
	EXPECT_EQ(lit_by_flash(10 * F1 + 21845 / 2), fixdiv((21845 - 21845 / 2) * 9, 8 * F1));
	EXPECT_EQ(lit_by_flash(10 * F1 + 21845), 0);
	EXPECT_EQ(Muzzle_data[0].create_time, 0);
}

TEST_F(Lighting, ColouredLightFollowsTheBitmapsAndWhiteWithoutThem)
{
	build("cells 0..1 0 0\n");
	PlayerCfg.DynLightColor = 1;
	const int p = place(OBJ_POWERUP, units(5, 5, 5), F1, 0);
	Objects[p].render_type = RT_POWERUP;
	Objects[p].rtype.vclip_info.vclip_num = 5;
	const vclip &vc = Vclip[5];
	for (int i = vc.frames[0].index; i <= vc.frames[vc.num_frames - 1].index; ++i) {
		piggy_bitmap_page_in(bitmap_index{static_cast<uint16_t>(i)});
		GameBitmaps[i].avg_color_rgb[0] = 60;
		GameBitmaps[i].avg_color_rgb[1] = 6;
		GameBitmaps[i].avg_color_rgb[2] = 0;
	}
	Powerup_info[0].light = 2 * F1;
	const g3_lrgb red = compute_light_emission(p);
	EXPECT_EQ(red.r, static_cast<fix>(std::lround(60.0 * 6 * F1 / 66)));
	EXPECT_EQ(red.g, static_cast<fix>(std::lround(6.0 * 6 * F1 / 66)));
	EXPECT_EQ(red.b, 0);
	// A model without textures whose flat colour is 0 lights white; so does a robot whatever it is.
	Objects[p].render_type = RT_POLYOBJ;
	Objects[p].rtype.pobj_info.model_num = 0;
	Polygon_models[0].n_textures = 0;
	uint8_t *const code = Polygon_models[0].model_data;
	Polygon_models[0].model_data = nullptr;  // no flat colour: 0
	const g3_lrgb white = compute_light_emission(p);
	Polygon_models[0].model_data = code;
	EXPECT_EQ(white.r, 2 * F1);
	EXPECT_EQ(white.g, 2 * F1);
	EXPECT_EQ(white.b, 2 * F1);
	PlayerCfg.DynLightColor = 0;
	const g3_lrgb plain = compute_light_emission(p);
	EXPECT_EQ(plain.r, 2 * F1);
}

TEST_F(Lighting, AnObjectBrightensAtFourPerSecondAndJumpsAfterAViewerChange)
{
	build("cells 0..1 0 0\nlight 0 0 0 0.25\nlight 1 0 0 1\n");
	const int robot = place(OBJ_ROBOT, units(10, 10, 10));
	object &obj = Objects[robot];
	FrameTime = F1 / 16;  // steps of 0.25
	start_lighting_frame(ConsoleObject);
	g3_lrgb l;
	compute_object_light(&l, &obj, nullptr);
	EXPECT_EQ(l.r, F1 / 4);
	start_lighting_frame(ConsoleObject);
	obj_relink(robot, 1);
	compute_object_light(&l, &obj, nullptr);
	EXPECT_EQ(l.r, F1 / 2);  // one step of 4.0 × 1/16
	compute_object_light(&l, &obj, nullptr);
	EXPECT_EQ(l.g, 3 * F1 / 4);
	compute_object_light(&l, &obj, nullptr);
	EXPECT_EQ(l.b, F1);  // within a step: on the segment's light
	obj_relink(robot, 0);
	start_lighting_frame(&Objects[place(OBJ_CAMERA, units(5, 5, 5))]);
	compute_object_light(&l, &obj, nullptr);
	EXPECT_EQ(l.r, F1 / 4);
}

TEST_F(Lighting, AMarkersLightNeverRunsOut)
{
	build("cells 0..1 0 0\n");
	const int m = place(OBJ_MARKER, units(5, 5, 5));
	Objects[m].lifeleft = F1 / 4;
	EXPECT_EQ(compute_light_emission(m).r, 2 * F1);  // 8 × |0.5 - 0.25|
	EXPECT_EQ(Objects[m].lifeleft, F1 + F1 / 4);
	for (int frame = 0; frame < 1000; ++frame) {
		compute_light_emission(m);
		Objects[m].lifeleft -= F1 / 2;  // what the frames between take
		ASSERT_GT(Objects[m].lifeleft, 0) << frame;
	}
	Objects[m].lifeleft = 1000 * F1;
	compute_light_emission(m);
	EXPECT_EQ(Objects[m].lifeleft, 1000 * F1);
}

TEST_F(Lighting, DynamicLightRelightsEachVertexEveryOtherFrame)
{
	build("cells 0..1 0 0\n");
	ConsoleObject->type = OBJ_GHOST;  // a ship would light too
	const int light = place(OBJ_LIGHT, units(20, 10, 10));
	Objects[light].ctype.light_info.intensity = 4 * F1;
	render({0, 1, -1});
	std::vector<int> lit;
	for (int v = 0; v <= Highest_vertex_index; ++v)
		if (Dynamic_light[v].r > 0)
			lit.push_back(v);
	ASSERT_FALSE(lit.empty());
	for (int v : lit)
		EXPECT_NE((v ^ light_frame_count) & 1, 0) << v;
	const g3_lrgb first = Dynamic_light[lit[0]];
	render({0, 1});
	EXPECT_EQ(Dynamic_light[lit[0]].r, first.r);  // kept, not added to, in the other parity
	render({0, 1});
	EXPECT_EQ(Dynamic_light[lit[0]].r, first.r);  // relit from zero
	// A dim light reaches its own segment's vertices only.
	Objects[light].ctype.light_info.intensity = F1 / 10;
	obj_relink(light, 0);
	Objects[light].pos = units(19, 1, 1);  // next to a corner
	for (g3_lrgb &d : Dynamic_light)
		d = {0, 0, 0};
	render({0, 1});
	render({0, 1});
	for (int v = 0; v <= Highest_vertex_index; ++v) {
		bool in_zero = false;
		for (int k = 0; k < 8; ++k)
			in_zero |= Segments[0].verts[k] == v;
		if (!in_zero) {
			EXPECT_EQ(Dynamic_light[v].r, 0) << v;
		}
	}
	EXPECT_GT(compute_seg_dynamic_light(0).r, 0);
	Do_dynamic_light = 0;
	const int count = light_frame_count;
	render({0, 1});
	EXPECT_EQ(light_frame_count, count);
}

TEST_F(Lighting, HeadlightsLightWhatTheyPointAt)
{
	build("cells 0..2 0 0\n");
	Players[Player_num].flags = PLAYER_FLAGS_HEADLIGHT;
	toggle_headlight_active();
	EXPECT_EQ(last_hud_message(), "Multishield now shielding energy!");
	ConsoleObject->orient = vmd_identity_matrix;  // looking along +z
	ConsoleObject->pos = units(10, 10, 1);
	const int ahead = place(OBJ_ROBOT, units(10, 10, 11)), aside = place(OBJ_ROBOT, units(10, 19, 1));
	const g3_lrgb e = compute_light_emission(0);
	EXPECT_EQ(e.r, 10 * F1);
	ASSERT_EQ(Num_headlights, 1);
	EXPECT_EQ(compute_headlight_light_on_object(&Objects[ahead]), fixmul(F1, 10 * F1) / 8);
	EXPECT_EQ(compute_headlight_light_on_object(&Objects[aside]), fixdiv(10 * F1, fixmul(10 * F1, 9 * F1)));
	toggle_headlight_active();
	EXPECT_EQ(last_hud_message(), "Multishield now shielding physical!");
	EXPECT_EQ(Players[Player_num].flags & PLAYER_FLAGS_HEADLIGHT_ON, 0u);
	Players[Player_num].flags = 0;
	toggle_headlight_active();  // no headlight: nothing
	EXPECT_EQ(Players[Player_num].flags, 0u);
}

// In multiplayer another ship's beam ends 4.0 past the first wall in front of it: 34.0 for a
// wall 30.0 ahead. By the quick distance a corner of the cell before the wall lies 15.6 away, a
// corner of the wall 35.6 and one of the cell beyond it 56.9: only the first is lit until the wall
// opens and the beam reaches its full 200.0.
TEST_F(Lighting, AnotherShipsHeadlightEndsAtTheFirstWall)
{
	build("cells 0..5 0 0\nwall 2 0 0 +x closed\n");
	struct single_player_after {
		~single_player_after()
		{
			Game_mode = GAME_MODE_OVER;
			Players[1].flags = 0;
		}
	} after;
	Game_mode = GAME_MODE_NETWORK;
	ConsoleObject->type = OBJ_GHOST;
	const int other = place(OBJ_PLAYER, units(30, 10, 10), F1, 1);
	ASSERT_GE(other, 0);
	vm_vector_2_matrix(Objects[other].orient, units(1, 0, 0), nullptr, nullptr);
	Players[1].flags = PLAYER_FLAGS_HEADLIGHT | PLAYER_FLAGS_HEADLIGHT_ON;
	auto corner_at = [](int x) {
		for (int v = 0; v <= Highest_vertex_index; ++v)
			if (Vertices[v].x == x * F1 && Vertices[v].y == 0 && Vertices[v].z == 0)
				return v;
		return -1;
	};
	const int corners[3] = {corner_at(40), corner_at(60), corner_at(80)};
	for (int v : corners)
		ASSERT_GE(v, 0);
	auto lit = [&] {
		for (g3_lrgb &d : Dynamic_light)
			d = {0, 0, 0};
		render({0, 1, 2, 3, 4, 5});
		render({0, 1, 2, 3, 4, 5});
		return std::vector<bool>{Dynamic_light[corners[0]].r > 0, Dynamic_light[corners[1]].r > 0,
		                         Dynamic_light[corners[2]].r > 0};
	};
	EXPECT_EQ(lit(), (std::vector<bool>{true, false, false})) << "the beam stops just past the wall";
	wall_on(2, 2).type = wall_on(3, 0).type = WALL_OPEN;
	EXPECT_EQ(lit(), (std::vector<bool>{true, true, true})) << "with the wall open the beam reaches its full range";
}

// The builder's lamp, read through the level loader: on as built, its delta lights raise the
// corners of its own cell's drawn sides by its value and those of the cells joined to it by half;
// out, they are back at the cells' own light, bit for bit; on again, raised again.
TEST_F(Lighting, ABuilderLampGoesOutAndComesBack)
{
	build("cells 0..3 0 0\nlight 0..3 0 0 0.5\nlamp 1 0 0 +y 0.25\n");
	init_objects();
	ASSERT_EQ(load_level("test.rl2"), 0);
	ASSERT_EQ(Num_static_lights, 1);
	EXPECT_EQ(Dl_indices[0].count, 4 + 5 + 4) << "the drawn sides of its cell and of the two beside it";
	EXPECT_EQ(Segments[1].sides[1].tmap_num2 & 0x3fff, LIGHT_TEXTURE);
	const fix own = F1 / 2;
	// The four sides along the corridor, drawn in every cell.
	auto corners_of = [](int seg) {
		std::vector<fix> out;
		for (int side : {1, 3, 4, 5})
			for (const uvl &c : Segments[seg].sides[side].uvls)
				out.push_back(c.l);
		return out;
	};
	auto all = [](fix l) { return std::vector<fix>(16, l); };
	EXPECT_EQ(corners_of(1), all(own + F1 / 4));
	EXPECT_EQ(corners_of(0), all(own + F1 / 8));
	EXPECT_EQ(corners_of(2), all(own + F1 / 8));
	EXPECT_EQ(corners_of(3), all(own)) << "two cells away: untouched";
	EXPECT_EQ(Segments[0].sides[0].uvls[0].l, own + F1 / 8) << "the end of the mine is drawn too";
	EXPECT_EQ(Segments[1].sides[0].uvls[0].l, 0) << "a side joined to a cell is not drawn";
	ASSERT_EQ(subtract_light(1, 1), 1);
	for (int seg = 0; seg < 4; ++seg)
		EXPECT_EQ(corners_of(seg), all(own)) << seg;
	EXPECT_EQ(Segments[0].sides[0].uvls[0].l, own);
	EXPECT_EQ(Segments[1].sides[0].uvls[0].l, 0);
	ASSERT_EQ(add_light(1, 1), 1);
	EXPECT_EQ(corners_of(1), all(own + F1 / 4));
	EXPECT_EQ(corners_of(2), all(own + F1 / 8));
}

} // namespace
