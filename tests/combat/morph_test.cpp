// Morphing robots in: the start with its saved state and box, where points start, the time a
// sub-model takes, children after their parent, the robot handed back, the five slots, models
// whose points would not fit, demo playback's slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "combat/morph.h"
#include "flight_fixture.h"
#include "front/newdemo.h"
#include "graphics/interp.h"

namespace {

using namespace flight_test;

struct submodel_spec {
	std::vector<vms_vector> points;
	int first = 0;       // the first point's index; nonzero uses define-points-from
	uint8_t parent = 0xff;
};

void put16(std::string &s, int v)
{
	s.push_back(static_cast<char>(v & 0xff));
	s.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string &s, int32_t v)
{
	put16(s, v & 0xffff);
	put16(s, (v >> 16) & 0xffff);
}

class Morph : public world {
protected:
	int model = -1;
	int saved_models = 0;

	void SetUp() override
	{
		world::SetUp();
		build("size 20\ncells 0..5 0 0\n");
		FrameTime = F1_0 / 20;
		Newdemo_state = ND_STATE_NORMAL;
		saved_models = N_polygon_models;
	}
	void TearDown() override
	{
		if (model >= 0)
			free_model(&Polygon_models[model]);
		N_polygon_models = saved_models;
		Newdemo_state = ND_STATE_NORMAL;
		init_morphs();
		world::TearDown();
	}

	// A model of our own: per sub-model a stream of its point definition and the end.
	void make_model(const std::vector<submodel_spec> &subs)
	{
		std::string code;
		polymodel pm{};
		pm.n_models = static_cast<int>(subs.size());
		for (std::size_t m = 0; m < subs.size(); ++m) {
			const submodel_spec &s = subs[m];
			pm.submodel_ptrs[m] = static_cast<int32_t>(code.size());
			pm.submodel_parents[m] = s.parent;
			put16(code, s.first ? MODEL_OP_DEFINE_POINTS_FROM : MODEL_OP_DEFINE_POINTS);
			put16(code, static_cast<int>(s.points.size()));
			if (s.first) {
				put16(code, s.first);
				put16(code, 0);
			}
			for (const vms_vector &v : s.points) {
				put32(code, v.x);
				put32(code, v.y);
				put32(code, v.z);
			}
			put16(code, MODEL_OP_END);
			put16(code, 0);
		}
		pm.model_data_size = static_cast<int32_t>(code.size());
		pm.model_data = static_cast<uint8_t *>(std::malloc(code.size()));
		std::memcpy(pm.model_data, code.data(), code.size());
		pm.rad = 10 * F1_0;
		model = N_polygon_models++;
		Polygon_models[model] = pm;
	}

	object &robot()
	{
		const int n = obj_create(OBJ_ROBOT, 0, 0, at(10, 10, 10), nullptr, 5 * F1_0, CT_AI, MT_PHYSICS, RT_POLYOBJ);
		EXPECT_GE(n, 0);
		Objects[n].rtype.pobj_info.model_num = model;
		Objects[n].mtype.phys_info.velocity = {F1_0, 2 * F1_0, 3 * F1_0};
		Objects[n].mtype.phys_info.rotvel = {0, 0, 0};
		Objects[n].mtype.phys_info.drag = F1_0 / 3;
		return Objects[n];
	}

