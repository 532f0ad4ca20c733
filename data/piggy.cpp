#include "data/piggy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/sound_archive.h"
#include "data/texmerge.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "util/strutil.h"

grs_bitmap GameBitmaps[MAX_BITMAP_FILES];
int32_t GameBitmapOffset[MAX_BITMAP_FILES];
uint8_t GameBitmapFlags[MAX_BITMAP_FILES];
uint16_t GameBitmapXlat[MAX_BITMAP_FILES];
char AllBitmaps[MAX_BITMAP_FILES][BITMAP_NAME_LENGTH + 1];
hashtable AllBitmapsNames;
int Num_bitmap_files = 0;
char Current_pigfile[PIGFILE_NAME_LENGTH] = "";
PHYSFS_File *Piggy_fp = nullptr;
int Pigfile_initialized = 0;
uint8_t *Piggy_bitmap_cache_data = nullptr;
int Piggy_bitmap_cache_size = 0;
int Piggy_bitmap_cache_next = 0;
int piggy_page_flushed = 0;
uint8_t bogus_data[BOGUS_BITMAP_SIZE * BOGUS_BITMAP_SIZE];
uint8_t *Bitmap_replacement_data = nullptr;
int extra_bitmap_num = 0;

static constexpr char PIG_SIGNATURE[4] = {'T', 'P', 'I', 'G'};
static constexpr int32_t PIG_VERSION = 2;
static constexpr const char *DEFAULT_PIGFILE = "q2demo.pig";
static constexpr int PIG_HEADER_BYTES = 18;
static constexpr uint8_t DBM_FLAG_ABM = 0x40;
static constexpr uint8_t DBM_NUM_FRAMES = 0x3f;
static constexpr uint8_t PIG_FLAG_MASK = 0x2f;

// Archives of exactly these lengths were shipped with colours 0 and 255 exchanged.
static constexpr long long SWAPPED_ARCHIVE_LENGTHS[] = {4832403, 4909916, 4923425, 4929684, 4969035, 5013035};

static std::unique_ptr<uint8_t[]> cache_block;
static int requested_cache_size = 0;
static bool archive_swaps_0_255 = false;
// The first archive's bitmaps end before this index; a later archive fills only those slots.
static int archive_bitmaps_end = 1;

namespace {

struct pig_header {
	char name[BITMAP_NAME_LENGTH + 1];  // with "#" and the frame number for animation frames
	int width, height;
	uint8_t flags;
	uint8_t avg_color;
	int32_t offset;
};

} // namespace

bitmap_index bitmap_index_read(PHYSFS_File *fp)
{
	return {static_cast<uint16_t>(PHYSFSX_readShort(fp))};
}

void bitmap_index_read_n(bitmap_index *bi, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i)
		bi[i] = bitmap_index_read(fp);
}

static void put_s32(uint8_t *p, int32_t v)
{
	const auto u = static_cast<uint32_t>(v);
	for (int k = 0; k < 4; ++k)
		p[k] = static_cast<uint8_t>(u >> (8 * k));
}

