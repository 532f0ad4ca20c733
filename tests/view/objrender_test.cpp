// Drawing objects by render type, through the recording table: the blending each kind gets, the
// light and glow of models, the phases of a cloak, the sprite forms and the shot warning.
#include <gtest/gtest.h>

#include "combat/weapon.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "render_fixture.h"
#include "view/objrender.h"
#include "world/lighting.h"

namespace {

using namespace render_test;
using g3_test::call_kind;
using g3_test::draw_call;

// Each test places one object in a corridor of five cells along z, opens a view, calls one drawing
// function and compares what was recorded with a row of expected values. Opening a view, through
// look or begin_view, also empties the record, so it has to come just before the drawing under
// test. The cloak shimmer, the game clock and the player's settings are globals, so set-up and
// tear-down put them back and no test inherits another's phase or options.
class objects : public view {
protected:
	void SetUp() override
	{
		view::SetUp();
		load_description("cells 0 0 0..4\n", "0 0 0");
		place_viewer(10, 10, 5);
		// With delta 0, direction 1 and an empty timer, the shimmer stands at its darkest, 28, and
		// its first step goes to 27.
		cloak_delta = 0;
		cloak_dir = 1;
		cloak_timer = 0;
	}

	void TearDown() override
	{
		PlayerCfg = {};
		GameTime64 = 0;
		FrameTime = 0;
		// Zero would be a valid object number, so -1 stands for no shot.
		Player_fired_laser_this_frame = -1;
		view::TearDown();
	}

	// An object of a type drawn as a model at a point, in the segment holding it.
	static int model_object(uint8_t type, uint8_t id, const vms_vector &pos, int8_t control = CT_NONE)
	{
		const int seg = find_point_seg(pos, 0);
		// A failed creation comes back as a negative number for the caller to assert on, and
		// Objects is not indexed with it. Robots, weapons and markers alike get the model of robot
		// 0, so their polygon counts and lights can be compared.
		const int n = obj_create(type, id, seg, pos, nullptr, 3 * F1, control, MT_NONE, RT_POLYOBJ);
		if (n >= 0)
			Objects[n].rtype.pobj_info.model_num = Robot_info[0].model_num;
		return n;
	}

	// A fresh view from the viewer, nothing recorded yet.
	static void look()
	{
		begin_view(Viewer->pos, Viewer->orient);
	}