	// Morph frames until the robot is handed back; the seconds it took, -1 when it never was.
	static double run(object &o, int max_frames = 200)
	{
		for (int f = 1; f <= max_frames; ++f) {
			do_morph_frame(&o);
			if (o.control_type != CT_MORPH)
				return f / 20.0;
		}
		return -1;
	}
};

TEST_F(Morph, OneSubModelTakesItsFarthestPointsDistanceOverTheRate)
{
	make_model({{{at(0, 0, 0), at(3, 0, 0), at(0, 6, 0), at(0, 0, -9)}}});
	object &o = robot();
	morph_start(&o);
	ASSERT_EQ(o.control_type, CT_MORPH);
	EXPECT_EQ(o.render_type, RT_MORPH);
	EXPECT_EQ(o.movement_type, MT_PHYSICS);
	EXPECT_EQ(o.mtype.phys_info.rotvel.x, morph_rotvel.x);
	EXPECT_EQ(o.mtype.phys_info.rotvel.z, morph_rotvel.z);
	morph_data *md = find_morph_data(&o);
	ASSERT_NE(md, nullptr);
	// The box is half of each axis's reach: the points start halfway in and travel the rest.
	EXPECT_EQ(md->times[0], 0) << "a point at the origin stays";
	EXPECT_EQ(md->vecs[3].z, units(-4.5));
	EXPECT_NEAR(to_units(md->times[3]), 1.5, 0.001);
	EXPECT_EQ(md->n_morphing_points[0], 3);

	// After a quarter second the farthest point has come 0.75 units.
	for (int f = 0; f < 5; ++f)
		do_morph_frame(&o);
	EXPECT_NEAR(to_units(md->vecs[3].z), -4.5 - 0.75 * (5.0 * (F1_0 / 20) / (F1_0 / 4.0)), 0.01);
	const double took = 0.25 + run(o);
	EXPECT_GE(took, 1.5 - 0.001);
	EXPECT_LE(took, 1.5 + 0.05 + 0.001);
	EXPECT_EQ(o.control_type, CT_AI);
	EXPECT_EQ(o.render_type, RT_POLYOBJ);
	EXPECT_EQ(o.mtype.phys_info.velocity.y, 2 * F1_0) << "its movement is given back";
	EXPECT_EQ(o.mtype.phys_info.rotvel.x, 0);
	EXPECT_EQ(md->vecs[3].z, units(-9));
	EXPECT_EQ(find_morph_data(&o), nullptr);
}

TEST_F(Morph, WhereEachPointStarts)
{
	// Box (20, 0, 5) from the farthest reaches 40 and 10.
	const vms_vector tiny = {1, 0, units(-10)};
	make_model({{{at(40, 0, 0), tiny, at(0, 0, 10), at(8, 0, 1)}}});
	object &o = robot();
	morph_start(&o);
	const morph_data *md = find_morph_data(&o);
	ASSERT_NE(md, nullptr);
	struct row {
		int point;
		double x, z;
	} rows[] = {
		{0, 20, 0},     // scaled into the box along x
		{1, 0, -5},     // a raw unit of x cannot set the scale; z does
		{2, 0, 5},
		{3, 20, 2.5},   // the smaller of the axes' scales (2.5 for x, 5 for z): from the box's face
	};
	for (const row &r : rows) {
		EXPECT_NEAR(to_units(md->vecs[r.point].x), r.x, 0.001) << r.point;
		EXPECT_NEAR(to_units(md->vecs[r.point].z), r.z, 0.001) << r.point;
		EXPECT_GT(md->times[r.point], 0) << r.point;
	}
}

TEST_F(Morph, ChildrenGrowFromTheirOriginAfterTheirParent)
{
	make_model({{{at(0, 0, -4)}}, {{at(2, 0, 0)}, 1, 0}, {{at(0, 3, 0)}, 2, 1}});
	object &o = robot();
	morph_start(&o);
	morph_data *md = find_morph_data(&o);
	ASSERT_NE(md, nullptr);
	std::vector<int> started(3, -1);
	for (int f = 1; f <= 200 && o.control_type == CT_MORPH; ++f) {
		do_morph_frame(&o);
		for (int m = 0; m < 3; ++m)
			if (started[m] < 0 && md->submodel_active[m] != MORPH_NOT_STARTED)
				started[m] = f;
		if (md->submodel_active[1] == MORPH_GROWING && started[1] == f) {
			EXPECT_EQ(md->submodel_active[0], MORPH_DONE);
			// From its attachment point, already one frame on its way: it grows in the frame its
			// parent completes.
			EXPECT_GE(md->vecs[1].x, 0);
			EXPECT_LE(md->vecs[1].x, fixmul(morph_rate, FrameTime) + 2);
			EXPECT_EQ(md->vecs[1].y, 0);
			EXPECT_EQ(md->submodel_active[2], MORPH_NOT_STARTED);
		}
	}
	EXPECT_EQ(o.control_type, CT_AI);
	// Two units, two units, three units at three a second, one after the other.
	EXPECT_NEAR(started[1] / 20.0, 2.0 / 3, 0.06);
	EXPECT_NEAR(started[2] / 20.0, 4.0 / 3, 0.11);
	EXPECT_EQ(md->vecs[2].y, units(3));
}

TEST_F(Morph, FiveMorphAtOnceAndASixthIsWholeAtOnce)
{
	make_model({{{at(0, 0, -4)}}});
	std::vector<object *> robots;
	for (int i = 0; i < 6; ++i) {
		robots.push_back(&robot());
		morph_start(robots.back());
	}
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(robots[i]->control_type, CT_MORPH) << i;
	EXPECT_EQ(robots[5]->control_type, CT_AI);
	EXPECT_EQ(robots[5]->render_type, RT_POLYOBJ);
	// A slot whose robot is gone is free again.
	obj_delete(objnum_of(robots[2]));
	object &next = robot();
	morph_start(&next);
	EXPECT_EQ(next.control_type, CT_MORPH);
	EXPECT_EQ(find_morph_data(&next), &morph_objects[2]);
}

TEST_F(Morph, ModelsWhosePointsWouldNotFitAreWholeAtOnce)
{
	struct row {
		int first, count;
		bool morphs;
	} rows[] = {{0, 3, true}, {990, 10, true}, {995, 10, false}, {1, MAX_POLYGON_VECS, false}};
	for (const row &r : rows) {
		if (model >= 0)
			free_model(&Polygon_models[model]);
		N_polygon_models = saved_models;
		init_morphs();
		std::vector<vms_vector> pts;
		for (int i = 0; i < r.count; ++i)
			pts.push_back(at(1 + i % 7, 2, 3));
		make_model({{{at(1, 1, 1)}}, {pts, r.first, 0}});
		object &o = robot();
		morph_start(&o);
		EXPECT_EQ(o.control_type == CT_MORPH, r.morphs) << r.first << " " << r.count;
		if (r.morphs) {
			EXPECT_GT(run(o, 400), 0);
		}
	}
}

TEST_F(Morph, DemoPlaybackAlwaysGetsSlotZero)
{
	make_model({{{at(0, 0, -4)}}});
	object &a = robot();
	object &b = robot();
	morph_start(&a);
	morph_start(&b);
	EXPECT_EQ(find_morph_data(&b), &morph_objects[1]);
	Newdemo_state = ND_STATE_PLAYBACK;
	EXPECT_EQ(find_morph_data(&b), &morph_objects[0]);
	EXPECT_EQ(morph_objects[0].obj, &b);
}

} // namespace