static int32_t get_s32(const uint8_t *p)
{
	return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

static void parse_header(const uint8_t *raw, pig_header &h)
{
	char name[9] = {};
	std::memcpy(name, raw, 8);
	const uint8_t frame = raw[8], ext = raw[11];
	h.width = raw[9] | (ext & 0x0f) << 8;
	h.height = raw[10] | (ext & 0xf0) << 4;
	h.flags = raw[12];
	h.avg_color = raw[13];
	h.offset = get_s32(raw + 14);
	if (frame & DBM_FLAG_ABM)
		std::snprintf(h.name, sizeof h.name, "%s#%d", name, frame & DBM_NUM_FRAMES);
	else
		std::snprintf(h.name, sizeof h.name, "%s", name);
}

// Every header, before any is used. They are read in one block; when the file ends inside
// them, field by field again, so that the cut stops at that field's reader message.
static std::vector<pig_header> read_headers(PHYSFS_File *fp, int n)
{
	std::vector<pig_header> headers(static_cast<std::size_t>(n));
	std::vector<uint8_t> raw(static_cast<std::size_t>(PIG_HEADER_BYTES) * headers.size());
	const PHYSFS_sint64 start = PHYSFS_tell(fp);
	if (PHYSFS_readBytes(fp, raw.data(), raw.size()) != static_cast<PHYSFS_sint64>(raw.size())) {
		PHYSFS_seek(fp, static_cast<PHYSFS_uint64>(start));
		for (std::size_t i = 0; i < headers.size(); ++i) {
			uint8_t *field = raw.data() + i * PIG_HEADER_BYTES;
			for (int k = 0; k < 14; ++k)
				field[k] = static_cast<uint8_t>(PHYSFSX_readByte(fp));
			put_s32(field + 14, PHYSFSX_readInt(fp));
		}
	}
	for (std::size_t i = 0; i < headers.size(); ++i)
		parse_header(raw.data() + i * PIG_HEADER_BYTES, headers[i]);
	return headers;
}

// Opens the archive or, failing that, the demo archive; null when neither is a bitmap archive.
static PHYSFSX_file open_archive(const char *filename)
{
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	if (!f)
		f.reset(PHYSFSX_openReadBuffered(DEFAULT_PIGFILE));
	if (!f)
		return f;
	char signature[4];
	int32_t version;
	if (PHYSFS_readBytes(f.get(), signature, 4) != 4 || std::memcmp(signature, PIG_SIGNATURE, 4) ||
	    !PHYSFS_readSLE32(f.get(), &version) || version != PIG_VERSION)
		f.reset();
	return f;
}

static int read_bitmap_count(PHYSFS_File *fp, const char *filename)
{
	const int n = PHYSFSX_readInt(fp);
	if (n < 0 || n > MAX_BITMAP_FILES - 1)
		Error("Bad bitmap count (%d) in <%s>.  Max is %d.", n, filename, MAX_BITMAP_FILES - 1);
	return n;
}

// Where the header's data lies in the file; it must start inside the file.
static int32_t data_position(const pig_header &h, long long data_base, long long file_length, const char *filename)
{
	const long long pos = data_base + h.offset;
	if (h.offset < 0 || pos > file_length || pos > INT32_MAX)
		Error("Bad data offset (%d) of bitmap <%s> in <%s>", h.offset, h.name, filename);
	return static_cast<int32_t>(pos);
}

static bool is_swapped_length(long long length)
{
	for (long long l : SWAPPED_ARCHIVE_LENGTHS)
		if (l == length)
			return true;
	return false;
}

// Bitmap i becomes a paged-out bitmap of the header's size and flags, read from `pos`.
static void set_archive_bitmap(int i, const pig_header &h, int32_t pos)
{
	grs_bitmap &bm = GameBitmaps[i];
	ogl_freebmtexture(&bm);
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, h.width, h.height, h.width, nullptr);
	bm.bm_flags = BM_FLAG_PAGED_OUT;
	bm.avg_color = h.avg_color;
	GameBitmapFlags[i] = h.flags & PIG_FLAG_MASK;
	GameBitmapOffset[i] = pos;
}

// Bitmap i shows the placeholder and is never paged: its archive has no bitmap for it.
static void set_placeholder_bitmap(int i)
{
	grs_bitmap &bm = GameBitmaps[i];
	ogl_freebmtexture(&bm);
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, BOGUS_BITMAP_SIZE, BOGUS_BITMAP_SIZE, BOGUS_BITMAP_SIZE, bogus_data);
	GameBitmapFlags[i] = 0;
	GameBitmapOffset[i] = 0;
}

// The archive's name as the switch compares it: at most 12 characters.
static void remember_pigfile(const char *name)
{
	const std::size_t len = std::min(std::strlen(name), sizeof Current_pigfile - 1);
	std::memcpy(Current_pigfile, name, len);
	Current_pigfile[len] = 0;
}

static void close_archive_file()
{
	if (Piggy_fp)
		PHYSFS_close(Piggy_fp);
	Piggy_fp = nullptr;
}

// Every archive bitmap loses its pixels (and so its texture); the cache is empty.
static void drop_archive_pixels()
{
	Piggy_bitmap_cache_next = 0;
	for (int i = 0; i < Num_bitmap_files; ++i)
		if (GameBitmapOffset[i] > 0) {
			gr_set_bitmap_flags(&GameBitmaps[i], BM_FLAG_PAGED_OUT);
			gr_set_bitmap_data(&GameBitmaps[i], nullptr);
		}
}

static void rebuild_name_table()
{
	hashtable_free(&AllBitmapsNames);
	hashtable_init(&AllBitmapsNames, MAX_BITMAP_FILES);
	for (int i = 0; i < Num_bitmap_files; ++i)
		hashtable_insert(&AllBitmapsNames, AllBitmaps[i], i);
}

