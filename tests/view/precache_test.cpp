// The level pre-cache through OpenGL on a private X server with Mesa's llvmpipe: every frame of
// an animated wall uploaded, merged or separate overlays as the renderer draws them, the
// objects' textures, and the texture count it leaves.
#include <SDL.h>
#include <stdlib.h>

#include <memory>

#include "combat/effects.h"
#include "data/eclip.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "harness.h"
#include "render_fixture.h"
#include "util/args.h"
#include "util/config.h"
#include "view/precache.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace render_test;

// Texture 140 + e shows effect clip e in the complete profile.
constexpr int ANIMATED_WALL = 140;

class precache : public view {
protected:
#if defined(__SANITIZE_ADDRESS__)
	// The OpenGL driver is loaded and unloaded by name and keeps what it allocated.
	__lsan::ScopedDisabler driver_allocations;
#endif
	std::unique_ptr<harness::xvfb> server;

	void SetUp() override
	{
		view::SetUp();
		server = std::make_unique<harness::xvfb>(1024, 768);
		setenv("DISPLAY", server->display().c_str(), 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		setenv("GALLIUM_DRIVER", "llvmpipe", 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		GameArg.DbgBitsPerPixel = 32;
		GameCfg.WindowMode = 1;
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		gr_init(0);
		gr_set_mode(SM(320, 200));
		texmerge_init(10);
	}

	void TearDown() override
	{
		texmerge_close();
		GameArg.DbgNewTexMerge = 0;
		gr_close();
		SDL_Quit();
		view::TearDown();
	}

	static bool uploaded(const grs_bitmap *bm)
	{
		return bm && bm->gltexture && bm->gltexture->handle;
	}

	static bool uploaded(bitmap_index bi)
	{
		return uploaded(&GameBitmaps[bi.index]);
	}

	static bool texture_uploaded(int tmap)
	{
		return uploaded(Textures[tmap]);
	}
};

TEST_F(precache, EveryFrameOfAnAnimatedWallIsUploadedAndTheWallStartsAgain)
{
	constexpr int e = 3;
	load_description("cells 0 0 0..1\n" + side_textures("0 0 0..1") + "texture 0 0 1 +z " +
	                     std::to_string(ANIMATED_WALL + e) + "\n",
	                 "0 0 0");
	init_special_effects();
	reset_special_effects();
	const eclip &ec = Effects[e];
	ASSERT_EQ(ec.wall_texture, ANIMATED_WALL + e);
	ASSERT_GE(ec.vc.num_frames, 2);
	for (int f = 0; f < ec.vc.num_frames; ++f)
		ASSERT_FALSE(uploaded(ec.vc.frames[f])) << f;
	// A frame time that would step two frames at once must not make the pre-cache skip any.
	const fix frame_time = 2 * ec.vc.frame_time - 1;
	FrameTime = frame_time;
	ogl_cache_level_textures();
	for (int f = 0; f < ec.vc.num_frames; ++f)
		EXPECT_TRUE(uploaded(ec.vc.frames[f])) << "frame " << f;
	EXPECT_EQ(FrameTime, frame_time);
	EXPECT_EQ(ec.time_left, ec.vc.frame_time) << "the effects start again";
	EXPECT_EQ(r_cachedtexcount, r_texcount);
	EXPECT_GT(r_texcount, ec.vc.num_frames);
}

struct overlay_row {
	const char *name;
	int overlay;
	bool old_merge;  // "-gl_oldtexmerge"
	bool merged;
};

class overlays : public precache, public ::testing::WithParamInterface<overlay_row> {};

TEST_P(overlays, FollowTheRenderersMerging)
{
	const overlay_row &r = GetParam();
	// The +x side texture lies only under the overlay.
	load_description("cells 0 0 0\n" + side_textures("0 0 0") + "texture 0 0 0 +x " + std::to_string(SIDE_TEXTURE + 2) +
	                     " " + std::to_string(r.overlay) + "\n",
	                 "0 0 0");
	GameArg.DbgNewTexMerge = r.old_merge ? 0 : 1;
	ogl_cache_level_textures();
	grs_bitmap *merged = texmerge_get_cached_bitmap(SIDE_TEXTURE + 2, r.overlay);
	ASSERT_NE(merged, nullptr);
	EXPECT_EQ(uploaded(merged), r.merged);
	EXPECT_EQ(texture_uploaded(r.overlay), !r.merged);
	EXPECT_EQ(texture_uploaded(SIDE_TEXTURE + 2), !r.merged);
	EXPECT_TRUE(texture_uploaded(SIDE_TEXTURE)) << "a plain side";
}

const overlay_row Overlay_rows[] = {
	{"plain_apart", PLAIN_OVERLAY_TEXTURE, false, false},
	{"plain_old_merge", PLAIN_OVERLAY_TEXTURE, true, true},
	{"super_transparent_merged", SUPER_OVERLAY_TEXTURE, false, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, overlays, ::testing::ValuesIn(Overlay_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(precache, ObjectsBringTheirModelsClipsAndWeapons)
{
	load_description("cells 0 0 0..1\n" + side_textures("0 0 0..1"), "0 0 0");
	const int robot_type = 0;
	const robot_info &ri = Robot_info[robot_type];
	const int n = obj_create(OBJ_ROBOT, robot_type, 1, {10 * F1, 10 * F1, 30 * F1}, nullptr, 6 * F1, CT_NONE, MT_NONE,
	                         RT_POLYOBJ);
	ASSERT_NE(n, -1);
	Objects[n].rtype.pobj_info.model_num = ri.model_num;
	Objects[n].rtype.pobj_info.tmap_override = -1;
	const polymodel &pm = Polygon_models[ri.model_num];
	ASSERT_GT(pm.n_textures, 0);
	ASSERT_GE(ri.exp1_vclip_num, 0);
	ogl_cache_level_textures();
	for (int i = 0; i < pm.n_textures; ++i)
		EXPECT_TRUE(uploaded(ObjBitmaps[ObjBitmapPtrs[pm.first_texture + i]])) << "model texture " << i;
	for (int f = 0; f < Vclip[ri.exp1_vclip_num].num_frames; ++f)
		EXPECT_TRUE(uploaded(Vclip[ri.exp1_vclip_num].frames[f])) << "explosion frame " << f;
	// The common clips every level shows.
	for (int v : {61, 62})
		EXPECT_TRUE(uploaded(Vclip[v].frames[0])) << "clip " << v;
}

} // namespace
