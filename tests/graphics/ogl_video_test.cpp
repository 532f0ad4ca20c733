// Loading the OpenGL library, the driver's strings and their switches, video modes, the window
// and full screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fatal.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "ogl_fixture.h"
#include "platform/msgbox.h"
#include "util/console.h"

namespace {

using ogl_test::rgb;

// Counts the entries of the function table that are set, with the list macro that names them all,
// so a function added to the list is counted without a change here.
int filled_entry_points()
{
	int n = 0;
// The comparison binds tighter than the +=, so each name adds 1 if its pointer is set and 0 if
// not. The d prefix turns a GL name such as glEnd into the pointer dglEnd.
#define COUNT(name) n += d##name != nullptr;
	DGL_FUNCTIONS(COUNT)
#undef COUNT
	return n;
}

TEST(Library, LoadsEveryEntryPointByNameAndClearsThemWhenUnloaded)
{
	// Loading the library needs no window or GL context, so this test works without the screen
	// fixture.
	ASSERT_TRUE(OpenGL_LoadLibrary(true));
	EXPECT_EQ(ogl_rt_loaded, 1);
	EXPECT_EQ(filled_entry_points(), 336) << "every OpenGL 1.1 function is in the system's library";
	// Looked up apart from the 336 functions in the list, hence checked by itself, here and after
	// unloading.
	EXPECT_NE(dwglGetProcAddress, nullptr);
	OpenGL_LoadLibrary(false);
	EXPECT_EQ(ogl_rt_loaded, 0);
	EXPECT_EQ(filled_entry_points(), 0);
	EXPECT_EQ(dwglGetProcAddress, nullptr);
}

struct library_case {
	const char *path, *message;
};

class LibraryFailure : public ::testing::TestWithParam<library_case> {
protected:
	// The path is a global, so it is put back for the tests that load the real library.
	void TearDown() override { OglLibPath = "libGL.so.1"; }
};

TEST_P(LibraryFailure, IsFatalAndLeavesNothingLoaded)
{
	OglLibPath = GetParam().path;
	EXPECT_EQ(fatal_message_of([] { ogl_init_load_library(); }), GetParam().message);
	EXPECT_EQ(ogl_rt_loaded, 0);
	// One entry stands for the table: after a failure no pointer into a library may be left
	// behind.
	EXPECT_EQ(dglEnd, nullptr);
}

// The first library cannot be opened, while the second opens but has none of the functions, which
// gives a different message. The test names come from the fourth letter of the path, 'n' in
// libnothing and 'm' in libm.
INSTANTIATE_TEST_SUITE_P(
	Paths, LibraryFailure,
	::testing::Values(library_case{"libnothing-here.so.1", "Error: Opengl: error loading libnothing-here.so.1\n"},
	                  // A library that loads but is no OpenGL library.
	                  library_case{"libm.so.6", "Error: Opengl: Functions not imported\n"}),
	[](const auto &info) { return std::string(info.param.path[3] == 'n' ? "missing" : "not_opengl"); });

// A driver that answers with the strings of the case.
struct driver_case {
	const char *name, *vendor, *renderer, *version, *extensions;
	// The texture filter asked for in the configuration before the driver's strings are read.
	int texfilt;
	// After: the three switches, the filter and the anisotropy read.
	int intensity4, readpixels, gettexlevelparam, texfilt_after;
	// 0 where the extension is not offered, since the value is then not read from the driver.
	float anisotropy;
};

// The fake GL functions have a fixed signature with no room for context, so they find their case
// through this pointer.
const driver_case *current_driver = nullptr;

// Stands in for glGetString. Any name other than the first three gets the extension list.
const GLubyte *APIENTRY fake_get_string(GLenum name)
{
	const char *s = name == GL_VENDOR     ? current_driver->vendor
	                : name == GL_RENDERER ? current_driver->renderer
	                : name == GL_VERSION  ? current_driver->version
	                                      : current_driver->extensions;
	return reinterpret_cast<const GLubyte *>(s);
}

// Writes to value for the anisotropy query alone; for other names it leaves the caller's variable
// as it was.
void APIENTRY fake_get_floatv(GLenum name, GLfloat *value)
{
	if (name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
		*value = 8.0f;
}

void PrintTo(const driver_case &c, std::ostream *os)
{
	*os << c.name;
}

class DriverStrings : public ::testing::TestWithParam<driver_case> {
protected:
	// The fakes sit in the shared entry-point table, which unloading resets to null, so they do
	// not reach later tests.
	void TearDown() override { OpenGL_LoadLibrary(false); }
};

TEST_P(DriverStrings, SetTheSwitchesTheyImply)
{
	const driver_case &c = GetParam();
	current_driver = &c;
	// Puts the switches in a known state, so that the values checked afterwards come from the
	// strings. It has to run before the settings below, which it would otherwise overwrite.
	ogl_test::default_settings();
	GameArg.DbgVerbosity = 1;
	GameCfg.TexFilt = c.texfilt;
	// Starts at 0, so that a value of 8 afterwards must have come from the fake query.
	ogl_maxanisotropy = 0.0f;
	dglGetString = fake_get_string;
	dglGetFloatv = fake_get_floatv;
	ogl_get_verinfo();
	EXPECT_EQ(GameArg.DbgGlIntensity4Ok, c.intensity4);
	EXPECT_EQ(GameArg.DbgGlReadPixelsOk, c.readpixels);
	EXPECT_EQ(GameArg.DbgGlGetTexLevelParamOk, c.gettexlevelparam);
	EXPECT_EQ(GameArg.DbgGlLuminance4Alpha4Ok, 1);
	EXPECT_EQ(GameCfg.TexFilt, c.texfilt_after);
	EXPECT_FLOAT_EQ(ogl_maxanisotropy, c.anisotropy);
	EXPECT_STREQ(gl_renderer, c.renderer);
	const std::string strings = std::string("OpenGL: vendor: ") + c.vendor + "\nOpenGL: renderer: " + c.renderer +
	                            "\nOpenGL: version: " + c.version;
	int level = 0;
	// The three strings are expected as one message, logged once.
	EXPECT_EQ(ogl_test::logged(strings, &level), 1) << strings;
	EXPECT_EQ(level, CON_VERBOSE);
	// The maximum is logged where the extension was found, and not at all otherwise.
	EXPECT_EQ(ogl_test::logged("ogl_maxanisotropy:8.000000"), c.anisotropy > 0 ? 1 : 0);
}

// Filter 3 needs anisotropy and drops to 2 without it, while 1 is left alone. The extension must
// match as a whole word, so the name with _2 added does not count. The riva case loses all three
// switches for one renderer and version together: the same renderer with Mesa 3.1 keeps them.
// Matrox loses the intensity format alone.
INSTANTIATE_TEST_SUITE_P(
	Drivers, DriverStrings,
	::testing::Values(
		driver_case{"no_anisotropy_caps_the_filter", "Mesa", "llvmpipe", "4.5", "GL_ARB_a GL_ARB_b", 3, 1, 1, 1, 2, 0},
		driver_case{"no_anisotropy_keeps_a_lower_filter", "Mesa", "llvmpipe", "4.5", "", 1, 1, 1, 1, 1, 0},
		driver_case{"anisotropy_among_others", "Mesa", "llvmpipe", "4.5",
		            "GL_ARB_a GL_EXT_texture_filter_anisotropic GL_ARB_b", 3, 1, 1, 1, 3, 8},
		driver_case{"anisotropy_last", "Mesa", "llvmpipe", "4.5", "GL_ARB_a GL_EXT_texture_filter_anisotropic", 3, 1,
		            1, 1, 3, 8},
		driver_case{"longer_name_is_another_extension", "Mesa", "llvmpipe", "4.5",
		            "GL_EXT_texture_filter_anisotropic_2 GL_ARB_b", 3, 1, 1, 1, 2, 0},
		driver_case{"old_riva_driver", "NVIDIA", "mesa nvidia riva 1.2\n", "1.2 Mesa 3.0", "", 0, 0, 0, 0, 0, 0},
		driver_case{"riva_with_a_newer_version", "NVIDIA", "Mesa NVIDIA RIVA 1.0\n", "1.2 Mesa 3.1", "", 0, 1, 1, 1,
		            0, 0},
		driver_case{"matrox", "Matrox Graphics Inc.", "G400", "1.1", "", 0, 0, 1, 1, 0, 0}),
	[](const auto &info) { return std::string(info.param.name); });

using Video = ogl_test::screen;

TEST_F(Video, StartsOnceWithTheScreenCanvasCurrent)
{
	// The fixture has already started the graphics, so a second start is refused and leaves the
	// first one as it was.
	EXPECT_EQ(gr_init(0), -1);
	EXPECT_EQ(gr_installed, 1);
	EXPECT_EQ(grd_curcanv, &grd_curscreen->sc_canvas);
	EXPECT_EQ(grd_curcanv->cv_fade_level, GR_FADE_OFF);
	EXPECT_EQ(grd_curcanv->cv_bitmap.bm_type, BM_OGL);
	EXPECT_STRNE(gl_renderer, "");
}

// The window settings of the configuration and the command line, and the SDL flags they should
// lead to.
struct flags_case {
	int window_mode, window_option, noborders_option;
	uint32_t flags;
};

class StartFlags : public Video, public ::testing::WithParamInterface<flags_case> {};

TEST_P(StartFlags, ComeFromTheConfigurationAndTheOptions)
{
	// The fixture's start has to be undone first, because gr_init refuses to run twice and would
	// not read the settings again.
	gr_close();
	GameCfg.WindowMode = GetParam().window_mode;
	GameArg.SysWindowed = GetParam().window_option;
	GameArg.SysNoBorders = GetParam().noborders_option;
	ASSERT_EQ(gr_init(0), 0);
	EXPECT_EQ(sdl_video_flags, GetParam().flags);
	EXPECT_EQ(gl_initialized, 0) << "mode 0 opens no window";
}

// Either setting is enough for a window; full screen needs both to be 0. The border option adds
// its flag in a window and in full screen alike.
INSTANTIATE_TEST_SUITE_P(Settings, StartFlags,
                         ::testing::Values(flags_case{0, 0, 0, SDL_OPENGL | SDL_FULLSCREEN},
                                           flags_case{1, 0, 0, SDL_OPENGL}, flags_case{0, 1, 0, SDL_OPENGL},
                                           flags_case{1, 0, 1, SDL_OPENGL | SDL_NOFRAME},
                                           flags_case{0, 0, 1, SDL_OPENGL | SDL_FULLSCREEN | SDL_NOFRAME}),
                         [](const auto &info) {
	                         // GoogleTest wants unique names of letters, digits and underscores,
	                         // so the name is put together from the three settings, as in
	                         // cfg1_window0_noborders1.
	                         return "cfg" + std::to_string(info.param.window_mode) + "_window" +
	                                std::to_string(info.param.window_option) + "_noborders" +
	                                std::to_string(info.param.noborders_option);
                         });

TEST_F(Video, ModeSetRebuildsTheScreenRecordAndTheWindow)
{
	EXPECT_EQ(gr_set_mode(SM(1280, 720)), 0);
	EXPECT_EQ(grd_curscreen->sc_mode, SM(1280, 720));
	EXPECT_EQ(SWIDTH, 1280);
	EXPECT_EQ(SHEIGHT, 720);
	// The aspect is width times AspectX over height times AspectY, in 16.16 fixed point: 3840 /
	// 2880 = 4/3, stored as about 87381.
	EXPECT_EQ(grd_curscreen->sc_aspect, fixdiv(1280 * 3, 720 * 4));
	// Aspects from a damaged configuration saturate instead of overflowing.
	GameCfg.AspectX = 2000000000;
	EXPECT_EQ(gr_set_mode(SM(1280, 720)), 0);
	EXPECT_EQ(grd_curscreen->sc_aspect, INT32_MAX);
	GameCfg.AspectX = 3;
	// The divisor becomes 0 here, and the result is the raw value 1, the smallest positive one,
	// not 1.0.
	GameCfg.AspectY = 0;
	EXPECT_EQ(gr_set_mode(SM(1280, 720)), 0);
	EXPECT_EQ(grd_curscreen->sc_aspect, 1);
	// With both aspects back at their usual values, the mode is set once more so that the checks
	// below see an undamaged screen.
	GameCfg.AspectY = 4;
	EXPECT_EQ(gr_set_mode(SM(1280, 720)), 0);
	EXPECT_EQ(grd_curcanv, &grd_curscreen->sc_canvas);
	EXPECT_EQ(GWIDTH, 1280);
	EXPECT_EQ(GHEIGHT, 720);
	SDL_Surface *surface = SDL_GetVideoSurface();
	EXPECT_EQ(surface->w, 1280);
	EXPECT_EQ(surface->h, 720);
	GLint viewport[4];
	// SDL's surface and GL's viewport are separate states, and both have to follow the new size.
	dglGetIntegerv(GL_VIEWPORT, viewport);
	EXPECT_EQ(viewport[2], 1280);
	EXPECT_EQ(viewport[3], 720);
	// The bottom right pixel of the new size is reachable at once.
	gr_setcolor(44);
	gr_rect(1279, 719, 1279, 719);
	EXPECT_EQ(pixel(1279, 719), screen_color(44));

	// Mode 0 changes nothing.
	EXPECT_EQ(gr_set_mode(0), 0);
	EXPECT_EQ(SWIDTH, 1280);
	// gr_set_mode changes the current screen but not the mode chosen for the game, which is still
	// the one from the start.
	EXPECT_EQ(Game_screen_mode, SM(640, 480));
}

TEST_F(Video, RefusedModeFallsBackTo640By480)
{
	sdl_video_flags |= SDL_FULLSCREEN;  // windows of any size are accepted, full-screen modes not
	gr_set_mode(SM(2560, 1600));
	// The fallback also overwrites the game's chosen mode, so that the refused size is not asked
	// for again.
	EXPECT_EQ(Game_screen_mode, SM(640, 480));
	EXPECT_EQ(SWIDTH, 640);
	EXPECT_EQ(SHEIGHT, 480);
	EXPECT_EQ(SDL_GetVideoSurface()->w, 640);
	EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
	int level = 0;
	EXPECT_EQ(ogl_test::logged("Cannot set 2560x1600. Fallback to 640x480", &level), 1);
	EXPECT_EQ(level, CON_URGENT);
}

struct dot_case {
	int w, h, linedotscale;
};

class LineDotScale : public Video, public ::testing::WithParamInterface<dot_case> {};

// The scale is the smaller of width / 640 and height / 480 in whole numbers, and at least 1. 1920
// x 1080 gives 3 and 2, hence 2; 1279 x 960 gives 1 and 2, hence 1; 2000 x 479 gives 3 and 0,
// which is raised to 1.
TEST_P(LineDotScale, FollowsTheSmallerOfTheTwoRatios)
{
	const dot_case &c = GetParam();
	gr_set_mode(SM(c.w, c.h));
	EXPECT_EQ(linedotscale, c.linedotscale);
	// A point and a horizontal line are that many pixels wide and high.
	gr_setcolor(60);
	gr_upixel(10, 10);
	// Starts at column 20, outside the square searched next, so the line is not counted with the
	// point.
	gr_uline(i2f(20), i2f(10), i2f(25), i2f(10));
	const int n = c.linedotscale;
	EXPECT_EQ(lit_pixels(5, 5, 15, 15).size(), static_cast<std::size_t>(n * n));
	EXPECT_EQ(pixel(10 + n - 1, 10 + n - 1), screen_color(60));
	// Counts the lit rows in column 22, which the line crosses and the point does not reach, to
	// get the line's thickness.
	int line_rows = 0;
	for (int y = 5; y < 15; ++y)
		line_rows += pixel(22, y) != rgb{0, 0, 0};
	EXPECT_EQ(line_rows, n);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineDotScale,
                         ::testing::Values(dot_case{800, 600, 1}, dot_case{1920, 1080, 2}, dot_case{1279, 960, 1},
                                           dot_case{1280, 960, 2}, dot_case{2000, 479, 1}),
                         [](const auto &info) {
	                         return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(Video, FullScreenToggleGoesThereAndBackDroppingTexturesEachTime)
{
	std::vector<uint8_t> pixels(4, 9);
	grs_bitmap pic;
	gr_init_bitmap(&pic, BM_LINEAR, 0, 0, 2, 2, 2, pixels.data());
	ogl_loadbmtexture(&pic);
	// The texture must exist before the toggle, or the zero handle checked afterwards would prove
	// nothing.
	ASSERT_NE(pic.gltexture->handle, 0u);

	EXPECT_EQ(gr_check_fullscreen(), 0);
	// The toggle returns the new state: 1 for full screen, 0 for a window.
	EXPECT_EQ(gr_toggle_fullscreen(), 1);
	EXPECT_EQ(gr_check_fullscreen(), 1);
	EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
	// The choice is written to the configuration too, where 0 means full screen, the opposite
	// sense of the return value.
	EXPECT_EQ(GameCfg.WindowMode, 0);
	EXPECT_EQ(pic.gltexture->handle, 0u);
	// Drawing is enough to bring the texture back, as the bitmap still has its record and its
	// pixels.
	ogl_ubitmapm_cs(3, 3, 0, 0, &pic, -1, F1_0);
	EXPECT_EQ(pixel(4, 4), texel_color(9));
	EXPECT_NE(pic.gltexture->handle, 0u);

	EXPECT_EQ(gr_toggle_fullscreen(), 0);
	EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
	EXPECT_EQ(GameCfg.WindowMode, 1);
	EXPECT_EQ(pic.gltexture->handle, 0u);
	EXPECT_EQ(SWIDTH, 640);
	gr_setcolor(12);
	gr_rect(0, 0, 0, 0);
	EXPECT_EQ(pixel(0, 0), screen_color(12));
	// Gives the record back while the bitmap that refers to it still exists.
	ogl_freebmtexture(&pic);
}

// What the screen was when the box showed.
struct shown_box {
	std::string caption, text;
	// -1 is neither of the real states, so it would show that the box was not reached.
	int fullscreen_flag = -1, sdl_fullscreen = -1;
};
// Global because the dialog callback is a lambda without captures.
shown_box box_seen;

TEST_F(Video, FatalErrorInFullScreenLeavesItBeforeTheBox)
{
	ASSERT_EQ(gr_toggle_fullscreen(), 1);
	ASSERT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
	box_seen = {};
	// Takes the place of the real dialog and notes the screen's state at the moment of the call.
	// Checking after the error alone could not tell whether full screen was left before or after
	// the box.
	msgbox_set_dialog([](const char *caption, const char *text, int) {
		box_seen = {caption, text, gr_check_fullscreen(), (SDL_GetVideoSurface()->flags & SDL_FULLSCREEN) ? 1 : 0};
	});
	error_init(msgbox_error);
	// The error text also goes to stderr, and is caught there to keep it out of the test's own
	// output.
	testing::internal::CaptureStderr();
	const std::string message = fatal_message_of([] { Error("no more %s", "room"); });
	testing::internal::GetCapturedStderr();
	// The error handler and the dialog are global, so both are taken out before the checks.
	error_init(nullptr);
	msgbox_set_dialog(nullptr);
	EXPECT_EQ(message, "Error: no more room");
	EXPECT_EQ(box_seen.caption, "Sorry, a critical error has occurred.");
	EXPECT_EQ(box_seen.text, "Error: no more room");
	EXPECT_EQ(box_seen.fullscreen_flag, 0);
	EXPECT_EQ(box_seen.sdl_fullscreen, 0) << "the window is a window again when the box shows";
	EXPECT_EQ(gr_check_fullscreen(), 0) << "and stays one";
}

TEST_F(Video, ToggleToARefusedFullScreenSizeRebuildsTheScreenAt640By480)
{
	// This size works as a window but is refused in full screen, so the toggle itself has to fall
	// back, not the mode set before it.
	Game_screen_mode = SM(2560, 1200);
	gr_set_mode(Game_screen_mode);
	ASSERT_EQ(SWIDTH, 2560) << "a window may be larger than the screen";
	EXPECT_EQ(gr_toggle_fullscreen(), 1);
	EXPECT_EQ(Game_screen_mode, SM(640, 480));
	EXPECT_EQ(SWIDTH, 640);
	EXPECT_EQ(SHEIGHT, 480);
	EXPECT_EQ(SDL_GetVideoSurface()->w, 640);
	gr_setcolor(12);
	gr_rect(639, 479, 639, 479);
	// Drawing in the last corner shows that the canvas was rebuilt for 640 x 480 along with the
	// SDL surface.
	EXPECT_EQ(pixel(639, 479), screen_color(12));
}

TEST_F(Video, ModeListHoldsTheFullScreenModesInBounds)
{
	uint32_t modes[GR_MAX_MODES] = {};
	const int n = gr_list_modes(modes);
	ASSERT_GE(n, 1);
	// The server's own size has to be among the modes. std::find returns modes + n when it is
	// missing.
	EXPECT_NE(std::find(modes, modes + n, SM(ogl_test::SERVER_W, ogl_test::SERVER_H)), modes + n);
	for (int i = 0; i < n; ++i) {
		EXPECT_GE(SM_W(modes[i]), 320u);
		EXPECT_GE(SM_H(modes[i]), 200u);
		EXPECT_TRUE(gr_check_mode(modes[i]) || !gr_check_fullscreen());
	}
}

TEST_F(Video, AttributesTakeEffectAtTheNextModeSetAndDropTextures)
{
	std::vector<uint8_t> pixels(4, 9);
	grs_bitmap pic;
	gr_init_bitmap(&pic, BM_LINEAR, 0, 0, 2, 2, 2, pixels.data());
	ogl_loadbmtexture(&pic);
	gr_set_attributes();
	// The handle is already 0 when the call returns, so textures made before new attributes must
	// be uploaded again.
	EXPECT_EQ(pic.gltexture->handle, 0u);
	int depth = 0, doublebuffer = 0;
	// SDL reports what the current GL context really has, which may be more than was asked for,
	// hence the lower bound on the depth.
	SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
	SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doublebuffer);
	EXPECT_GE(depth, 16);
	EXPECT_EQ(doublebuffer, 1);
	ogl_freebmtexture(&pic);
}

TEST_F(Video, CloseUnloadsTheLibraryAndForgetsTheScreen)
{
	// Sets a tint first, so that the zeros checked after closing show a reset.
	gr_palette_step_up(5, 0, 0);
	gr_close();
	EXPECT_EQ(grd_curscreen, nullptr);
	EXPECT_EQ(grd_curcanv, nullptr);
	EXPECT_EQ(gl_initialized, 0);
	EXPECT_EQ(gr_installed, 0);
	EXPECT_EQ(ogl_rt_loaded, 0);
	EXPECT_EQ(dglEnd, nullptr);
	EXPECT_EQ(do_pal_step, 0);
	EXPECT_EQ(ogl_brightness_r, 0);
	// Drawing and flipping without a window do nothing.
	gr_flip();
	// After a proper close the start is accepted again, unlike a second gr_init on graphics that
	// are still running.
	ASSERT_EQ(gr_init(0), 0) << "graphics start again";
}

} // namespace