void piggy_set_cache_size(int bytes)
{
	requested_cache_size = bytes > 0 ? bytes : 0;
}

void piggy_init_tables()
{
	hashtable_free(&AllBitmapsNames);
	hashtable_init(&AllBitmapsNames, MAX_BITMAP_FILES);
	for (int i = 0; i < MAX_BITMAP_FILES; ++i) {
		GameBitmapXlat[i] = static_cast<uint16_t>(i);
		GameBitmapOffset[i] = 0;
		GameBitmapFlags[i] = 0;
		AllBitmaps[i][0] = 0;
	}
	Num_bitmap_files = 0;
	// An empty table holds no extra bitmaps either.
	extra_bitmap_num = 0;

	// Made once per run, in the palette of the first call.
	static bool bogus_made = false;
	if (!bogus_made) {
		bogus_made = true;
		const auto blue = static_cast<uint8_t>(gr_find_closest_color(0, 0, 63));
		const auto red = static_cast<uint8_t>(gr_find_closest_color(63, 0, 0));
		for (int y = 0; y < BOGUS_BITMAP_SIZE; ++y)
			for (int x = 0; x < BOGUS_BITMAP_SIZE; ++x)
				bogus_data[y * BOGUS_BITMAP_SIZE + x] = x == y || x == BOGUS_BITMAP_SIZE - 1 - y ? red : blue;
	}
	grs_bitmap bogus{};
	gr_init_bitmap(&bogus, BM_LINEAR, 0, 0, BOGUS_BITMAP_SIZE, BOGUS_BITMAP_SIZE, BOGUS_BITMAP_SIZE, bogus_data);
	piggy_register_bitmap(bogus, "bogus");
	GameBitmapOffset[0] = 0;
}

bitmap_index piggy_register_bitmap(const grs_bitmap &bmp, const char *name)
{
	if (Num_bitmap_files >= MAX_BITMAP_FILES)
		Error("Too many bitmaps: at most %d fit", MAX_BITMAP_FILES);
	const int i = Num_bitmap_files;
	GameBitmaps[i] = bmp;
	std::snprintf(AllBitmaps[i], sizeof AllBitmaps[i], "%s", name);
	hashtable_insert(&AllBitmapsNames, AllBitmaps[i], i);
	++Num_bitmap_files;
	return {static_cast<uint16_t>(i)};
}

bitmap_index piggy_find_bitmap(const char *name)
{
	// Registered names are at most 12 characters: a longer one must not match its own prefix.
	if (!name || std::strlen(name) > BITMAP_NAME_LENGTH)
		return {0};
	char key[BITMAP_NAME_LENGTH + 1];
	std::snprintf(key, sizeof key, "%s", name);
	const int i = hashtable_search(&AllBitmapsNames, key);
	return {static_cast<uint16_t>(i < 0 ? 0 : i)};
}

void piggy_init_pigfile(const char *filename)
{
	close_archive_file();
	PHYSFSX_file f = open_archive(filename);
	if (!f)
		Error("Cannot load required file <%s>", filename);
	remember_pigfile(filename);

	const int n = read_bitmap_count(f.get(), filename);
	const long long data_base = PHYSFS_tell(f.get()) + static_cast<long long>(PIG_HEADER_BYTES) * n;
	const long long file_length = PHYSFS_fileLength(f.get());

	// The old block's pixels are about to go: nothing may keep pointing at them.
	if (cache_block)
		piggy_bitmap_page_out_all();

	const std::vector<pig_header> headers = read_headers(f.get(), n);
	Num_bitmap_files = 1;
	for (int i = 0; i < n; ++i) {
		const pig_header &h = headers[static_cast<std::size_t>(i)];
		set_archive_bitmap(i + 1, h, data_position(h, data_base, file_length, filename));
		piggy_register_bitmap(GameBitmaps[i + 1], h.name);
	}
	archive_bitmaps_end = Num_bitmap_files;
	archive_swaps_0_255 = is_swapped_length(file_length);

	const int size = requested_cache_size ? requested_cache_size
	                 : GameArg.SysLowMemory ? PIGGY_BITMAP_CACHE_SIZE_LOWMEM
	                                        : PIGGY_BITMAP_CACHE_SIZE;
	cache_block.reset();
	Piggy_bitmap_cache_data = nullptr;
	try {
		cache_block = std::make_unique<uint8_t[]>(static_cast<std::size_t>(size));
	} catch (const std::bad_alloc &) {
		Error("Not enough memory to load bitmaps\n");
	}
	Piggy_bitmap_cache_data = cache_block.get();
	Piggy_bitmap_cache_size = size;
	Piggy_bitmap_cache_next = 0;
	Piggy_fp = f.release();
	Pigfile_initialized = 1;
}

