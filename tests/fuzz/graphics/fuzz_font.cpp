// Font files from outside: loading ends in a font, a null with a log line, or a fatal message;
// a loaded font is measured and drawn (every byte value, control bytes included) on a memory
// canvas, reloaded from its file, and closed, all within its data and the canvas.
#include <physfs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_vfs.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"

namespace {

grs_canvas *canvas;

bool set_up()
{
	fuzz_fatal_init();
	for (int i = 0; i < 768; ++i)
		gr_palette[i] = static_cast<uint8_t>((i * 5) & 63);
	canvas = gr_create_canvas(40, 30);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = set_up();
	(void)ready;
	PHYSFS_delete("in.fnt");
	fuzz_vfs_put("in.fnt", data, size);
	gr_set_current_canvas(canvas);
	grs_font *font = nullptr;
	try {
		font = gr_init_font("in.fnt");
		if (font) {
			std::string text;
			for (int c = 1; c < 256; ++c)
				text += static_cast<char>(c);
			gr_set_fontcolor(3, 4);
			int w, h, aw;
			gr_get_string_size(text.c_str(), &w, &h, &aw);
			gr_string(2, 1, text.c_str());
			gr_string(0x8000, -3, text.c_str() + 100);
			gr_set_fontcolor(5, -1);
			gr_ustring(0, 0, "\x03" "A\n\x01");
			gr_remap_color_fonts();
		}
	} catch (const fuzz_fatal &) {
	}
	gr_close_font(font);
	return 0;
}