	// The result is a copy, so it outlives the next begin_view. CloakPhases relies on this to keep
	// its full-light reference while it draws other moments.
	std::vector<draw_call> polygons() const
	{
		std::vector<draw_call> r;
		for (const draw_call &c : g3_test::calls)
			if (c.kind == call_kind::tmap || c.kind == call_kind::poly)
				r.push_back(c);
		return r;
	}
};

TEST_F(objects, EachRenderTypeGetsItsBlending)
{
	struct row {
		const char *name;
		uint8_t render_type, type, id;
		int alpha_effects;
		int fade, blend;  // what is set before drawing; GR_FADE_OFF, normal: nothing
	};
	// Markers and fireballs appear twice to show that AlphaEffects 0 turns their blending off. The
	// id decides within a render type: powerup 23 is blended and 3 is not, and clip weapons 16 and
	// 38 stay plain where 9 is blended.
	const row rows[] = {
		{"a model", RT_POLYOBJ, OBJ_ROBOT, 0, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a marker", RT_POLYOBJ, OBJ_MARKER, 0, 1, 10, GR_BLEND_ADDITIVE_A},
		{"a marker without alpha effects", RT_POLYOBJ, OBJ_MARKER, 0, 0, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a fireball", RT_FIREBALL, OBJ_FIREBALL, 0, 1, GR_FADE_OFF, GR_BLEND_ADDITIVE_C},
		{"a fireball without alpha effects", RT_FIREBALL, OBJ_FIREBALL, 0, 0, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a laser", RT_LASER, OBJ_WEAPON, 0, 1, 7, GR_BLEND_ADDITIVE_A},
		{"a hostage", RT_HOSTAGE, OBJ_HOSTAGE, 0, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a glowing powerup", RT_POWERUP, OBJ_POWERUP, 23, 1, 7, GR_BLEND_ADDITIVE_A},
		{"another powerup", RT_POWERUP, OBJ_POWERUP, 3, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a morphing robot", RT_MORPH, OBJ_ROBOT, 0, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a clip weapon", RT_WEAPON_VCLIP, OBJ_WEAPON, 9, 1, 7, GR_BLEND_ADDITIVE_A},
		{"a proximity bomb", RT_WEAPON_VCLIP, OBJ_WEAPON, 16, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
		{"a smart mine", RT_WEAPON_VCLIP, OBJ_WEAPON, 38, 1, GR_FADE_OFF, GR_BLEND_NORMAL},
	};
	// This one object is retyped for every row, and it keeps the model number given here, which
	// the rows drawn as models need.
	const int n = model_object(OBJ_ROBOT, 0, units(10, 10, 30));
	ASSERT_NE(n, -1);
	object &obj = Objects[n];
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		obj.render_type = r.render_type;
		obj.type = r.type;
		obj.id = r.id;
		PlayerCfg.AlphaEffects = r.alpha_effects;
		look();
		render_object(&obj);
		// The first blending call is the one in force while the object is drawn and the last is
		// the reset. Even an object drawn plainly must record one, or front and back would have
		// nothing to read.
		const std::vector<draw_call> b = drawn(call_kind::blending);
		ASSERT_FALSE(b.empty());
		EXPECT_EQ(b.front().fade, r.fade);
		EXPECT_EQ(b.front().blend, r.blend);
		// Always opaque and normal afterwards.
		EXPECT_EQ(b.back().fade, GR_FADE_OFF);
		EXPECT_EQ(b.back().blend, GR_BLEND_NORMAL);
		EXPECT_EQ(canvas.cv_fade_level, GR_FADE_OFF);
		EXPECT_EQ(canvas.cv_blend_func, GR_BLEND_NORMAL);
		// A marker's model is drawn under its blending.
		if (r.render_type == RT_POLYOBJ) {
			ASSERT_FALSE(polygons().empty());
			EXPECT_EQ(polygons().front().fade, r.fade);
		}
	}
	// The last row left a weapon here, so the type is set back first. With RT_NONE one call at
	// most may be recorded, and no polygon.
	obj.type = OBJ_ROBOT;
	obj.render_type = RT_NONE;
	look();
	render_object(&obj);
	EXPECT_TRUE(g3_test::calls.size() <= 1 && polygons().empty());
}

// The light a model's polygons get is the object's light scaled by how each faces the eye
// (a quarter to all of it), so a light of L shows as at most L and at least L / 4.
TEST_F(objects, LightOfShipsAndRobots)
{
	// At z 12 both models stand in segment 0, so its static light is the one that counts. With it
	// and the robot's glow at zero, what remains is the minimum that a ship gets and a robot does
	// not.
	Segment2s[0].static_light = 0;
	const int robot = model_object(OBJ_ROBOT, 0, units(10, 10, 12));
	ASSERT_NE(robot, -1);
	Robot_info[0].glow = 0;
	// The ship borrows the robot's model, so the two rows differ by the kind of object and not by
	// its shape.
	object &ship = *Viewer;
	ship.rtype.pobj_info.model_num = Robot_info[0].model_num;
	ship.pos = units(10, 10, 12);
	struct row {
		const char *name;
		object *obj;
		fix least, most;
	};
	const row rows[] = {
		{"a robot in the dark is dark", &Objects[robot], 0, 0},
		{"a ship in the dark shows at 20000", &ship, 20000 / 4, 20000},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		// The eye is given explicitly, ten units in front of the model, because in the second row
		// the viewer's own ship is what gets drawn.
		begin_view(units(10, 10, 2));
		draw_polygon_object(r.obj);
		const std::vector<draw_call> p = polygons();
		ASSERT_FALSE(p.empty());
		for (const draw_call &c : p)
			for (const g3_lrgb &l : c.lights) {
				EXPECT_GE(l.r, r.least);
				EXPECT_LE(l.r, r.most);
				EXPECT_EQ(l.r, l.g);
			}
	}
	// Light too bright for a fix once doubled saturates instead of turning dark.
	Segment2s[0].static_light = 0x7fff0000;
	// Twice 0x7fff0000 does not fit in a 32-bit fix. A wrapped sum would come out negative or
	// dark, so each corner must keep at least a quarter of the maximum.
	Robot_info[0].glow = 0;
	const int bright = model_object(OBJ_ROBOT, 0, units(10, 10, 12));
	ASSERT_NE(bright, -1);
	begin_view(units(10, 10, 2));
	draw_polygon_object(&Objects[bright]);
	ASSERT_FALSE(polygons().empty());
	for (const draw_call &c : polygons())
		for (const g3_lrgb &l : c.lights)
			EXPECT_GE(l.r, 0x7fff0000 / 4);
	Segment2s[0].static_light = 0;
	obj_delete(bright);

	// Each step of a robot's glow byte adds 1/16 before the doubling.
	Robot_info[0].glow = 8;
	// Glow 8 gives 8 / 16 = 0.5, doubled to 1.0. The segment's own light is zero again, so corners
	// lie between F1 / 4 and F1.
	begin_view(units(10, 10, 2));
	draw_polygon_object(&Objects[robot]);
	for (const draw_call &c : polygons())
		for (const g3_lrgb &l : c.lights) {
			EXPECT_GE(l.r, F1 / 4);
			EXPECT_LE(l.r, F1);
		}
}

TEST_F(objects, AWeaponsInnerModelIsDrawnNearOnlyAndAlwaysAdditively)
{
	const int weapon_id = 2;
	Weapon_info[weapon_id].inner_model_num = Robot_info[0].model_num;
	const int n = model_object(OBJ_WEAPON, weapon_id, units(10, 10, 30));
	ASSERT_NE(n, -1);
	object &w = Objects[n];
	// The outer model alone, as a weapon without an inner one draws it.
	Weapon_info[weapon_id].inner_model_num = -1;
	begin_view(units(10, 10, 0));
	draw_polygon_object(&w);
	const std::size_t outer = polygons().size();
	ASSERT_GT(outer, 0u);
	for (const draw_call &c : polygons())
		EXPECT_EQ(c.blend, GR_BLEND_NORMAL);

	// The inner model is the same as the outer, so drawing both gives exactly twice the polygons
	// counted above.
	Weapon_info[weapon_id].inner_model_num = Robot_info[0].model_num;
	struct row {
		const char *name;
		double viewer_z;  // the weapon is at z 30
		std::size_t polygons;
	};
	const row rows[] = {
		{"near: the inner model and the outer", 5, 2 * outer},
		{"far: the outer model only", -80, outer},
	};
	// With alpha effects off, additive polygons show that this blending does not depend on the
	// player's setting.
	PlayerCfg.AlphaEffects = 0;
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		// Near and far are judged from the viewer's position, 25 or 110 units from the weapon. The
		// view itself keeps its eye at z 0, so the same polygons face it in both rows.
		Viewer->pos = units(10, 10, r.viewer_z);
		begin_view(units(10, 10, 0));
		draw_polygon_object(&w);
		const std::vector<draw_call> p = polygons();
		EXPECT_EQ(p.size(), r.polygons);
		for (const draw_call &c : p)
			EXPECT_EQ(c.blend, GR_BLEND_ADDITIVE_A);
		EXPECT_EQ(canvas.cv_blend_func, GR_BLEND_NORMAL);
	}
	Weapon_info[weapon_id].inner_model_num = -1;
}

// A robot cloaked from game time 0 to 10: fade-in and fade-out times of one second.
TEST_F(objects, CloakPhases)
{
	const int n = model_object(OBJ_ROBOT, 0, units(10, 10, 30));
	ASSERT_NE(n, -1);
	object &robot = Objects[n];
	const g3_lrgb light{F1 / 2, F1 / 2, F1 / 2};
	// The glow is handed over as an array that the drawing could write to. Each row checks that
	// the caller's first value is unchanged.
	fix glow[2] = {F1 / 2, -1};
	auto draw_at = [&](double t) {
		GameTime64 = static_cast<fix64>(t * F1);
		// No time passes, so the shimmer cannot step and the result depends on t alone.
		FrameTime = 0;
		begin_view(units(10, 10, 0));
		draw_cloaked_object(&robot, light, glow, 0, 10 * static_cast<fix64>(F1));
		return polygons();
	};
	// At the very start the model is drawn at full light: the reference.
	const std::vector<draw_call> full = draw_at(0);
	ASSERT_FALSE(full.empty());
	ASSERT_FALSE(full[0].flat);
	const fix full_light = full[0].lights[0].r;
	ASSERT_GT(full_light, 0);

	struct row {
		const char *name;
		double t;
		bool silhouette;
		int fade;        // of a silhouette
		double scale;    // of the light when the model is drawn
	};
	// Each one-second fade has two halves. The light falls from full to none by 0.5, so 0.25 gives
	// half, then the silhouette darkens from 0 to 28 by 1.0, so 0.75 gives 14. The end mirrors
	// this from 9.0 to 10.
	const row rows[] = {
		{"fading out: half the light", 0.25, false, 0, 0.5},
		{"at fi / 2 the silhouette starts clear", 0.5, true, 0, 0},
		{"darkening", 0.75, true, 14, 0},
		{"at fi the shimmer starts at its darkest", 1.0, true, 28, 0},
		{"at end - fo the silhouette starts to clear", 9.0, true, 28, 0},
		{"clearing", 9.25, true, 14, 0},
		{"at end - fo / 2 the model comes back unlit", 9.5, false, 0, 0},
		{"fading in", 9.75, false, 0, 0.5},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		const std::vector<draw_call> p = draw_at(r.t);
		ASSERT_FALSE(p.empty());
		for (const draw_call &c : p) {
			EXPECT_EQ(c.flat, r.silhouette);
			if (r.silhouette) {
				EXPECT_EQ(c.fade, r.fade);
				EXPECT_EQ(c.blend, GR_BLEND_NORMAL);
			} else {
				EXPECT_EQ(c.fade, GR_FADE_OFF);
			}
		}
		if (!r.silhouette) {
			EXPECT_NEAR(p[0].lights[0].r, full_light * r.scale, 2);
		}
		EXPECT_EQ(glow[0], F1 / 2);
		// A silhouette must leave the ordinary drawer and an opaque canvas behind for whatever is
		// drawn next.
		EXPECT_EQ(tmap_drawer_ptr, draw_tmap);
		EXPECT_EQ(canvas.cv_fade_level, GR_FADE_OFF);
	}

	// The shimmer steps once every fo / 12, from 28 down to 24 and back.
	cloak_delta = 0;
	cloak_dir = 1;
	cloak_timer = 0;
	std::vector<int> fades;
	// The clock stays at 5, in the middle of the cloak, and each frame lasts F1 / 12, exactly one
	// step. The fade turns round at 24 and at 28 without repeating either.
	for (int frame = 0; frame < 10; ++frame) {
		GameTime64 = 5 * static_cast<fix64>(F1);
		FrameTime = F1 / 12;
		begin_view(units(10, 10, 0));
		draw_cloaked_object(&robot, light, glow, 0, 10 * static_cast<fix64>(F1));
		fades.push_back(polygons().at(0).fade);
	}
	EXPECT_EQ(fades, (std::vector<int>{27, 26, 25, 24, 25, 26, 27, 28, 27, 26}));

	// A cloaked robot that is no boss shimmers whatever the time.
	robot.ctype.ai_info.cloaked = 1;
	Robot_info[0].boss_flag = 0;
	// By the clock alone, time 0 would draw the lit model and 1000 lies long after the end. Both
	// must still give a silhouette no lighter than 24.
	for (double t : {0.0, 1000.0}) {
		GameTime64 = static_cast<fix64>(t * F1);
		FrameTime = 0;
		begin_view(units(10, 10, 0));
		draw_polygon_object(&robot);
		ASSERT_FALSE(polygons().empty());
		EXPECT_TRUE(polygons()[0].flat);
		EXPECT_GE(polygons()[0].fade, 24);
	}
}

TEST_F(objects, BlobsFaceTheViewerAtTheObjectsSize)
{
	const int n = obj_create(OBJ_FIREBALL, 5, 1, units(10, 10, 30), nullptr, 4 * F1, CT_NONE, MT_NONE, RT_FIREBALL);
	ASSERT_NE(n, -1);
	object &boom = Objects[n];
	grs_bitmap &bm = GameBitmaps[Textures[SIDE_TEXTURE].index];
	// The bitmap belongs to the shared table and the rows change its size, so the real size is
	// kept here and put back at the end.
	const int16_t w = bm.bm_w, h = bm.bm_h;
	struct row {
		const char *name;
		uint8_t id;
		int16_t bm_w, bm_h;
		fix width, height;
		double z;
	};
	// The longer side of the bitmap gets the object's size of 4 and the other follows in
	// proportion: 64 by 32 gives 4 by 2, and 16 by 64 gives 1 by 4. The viewer shares the object's
	// x and y, so a unit nearer changes z alone, from 30 to 29.
	const row rows[] = {
		{"explosion 5 comes a unit nearer", 5, 64, 64, 4 * F1, 4 * F1, 29},
		{"another stays where it is", 4, 64, 64, 4 * F1, 4 * F1, 30},
		{"wide: the width is the size", 4, 64, 32, 4 * F1, 2 * F1, 30},
		{"tall: the height is the size", 4, 16, 64, F1, 4 * F1, 30},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		boom.id = r.id;
		bm.bm_w = r.bm_w;
		bm.bm_h = r.bm_h;
		look();
		draw_object_blob(&boom, Textures[SIDE_TEXTURE]);
		const std::vector<draw_call> b = drawn(call_kind::bitmap);
		ASSERT_EQ(b.size(), 1u);
		EXPECT_EQ(b[0].width, r.width);
		EXPECT_EQ(b[0].height, r.height);
		EXPECT_EQ(b[0].points[0], units(10, 10, r.z));
		EXPECT_EQ(b[0].bm, &bm);
	}
	bm.bm_w = w;
	bm.bm_h = h;
}

TEST_F(objects, RodsStandAlongTheUpVectorLitOrNot)
{
	// The rod stands at z 30, in segment 1. Lit, it takes this half light; unlit, it is drawn at
	// full F1.
	Segment2s[1].static_light = F1 / 2;
	const int n = obj_create(OBJ_HOSTAGE, 0, 1, units(10, 10, 30), nullptr, 5 * F1, CT_NONE, MT_NONE, RT_HOSTAGE);
	ASSERT_NE(n, -1);
	const bitmap_index bi = Textures[SIDE_TEXTURE];
	for (int lit : {0, 1}) {
		SCOPED_TRACE(lit);
		// The handle is cleared before each drawing, so the check below proves that this drawing
		// set it to the bitmap's index.
		GameBitmaps[bi.index].bm_handle = 0;
		look();
		draw_object_tmap_rod(&Objects[n], bi, lit);
		const std::vector<draw_call> t = drawn(call_kind::tmap);
		ASSERT_EQ(t.size(), 1u);
		EXPECT_EQ(t[0].bm, &GameBitmaps[bi.index]);
		EXPECT_EQ(GameBitmaps[bi.index].bm_handle, bi.index);
		// Five units up and down from the centre along the up vector.
		g3_point up, down;
		// The expected ends are rotated after look, so they are in the same view as the recorded
		// corners. Taking the highest and lowest corner avoids depending on their order, and the
		// equal depth shows that the rod is flat to the viewer.
		g3_rotate_point(up, units(10, 15, 30));
		g3_rotate_point(down, units(10, 5, 30));
		int top = INT32_MIN, bottom = INT32_MAX;
		for (const vms_vector &p : t[0].points) {
			top = std::max(top, p.y);
			bottom = std::min(bottom, p.y);
			EXPECT_EQ(p.z, up.pos.z);
		}
		EXPECT_NEAR(top, up.pos.y, 2);
		EXPECT_NEAR(bottom, down.pos.y, 2);
		EXPECT_EQ(t[0].lights[0].r, lit ? F1 / 2 : F1);
	}
}

TEST_F(objects, ARobotNearTheCentreLearnsOfTheShotFiredThisFrame)
{
	const int shot = obj_create(OBJ_WEAPON, 1, 0, units(10, 10, 6), nullptr, F1, CT_WEAPON, MT_PHYSICS, RT_LASER);
	ASSERT_NE(shot, -1);
	struct row {
		const char *name;
		int fired;
		double x, z;
		bool warned;
	};
	// The view's centre line runs along x 10, so 13.9 is 3.9 units off and warned, while 14 is
	// exactly 4 off and is not: the limit itself is excluded.
	const row rows[] = {
		{"ahead, near the centre", shot, 13.9, 30, true},
		{"four units off the centre", shot, 14, 30, false},
		{"behind the eye", shot, 10, -10, false},
		{"no shot this frame", -1, 10, 30, false},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		// A robot behind the eye would be at z -10, outside the cells, where no segment holds it.
		// It is therefore created at z 30 and moved afterwards.
		const int n = model_object(OBJ_ROBOT, 0, units(r.x, 10, r.z > 0 ? r.z : 30), CT_AI);
		ASSERT_NE(n, -1);
		object &robot = Objects[n];
		robot.pos = units(r.x, 10, r.z);
		// Starting from -1 makes a row without a warning show that the field was left alone.
		robot.ctype.ai_info.threat_weapon_num = -1;
		Player_fired_laser_this_frame = r.fired;
		look();
		set_robot_location_info(&robot);
		EXPECT_EQ(robot.ctype.ai_info.threat_weapon_num, r.warned ? shot : -1);
		if (r.warned) {
			EXPECT_EQ(robot.ctype.ai_info.threat_weapon_signature, Objects[shot].signature);
		}
		obj_delete(n);
	}
}

} // namespace