void piggy_new_pigfile(const char *pigname)
{
	char name[PATH_MAX_Q];
	if (std::snprintf(name, sizeof name, "%s", pigname) >= static_cast<int>(sizeof name))
		Error("Cannot open correct version of <%s>", pigname);
	d_strlwr(name);
	if (!d_strnicmp(Current_pigfile, name, PIGFILE_NAME_LENGTH) && !Bitmap_replacement_data)
		return;
	if (!Pigfile_initialized) {
		piggy_init_pigfile(name);
		return;
	}

	close_archive_file();
	piggy_bitmap_page_out_all();
	remember_pigfile(name);
	PHYSFSX_file f = open_archive(name);
	if (!f)
		Error("Cannot open correct version of <%s>", name);

	const int n = read_bitmap_count(f.get(), name);
	const long long data_base = PHYSFS_tell(f.get()) + static_cast<long long>(PIG_HEADER_BYTES) * n;
	const long long file_length = PHYSFS_fileLength(f.get());
	std::vector<pig_header> headers = read_headers(f.get(), n);
	bool renamed = false;
	for (int i = 0; i < n; ++i) {
		pig_header &h = headers[static_cast<std::size_t>(i)];
		const int32_t pos = data_position(h, data_base, file_length, name);
		if (i + 1 >= archive_bitmaps_end)
			continue;
		d_strlwr(h.name);
		if (std::strcmp(AllBitmaps[i + 1], h.name)) {
			std::memcpy(AllBitmaps[i + 1], h.name, sizeof h.name);
			renamed = true;
		}
		set_archive_bitmap(i + 1, h, pos);
	}
	// The name table's keys are the names in AllBitmaps: a changed name must move to its own slot.
	if (renamed)
		rebuild_name_table();
	// A shorter archive: the slots past its end would page from positions in the old file.
	if (n + 1 < archive_bitmaps_end) {
		con_printf(CON_URGENT, "Bitmap archive <%s> has %d bitmaps, the first had %d: the rest show the placeholder\n",
		           name, n, archive_bitmaps_end - 1);
		for (int i = n + 1; i < archive_bitmaps_end; ++i)
			set_placeholder_bitmap(i);
	}
	archive_swaps_0_255 = is_swapped_length(file_length);
	Piggy_fp = f.release();
}

static void read_pixels(uint8_t *dst, long long n, int i)
{
	if (PHYSFS_readBytes(Piggy_fp, dst, static_cast<PHYSFS_uint64>(n)) != n)
		Error("Cannot read bitmap <%s> from <%s>", AllBitmaps[i], Current_pigfile);
}

// Reads bitmap i into the cache, emptying the cache first when it does not fit behind what is
// there. A bitmap that could not fit even an empty cache is fatal: emptying would never end.
static void load_bitmap(int i)
{
	grs_bitmap *bm = &GameBitmaps[i];
	const int cache_size = Piggy_bitmap_cache_size;
	for (;;) {
		if (PHYSFSX_fseek(Piggy_fp, GameBitmapOffset[i], 0))
			Error("Cannot read bitmap <%s> from <%s>", AllBitmaps[i], Current_pigfile);
		gr_set_bitmap_flags(bm, GameBitmapFlags[i]);
		const int start = Piggy_bitmap_cache_next;
		uint8_t *dst = Piggy_bitmap_cache_data + start;
		const bool rle = bm->bm_flags & BM_FLAG_RLE;
		long long size;
		if (rle) {
			size = PHYSFSX_readInt(Piggy_fp);
			if (size < 4)
				Error("Bad data size (%lld) of bitmap <%s> in <%s>", size, AllBitmaps[i], Current_pigfile);
		} else {
			size = static_cast<long long>(bm->bm_w) * bm->bm_h;
		}
		if (size >= cache_size)
			Error("Bitmap <%s> does not fit in the bitmap cache", AllBitmaps[i]);
		if (start + size >= cache_size) {
			piggy_bitmap_page_out_all();
			continue;
		}
		if (rle) {
			put_s32(dst, static_cast<int32_t>(size));
			read_pixels(dst + 4, size - 4, i);
		} else {
			read_pixels(dst, size, i);
		}
		gr_set_bitmap_data(bm, dst);

		if (archive_swaps_0_255) {
			if (rle) {
				rle_swap_0_255(bm, cache_size - start);
				size = get_s32(dst);
			} else {
				for (long long k = 0; k < size; ++k)
					if (dst[k] == 0 || dst[k] == 255)
						dst[k] = static_cast<uint8_t>(255 - dst[k]);
			}
		}
		Piggy_bitmap_cache_next = static_cast<int>(start + size);
		// A coded bitmap that leaves no room for another of its size goes to the front of an
		// emptied cache; one already at the front stays, or it would be loaded for ever.
		if (rle && start > 0 && Piggy_bitmap_cache_next + size >= cache_size) {
			piggy_bitmap_page_out_all();
			continue;
		}
		return;
	}
}

