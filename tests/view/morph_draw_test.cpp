// Drawing robots as they morph in and hostages: a morphing robot shows only the sub-models that
// have started, more as its children grow, nothing once it has no record; a hostage is its clip's
// frame as a rod.
#include <gtest/gtest.h>

#include "combat/morph.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "game/gametime.h"
#include "render_fixture.h"
#include "view/objrender.h"

namespace {

using namespace render_test;
using g3_test::call_kind;

class MorphDraw : public view {
protected:
	void SetUp() override
	{
		view::SetUp();
		load_description("cells 0 0 0..4\n", "0 0 0");
		place_viewer(10, 10, 5);
		init_morphs();
		FrameTime = F1 / 20;
	}
	void TearDown() override
	{
		init_morphs();
		FrameTime = 0;
		view::TearDown();
	}

	static int polygons()
	{
		int n = 0;
		for (const g3_test::draw_call &c : g3_test::calls)
			n += c.kind == call_kind::tmap || c.kind == call_kind::poly;
		return n;
	}
};

TEST_F(MorphDraw, OnlyStartedSubModelsAreDrawnAndMoreAsChildrenGrow)
{
	const int n = obj_create(OBJ_ROBOT, 0, 2, units(10, 10, 50), nullptr, 3 * F1, CT_AI, MT_PHYSICS, RT_POLYOBJ);
	ASSERT_GE(n, 0);
	object &o = Objects[n];
	o.rtype.pobj_info.model_num = Robot_info[0].model_num;
	ASSERT_GT(Polygon_models[o.rtype.pobj_info.model_num].n_models, 1) << "a robot with arms";
	begin_view(Viewer->pos, Viewer->orient);
	draw_morph_object(&o);
	EXPECT_EQ(polygons(), 0) << "no record, nothing drawn";

	morph_start(&o);
	ASSERT_EQ(o.render_type, RT_MORPH);
	begin_view(Viewer->pos, Viewer->orient);
	draw_morph_object(&o);
	const int first = polygons();
	EXPECT_GT(first, 0);
	int most = first;
	for (int f = 0; f < 200 && o.control_type == CT_MORPH; ++f) {
		do_morph_frame(&o);
		if (o.control_type != CT_MORPH)
			break;
		begin_view(Viewer->pos, Viewer->orient);
		draw_morph_object(&o);
		most = std::max(most, polygons());
	}
	EXPECT_GT(most, first) << "the arms appear as they grow";
	EXPECT_EQ(o.render_type, RT_POLYOBJ);
}

TEST_F(MorphDraw, AHostageIsItsClipsFrameAsARod)
{
	const int n = obj_create(OBJ_HOSTAGE, 0, 2, units(10, 10, 50), nullptr, 5 * F1, CT_POWERUP, MT_NONE, RT_HOSTAGE);
	ASSERT_GE(n, 0);
	object &h = Objects[n];
	h.rtype.vclip_info = {33, 0, 1};
	begin_view(Viewer->pos, Viewer->orient);
	draw_hostage(&h);
	int drawn = 0;
	for (const g3_test::draw_call &c : g3_test::calls)
		drawn += c.kind == call_kind::tmap;
	EXPECT_EQ(drawn, 1);
	// A clip or frame past the tables draws nothing.
	for (const vclip_info bad : {vclip_info{VCLIP_MAXNUM, 0, 0}, vclip_info{-1, 0, 0}, vclip_info{33, 0, VCLIP_MAX_FRAMES}}) {
		h.rtype.vclip_info = bad;
		begin_view(Viewer->pos, Viewer->orient);
		draw_hostage(&h);
		EXPECT_TRUE(g3_test::calls.empty());
	}
}

} // namespace
