// Subtitle files from outside: the first byte chooses the plain file or its scrambled ".txb"
// form, the rest is the file. Loading keeps at most 500 entries, each pointing into the loaded
// text; drawing them over 300 frames on a memory canvas with a font of ours ends normally or in
// the fatal message of a fourth subtitle at once.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/gamefont.h"
#include "font_file.h"
#include "fuzz_vfs.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "movie/subtitles.h"
#include "util/config.h"

namespace {

grs_canvas *canvas;

bool set_up()
{
	fuzz_fatal_init();
	for (const auto &[name, bytes] : qtools::game_font_files())
		if (name == "font3-1.fnt")
			fuzz_vfs_put(name.c_str(), reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
	canvas = gr_create_canvas(320, 200);
	gr_set_current_canvas(canvas);
	Gamefonts[GFONT_SMALL] = gr_init_font("font3-1.fnt");
	if (!Gamefonts[GFONT_SMALL])
		std::abort();
	GameCfg.MovieSubtitles = 1;
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = set_up();
	(void)ready;
	if (size == 0)
		return 0;
	const bool plain = data[0] == 'p';
	PHYSFS_delete("movie.tex");
	PHYSFS_delete("movie.txb");
	fuzz_vfs_put(plain ? "movie.tex" : "movie.txb", data + 1, size - 1);
	if (init_subtitles("movie.tex")) {
		if (Num_subtitles < 1 || Num_subtitles > MAX_SUBTITLES)
			std::abort();
		for (int i = 0; i < Num_subtitles; ++i)
			if (std::strlen(Subtitles[i].text) > size)
				std::abort();
		gr_set_current_canvas(canvas);
		try {
			for (int frame = 0; frame < 300; ++frame)
				draw_subtitles(frame);
		} catch (const fuzz_fatal &) {
		}
	}
	close_subtitles();
	return 0;
}
