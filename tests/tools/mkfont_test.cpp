// The font tool: its files are the writer's, its manifest describes them, and the game set
// loads in the engine.
#include <gtest/gtest.h>

#include <string>

#include "font_file.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "harness.h"
#include "util/vfs_fixture.h"

namespace {

using MkFont = vfs_test::vfs;

TEST_F(MkFont, WritesTheDesignAndPrintsItsManifest)
{
	std::string out;
	// The same design is built in-process below, so kind, scale and symbol set must match these
	// arguments for the bytes and manifest to agree.
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/mkfont", "kerned", "-scale", "2", "-small", root + "k.fnt"}, &out), 0);
	qtools::font_design design = qtools::design_font(qtools::font_kind::kerned, 2, qtools::font_symbols::small);
	EXPECT_EQ(out, qtools::font_manifest(design));
	EXPECT_EQ(get("k.fnt"), qtools::write_font_file(design));
	// An unknown font kind must give a failing exit status.
	EXPECT_NE(harness::run_command({harness::build_dir() + "/tools/mkfont", "bold", root + "x.fnt"}), 0);
}

TEST_F(MkFont, GameFontsLoadAndTheHighResolutionOnesAreTwiceAsTall)
{
	// With "game" the last argument is a directory, and the tool names the files in it itself.
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/mkfont", "game", root}), 0);
	grs_canvas *cv = gr_create_canvas(4, 4);
	gr_set_current_canvas(cv);
	for (const char *base : {"font1-1", "font2-1", "font2-2", "font2-3", "font3-1"}) {
		// Fonts are opened by bare name, so the engine finds them through the fixture's file
		// system and not by a path.
		grs_font *low = gr_init_font((std::string(base) + ".fnt").c_str());
		grs_font *high = gr_init_font((std::string(base) + "h.fnt").c_str());
		ASSERT_NE(low, nullptr) << base;
		ASSERT_NE(high, nullptr) << base;
		EXPECT_EQ(high->ft_h, 2 * low->ft_h) << base;
		EXPECT_EQ(low->ft_maxchar, 136) << base;
	}
	// The current canvas is a global pointer; clearing it first keeps it from pointing at freed
	// memory.
	grd_curcanv = nullptr;
	gr_free_canvas(cv);
}

} // namespace