void piggy_bitmap_page_in(bitmap_index bmp)
{
	const int i = bmp.index;
	if (i == 0 || i >= MAX_BITMAP_FILES || i >= Num_bitmap_files || GameBitmapOffset[i] == 0)
		return;
	int j = i;
	// The substitute comes from the game data: one outside the table stands for nothing.
	if (GameArg.SysLowMemory && GameBitmapXlat[i] < Num_bitmap_files)
		j = GameBitmapXlat[i];
	grs_bitmap *bm = &GameBitmaps[j];
	if ((bm->bm_flags & BM_FLAG_PAGED_OUT) && GameBitmapOffset[j] > 0 && Piggy_fp && Piggy_bitmap_cache_data) {
		stop_time();
		load_bitmap(j);
		compute_average_rgb(bm, bm->avg_color_rgb);
		start_time();
	}
	if (j != i)
		GameBitmaps[i] = GameBitmaps[j];
}

void piggy_bitmap_page_out_all()
{
	++piggy_page_flushed;
	texmerge_flush();
	rle_cache_flush();
	drop_archive_pixels();
}

void (*piggy_touch_level_data)() = nullptr;

void piggy_load_level_data()
{
	piggy_bitmap_page_out_all();
	if (piggy_touch_level_data)
		piggy_touch_level_data();
}

void compute_average_rgb(const grs_bitmap *bm, int32_t *rgb)
{
	rgb[0] = rgb[1] = rgb[2] = 0;
	const int w = bm->bm_w, h = bm->bm_h;
	if (!bm->bm_data || w <= 0 || h <= 0)
		return;
	auto add = [rgb](uint8_t c, int n) {
		const uint8_t r = gr_palette[c * 3], g = gr_palette[c * 3 + 1], b = gr_palette[c * 3 + 2];
		if (c == 255 || (r == g && g == b))
			return;
		rgb[0] += n * r;
		rgb[1] += n * g;
		rgb[2] += n * b;
	};
	if (!(bm->bm_flags & BM_FLAG_RLE)) {
		for (int y = 0; y < h; ++y) {
			const uint8_t *row = bm->bm_data + static_cast<long>(y) * bm->bm_rowsize;
			for (int x = 0; x < w; ++x)
				add(row[x], 1);
		}
		return;
	}
	// From the runs themselves, row by row within the block's stated size, as far as each row
	// would expand; a corrupt row ends the sums after what it holds before the fault.
	const uint8_t *block = bm->bm_data;
	const bool big = bm->bm_flags & BM_FLAG_RLE_BIG;
	const long total = get_s32(block);
	long offset = 4 + (big ? 2L : 1L) * h;
	for (int y = 0; y < h && offset < total; ++y) {
		const uint8_t *entry = block + 4 + (big ? 2L * y : y);
		const long size = big ? entry[0] | entry[1] << 8 : entry[0];
		if (gr_rle_walk(block + offset, static_cast<int>(std::min(size, total - offset)), w, add) < 0)
			return;
		offset += size;
	}
}

void free_bitmap_replacements()
{
	std::free(Bitmap_replacement_data);
	Bitmap_replacement_data = nullptr;
}

void piggy_close()
{
	close_archive_file();
	drop_archive_pixels();
	cache_block.reset();
	Piggy_bitmap_cache_data = nullptr;
	Piggy_bitmap_cache_size = 0;
	piggy_close_sounds();
	hashtable_free(&AllBitmapsNames);
	free_bitmap_replacements();
	Current_pigfile[0] = 0;
	Pigfile_initialized = 0;
}
