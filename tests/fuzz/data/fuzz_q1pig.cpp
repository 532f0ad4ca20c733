// The first game's bitmap archive from outside. The first byte chooses the archive's length (one
// of the nine it is told by, or mostly the input's own) and whether a data start and texture table come
// before the input; the rest is the archive. Importing its textures and taking one bitmap by name
// ends with every replaced bitmap inside the replacement block and every extra one whole.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_vfs.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/q1_bitmaps.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "palette_file.h"
#include "pig_writer.h"
#include "q1_texture_list.h"
#include "q1pig_writer.h"

namespace {

constexpr int SECOND_GAME_BITMAPS = 6;
constexpr int Q1_TEXTURES[] = {0, 9, 12, 370, 6, 7};

int32_t s32(const uint8_t *p)
{
	return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A second-game archive, textures that lead to its bitmaps, the first game's palette and a
// texture list naming "rock", "grate" and "door".
bool setup()
{
	fuzz_fatal_init();
	const qtools::palette_colors cube = qtools::cube_palette();
	std::memcpy(gr_palette, cube.data(), cube.size());
	std::vector<qtools::pig_bitmap> second;
	for (int i = 0; i < SECOND_GAME_BITMAPS; ++i)
		second.push_back({.name = i < 3 ? "door" : "t" + std::to_string(i), .frame = i < 3 ? i : -1, .width = 4, .height = 4,
		                  .pixels = qtools::pattern_pixels(4, 4, i)});
	const std::string pig = qtools::write_pig(second).bytes;
	fuzz_vfs_put("groupa.pig", reinterpret_cast<const uint8_t *>(pig.data()), pig.size());
	piggy_init_tables();
	piggy_init_pigfile("groupa.pig");
	q1_pig_present = 1;
	for (int k = 0; k < SECOND_GAME_BITMAPS; ++k)
		Textures[convert_q1_tmap_num(Q1_TEXTURES[k])] = {static_cast<uint16_t>(k + 1)};
	const std::string pal = qtools::write_palette_file(cube, qtools::build_fade_table(cube));
	fuzz_vfs_put("palette.256", reinterpret_cast<const uint8_t *>(pal.data()), pal.size());
	qtools::q1_texture_list list;
	list.textures({"rock", "skip", "grate", "x", "door"});
	const std::string tbl = list.text();
	fuzz_vfs_put("bitmaps.tbl", reinterpret_cast<const uint8_t *>(tbl.data()), tbl.size());
	return true;
}

long stated_size(const grs_bitmap &bm)
{
	return bm.bm_flags & BM_FLAG_RLE ? s32(bm.bm_data) : static_cast<long>(bm.bm_w) * bm.bm_h;
}

void check_replaced()
{
	const uint8_t *begin = Bitmap_replacement_data;
	const uint8_t *end = begin ? begin + Q1_REPLACEMENT_BLOCK_SIZE : nullptr;
	for (int i = 1; i < Num_bitmap_files; ++i) {
		const grs_bitmap &bm = GameBitmaps[i];
		if (GameBitmapOffset[i] != 0 || !bm.bm_data)
			continue;
		if (!begin || bm.bm_data < begin || bm.bm_data >= end || bm.bm_data + stated_size(bm) > end)
			std::abort();
		uint8_t row[256];
		if (bm.bm_flags & BM_FLAG_RLE) {
			std::vector<uint8_t> pixels(static_cast<std::size_t>(bm.bm_w) * bm.bm_h + 1);
			gr_rle_expand(&bm, pixels.data(), bm.bm_w);
		} else if (bm.bm_w > 0 && bm.bm_h > 0) {
			std::memcpy(row, bm.bm_data + (bm.bm_h - 1) * bm.bm_rowsize, static_cast<std::size_t>(bm.bm_w));
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = setup();
	(void)ready;
	if (size == 0)
		return 0;
	const uint8_t mode = data[0];
	std::string file;
	if (mode & 0x40) {
		// Data start 1608, and the texture table naming bitmaps 1 to 6.
		qtools::q1_pig_options o;
		o.textures.assign(371, 0);
		for (int k = 0; k < SECOND_GAME_BITMAPS; ++k)
			o.textures[static_cast<std::size_t>(Q1_TEXTURES[k])] = static_cast<int16_t>(k + 1);
		file = qtools::write_q1_pig({}, o).bytes.substr(0, 1608);
	}
	file.append(reinterpret_cast<const char *>(data + 1), size - 1);
	// The listed lengths are large: most inputs keep their own.
	const std::size_t choice = mode & 0x3f;
	if (choice < 5)
		file.resize(qtools::q1_lengths_at_zero[choice], '\0');
	else if (choice < 9)
		file.resize(qtools::q1_lengths_with_start[choice - 5], '\0');
	PHYSFS_delete("quelvor.pig");
	fuzz_vfs_put("quelvor.pig", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	try {
		load_q1_bitmap_replacements();
		check_replaced();
		const bitmap_index extra = read_extra_bitmap_q1_pig(mode & 0x80 ? "grate" : "rock");
		if (extra.index) {
			const grs_bitmap &bm = GameBitmaps[extra.index];
			if (bm.bm_flags & BM_FLAG_RLE) {
				std::vector<uint8_t> pixels(static_cast<std::size_t>(bm.bm_w) * bm.bm_h + 1);
				gr_rle_expand(&bm, pixels.data(), bm.bm_w);
			}
			gr_free_bitmap_data(&GameBitmaps[extra.index]);
		}
		extra_bitmap_num = 0;
	} catch (const fuzz_fatal &) {
		std::abort();
	}
	return 0;
}
