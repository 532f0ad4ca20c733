#pragma once
// The first game's textures. Levels made for the first game use its texture numbers; when one
// is loaded, each first-game bitmap standing for a texture that exists only in the first game
// is read from that game's bitmap archive ("quelvor.pig"), converted from its palette to the
// current one, and put in place of the second-game bitmap of the converted texture number, in
// the replacement block. The replacement lasts until the bitmap archive is switched again.
// The same archive gives single bitmaps by name for the exit models.
// The archive is told by its length: some start with the bitmap and sound counts, the others
// with the place of the counts and a table of each texture number's bitmap; two lengths store
// colours 0 and 255 exchanged. Without a table, the texture numbers come from the first game's
// texture list, "bitmaps.tbl" or its scrambled "bitmaps.bin".
#include <physfs.h>

#include <cstdint>
#include <vector>

#include "data/piggy.h"
#include "util/physfsx.h"

constexpr int MAX_Q1_BITMAPS = 1630;
constexpr int Q1_REPLACEMENT_BLOCK_SIZE = 300000;
// "palette.256": the palette and its fade table; only its palette is used.
constexpr int Q1_PALETTE_FILE_SIZE = 9472;
constexpr int Q1_TEXTURE_TABLE_ENTRIES = 800;
// Texture-list lines this long or longer are taken to be cut off.
constexpr int Q1_TBL_LINE_MAX = 600;

// Whether the first game's bitmap archive is there (first-game textures map onto it).
extern int q1_pig_present;
// 0 while reading a mine of the old form (levels named ".skl"), else 1.
extern int New_file_format_load;

// The second game's texture number for a first-game one, by the two above.
int convert_q1_tmap_num(int q1_tmap_num);
// 1 when the first-game texture exists only in the first game's data.
int q1_tmap_num_unique(int q1_tmap_num);

// For each bitmap of the first game's archive (1 for the first), its first-game texture
// number, -1 none.
extern int16_t q1_tmap_nums[MAX_Q1_BITMAPS];

struct q1_bitmap_header {
	char name[9];
	uint8_t frame;  // 0x40: a frame of an animation
	uint8_t width, height;
	uint8_t flags;
	uint8_t avg_color;
	int32_t offset;  // from the data base
};

// An open first-game archive whose headers were found within the file.
struct q1_archive {
	PHYSFSX_file file;
	long long length = 0;
	int32_t data_start = 0;
	bool texture_table = false;  // starts with the data start, the texture table at offset 8
	bool swapped = false;        // colours 0 and 255 stored exchanged
	long long data_base = 0;     // where data offsets count from
	std::vector<q1_bitmap_header> headers;
};

// Opens "quelvor.pig" and reads its layout and bitmap headers. Warns and returns false when it
// is missing ("Failed loading quelvor.pig") or its counts do not fit the file; warns "Unknown
// size for quelvor.pig" for a length not in the lists and reads it as one with a data start.
bool open_q1_archive(q1_archive &a);

// Results of bitmap_read_q1 besides the bytes used.
constexpr int Q1_BITMAP_BAD = -1;      // its data lies outside the file, or is not a valid block
constexpr int Q1_BITMAP_NO_ROOM = -2;  // it does not fit the room given

// Reads header h's bitmap into bm, converting its colours through the colour map (0 and 255
// exchanged back first in the archives that store them so). With a place, its pixels go there
// (room bytes at most) and the bytes used are returned; without one bm gets its own buffer
// (malloc) and 0 is returned. bm becomes a plain or run-length bitmap of the header's size,
// average colour and flags (masked with 0x2f); on failure it is left as it was.
int bitmap_read_q1(grs_bitmap *bm, const q1_archive &a, const q1_bitmap_header &h, uint8_t *place, long room,
                   const uint8_t *colormap);

// Fills q1_tmap_nums from the texture list; without one, warns "Could not find bitmaps.* for
// reading q1 textures" and leaves the map as it is.
void read_q1_tmap_nums_from_hog(const q1_archive &a);

// Reads the first game's palette from "palette.256" (exactly 9472 bytes) and maps each colour
// to the nearest of the current palette, 254 and 255 to themselves. 0, or -1 without a usable
// file.
int get_q1_colormap(uint8_t *q1_palette, uint8_t *colormap);

// Imports the first game's textures into the replacement block. A bitmap that does not fit the
// block ends the import with a warning; those before it stay.
void load_q1_bitmap_replacements();

// Copies the bitmap of that name (its first 8 characters, any case) from the first game's
// archive into the next extra bitmap slot, with its own pixels and average colour 0. Returns
// its index, or 0.
bitmap_index read_extra_bitmap_q1_pig(const char *name);
