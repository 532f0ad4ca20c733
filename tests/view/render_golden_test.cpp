// Whole frames of the mine renderer through OpenGL on a private X server with Mesa's llvmpipe,
// compared pixel for pixel with the PNGs under tests/view/golden, which a person has looked at.
// A failing frame keeps the frame and a difference image in the build tree. make_goldens.sh
// writes the goldens anew (Q_UPDATE_GOLDENS=1).
#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "combat/cntrlcen.h"
#include "data/robot.h"
#include "graphics/g3_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "harness.h"
#include "palette_file.h"
#include "platform/timer.h"
#include "render_fixture.h"
#include "util/args.h"
#include "util/config.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace render_test;

struct scene {
	const char *name;
	std::string level;
	int width, height;
	std::function<void()> setup;  // after the level is loaded
};

class golden : public view {
protected:
	std::unique_ptr<harness::xvfb> server;

	// The run-time clock stands still, so that paging textures in does not move it on and every
	// run works out the dynamic light as often.
	static constexpr timer_source still_clock = {[] { return 1000u; }, [](uint32_t) {}};

	void SetUp() override
	{
		view::SetUp();
		timer_set_source(&still_clock);
	}

	void TearDown() override
	{
		timer_set_source(nullptr);
		Control_center_destroyed = 0;
		flash_scale = F1;
		gr_close();
		SDL_Quit();
		view::TearDown();
	}

	// The frame in the back buffer as a binary PPM, top row first.
	static std::string read_frame(int w, int h)
	{
		std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
		dglPixelStorei(GL_PACK_ALIGNMENT, 1);
		dglReadBuffer(GL_BACK);
		dglReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
		std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
		for (int y = h - 1; y >= 0; --y)
			ppm.append(reinterpret_cast<const char *>(rgb.data()) + static_cast<std::size_t>(y) * w * 3,
			           static_cast<std::size_t>(w) * 3);
		return ppm;
	}

	// The pixels of a picture file as a PPM, by ImageMagick.
	static std::string ppm_of(const std::string &file)
	{
		std::string out;
		EXPECT_EQ(harness::run_command({"convert", file, "-depth", "8", "ppm:-"}, &out), 0) << file;
		return out;
	}

	void check(const scene &s)
	{
		SCOPED_TRACE(s.name);
		load_description(s.level, "0 0 0");
		const qtools::palette_colors pal = qtools::cube_palette();
		std::copy(pal.begin(), pal.end(), gr_palette);
		gr_palette_load(gr_palette);
		Clear_window_color = -1;
		gr_set_mode(SM(s.width, s.height));
		gr_set_current_canvas(nullptr);
		g3_set_draw_ops(nullptr);
		if (s.setup)
			s.setup();
		// Static light only: the dynamic light keeps state of the world's from earlier cases.
		dynlight_time = INT64_MAX;
		for (int k = 0; k < 2; ++k) {
			update_rendered_data(0, Viewer, 0, 0);
			ASSERT_EQ(fatal_message_of([] { render_frame(0, 0); }), "");
		}
		const std::string frame = read_frame(s.width, s.height);
		gr_flip();

		const std::string golden_png = harness::source_dir() + "/tests/view/golden/" + s.name + ".png";
		const std::string kept = harness::build_dir() + "/tests/view-golden/";
		std::filesystem::create_directories(kept);
		const std::string frame_ppm = kept + s.name + ".ppm", frame_png = kept + s.name + ".png";
		harness::write_file(frame_ppm, frame);
		ASSERT_EQ(harness::run_command({"convert", frame_ppm, frame_png}), 0);
		if (std::getenv("Q_UPDATE_GOLDENS")) {
			std::filesystem::copy_file(frame_png, golden_png, std::filesystem::copy_options::overwrite_existing);
			return;
		}
		ASSERT_TRUE(std::filesystem::exists(golden_png)) << golden_png;
		if (ppm_of(frame_png) == ppm_of(golden_png)) {
			std::filesystem::remove(frame_ppm);
			return;
		}
		const std::string diff = kept + s.name + "-diff.png";
		harness::run_command({"compare", golden_png, frame_png, diff});
		ADD_FAILURE() << "the frame differs from " << golden_png << ": see " << frame_png << " and " << diff;
	}
};

const std::string CORRIDOR = "cells 0 0 0..5\n" + side_textures("0 0 0..5") + "light 0 0 0..5 0.8\n";

std::function<void()> eye(double x, double y, double z, vms_angles a = {0, 0, 0})
{
	return [=] { view::place_viewer_at(x, y, z, a); };
}

const std::vector<scene> &scenes()
{
	static const std::vector<scene> s = {
		{"corridor", CORRIDOR, 640, 480, eye(10, 10, 3)},
		{"corridor_turned", CORRIDOR, 640, 480, eye(6, 14, 3, {0x400, 0x300, 0x600})},
		{"grate",
		 "cells 0 0 0..3\n" + side_textures("0 0 0..3") + "texture 0 0 1 +z 40\nwall 0 0 1 +z closed\nlight 0 0 0..3 0.8\n",
		 640, 480, eye(10, 10, 3)},
		{"reactor_flash", CORRIDOR, 640, 480,
		 [] {
			 view::place_viewer_at(10, 10, 3, {0, 0, 0});
			 Control_center_destroyed = 1;
			 flash_scale = F1 / 2;
		 }},
		{"robot", "cells 0 0 0..2\n" + side_textures("0 0 0..2") + "light 0 0 0..2 0.8\n", 640, 480,
		 [] {
			 view::place_viewer_at(10, 10, 3, {0, 0, 0});
			 const int n = obj_create(OBJ_ROBOT, 0, 0, {10 * F1, 10 * F1, 9 * F1}, nullptr, 6 * F1, CT_NONE, MT_NONE,
			                          RT_POLYOBJ);
			 ASSERT_NE(n, -1);
			 Objects[n].rtype.pobj_info.model_num = Robot_info[0].model_num;
		 }},
		{"corridor_1920", CORRIDOR, 1920, 1080, eye(10, 10, 3)},
	};
	return s;
}

class golden_frame : public golden, public ::testing::WithParamInterface<int> {};

TEST_P(golden_frame, MatchesTheFrameLookedAt)
{
#if defined(__SANITIZE_ADDRESS__)
	// The OpenGL driver is loaded and unloaded by name and keeps what it allocated.
	__lsan::ScopedDisabler driver_allocations;
#endif
	server = std::make_unique<harness::xvfb>(2048, 1152);
	setenv("DISPLAY", server->display().c_str(), 1);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	GameArg.DbgBitsPerPixel = 32;
	GameArg.DbgGlIntensity4Ok = GameArg.DbgGlLuminance4Alpha4Ok = GameArg.DbgGlRGBA2Ok = 1;
	GameArg.DbgGlReadPixelsOk = GameArg.DbgGlGetTexLevelParamOk = 1;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
	gr_init(0);
	check(scenes()[static_cast<std::size_t>(GetParam())]);
}

INSTANTIATE_TEST_SUITE_P(Scenes, golden_frame, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(scenes()[static_cast<std::size_t>(i.param)].name); });

} // namespace
