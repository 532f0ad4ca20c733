/*
 * Brings textures of the first game into the second game's bitmap tables. open_q1_archive
 * recognises the archive's layout by its length and reads the bitmap headers, which the other
 * functions need. load_q1_bitmap_replacements then goes from archive bitmap to first-game texture
 * number through q1_tmap_nums, from there to the second game's texture, and overwrites that
 * texture's bitmap. read_extra_bitmap_q1_pig instead adds a single bitmap, found by name, in a
 * slot of its own. Both convert the colours to the current palette through bitmap_read_q1.
 */
#include "data/q1_bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/texmerge.h"
#include "data/text.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "util/console.h"
#include "util/error.h"
#include "util/strutil.h"

// Indexed by bitmap number in the archive, counted from 1, and holding the first-game texture that
// uses the bitmap, or -1 for none.
int16_t q1_tmap_nums[MAX_Q1_BITMAPS];
int q1_pig_present = 0;
// Nonzero makes convert_q1_tmap_num add a fixed 64 to textures 371 to 583; zero selects the shifts
// of the old form.
int New_file_format_load = 1;

namespace {

// First-game textures 0 to 370: the second game's number without and with the first game's
// bitmap archive. Numbers whose targets the two games' data files decide, and that are not
// listed here, map to themselves.
struct q1_target {
	int16_t without, with;
};

struct q1_table {
	q1_target t[371];
	constexpr q1_table() : t()
	{
		// Every number first maps to itself. The exceptions below overwrite that, so they have to
		// come after this loop.
		for (int i = 0; i <= 370; ++i)
			t[i] = {static_cast<int16_t>(i), static_cast<int16_t>(i)};
		for (int i : {0, 2, 4, 5})
			t[i] = {43, 137};
		t[1] = {0, 0};
		t[3] = {1, 1};
		t[6] = {270, 270};
		t[9] = {62, 138};
		t[12] = {12, 140};
		// A run that moves down by 16: 29 becomes 13 and 37 becomes 21.
		for (int i = 29; i <= 37; ++i)
			t[i] = {static_cast<int16_t>(i - 16), static_cast<int16_t>(i - 16)};
		t[370] = {392, 195};
	}
};
constexpr q1_table Q1_textures;

// The first-game textures that the second game's data does not hold.
constexpr int Q1_unique[] = {
	0,   2,   4,   5,   6,   7,   9,   10,  11,  12,  17,  18,  20,  21,  25,  28,  38,  39,  41,  44,
	49,  50,  55,  57,  88,  132, 141, 147, 154, 155, 158, 159, 160, 161, 167, 168, 169, 170, 171, 174,
	175, 185, 193, 194, 195, 198, 199, 200, 202, 210, 211, 220, 226, 227, 228, 229, 230, 240, 241, 242,
	243, 246, 250, 251, 252, 253, 257, 258, 259, 260, 263, 266, 283, 298, 315, 317, 319, 320, 321, 330,
	331, 332, 333, 349, 351, 352, 353, 354, 355, 357, 358, 359, 362, 370,
};

// The old form's shifts for 371 to 583: up to each bound, the amount added.
constexpr struct {
	int upto, shift;
} Old_form_shifts[] = {{409, 68}, {416, 73}, {445, 91}, {452, 104}, {461, 111}, {485, 117}, {493, 141}, {583, 147}};

} // namespace

int convert_q1_tmap_num(int q1_tmap_num)
{
	// The top two of the 16 bits hold the rotation. They are taken off, the plain number is
	// converted, and they are put back: 0x4005 converts 5 to 137 with the archive present and
	// returns 0x4089. The inner call has no rotation bits left, so the recursion goes one level
	// deep.
	const int rotation = q1_tmap_num & 0xc000;
	if (rotation)
		return convert_q1_tmap_num(q1_tmap_num & 0x3fff) | rotation;
	if (q1_tmap_num >= 0 && q1_tmap_num <= 370) {
		const q1_target &t = Q1_textures.t[q1_tmap_num];
		return q1_pig_present ? t.with : t.without;
	}
	if (q1_tmap_num >= 371 && q1_tmap_num <= 583) {
		if (New_file_format_load)
			return q1_tmap_num + 64;
		// The first bound that is not below the number decides, so the bounds must stay in rising
		// order. 420 is past 416 but within 445 and becomes 420 + 91 = 511. The last bound equals
		// the end of the range tested above, so a match is found.
		for (const auto &s : Old_form_shifts)
			if (q1_tmap_num <= s.upto)
				return q1_tmap_num + s.shift;
	}
	// An unknown number comes back unchanged, so callers that index with the result must check its
	// range themselves.
	Warning("can't convert unknown quelvor 1 texture #%d.\n", q1_tmap_num);
	return q1_tmap_num;
}

int q1_tmap_num_unique(int q1_tmap_num)
{
	for (int n : Q1_unique)
		if (n == q1_tmap_num)
			return 1;
	return 0;
}

static constexpr const char *Q1_PIGFILE = "quelvor.pig";
// The layout is told from the file length alone. Archives of these lengths have their counts at
// byte 0; any other length is taken to begin with the offset of the counts.
static constexpr long long LENGTHS_AT_ZERO[] = {2509799, 2529454, 4520145, 5092871, 7640220};
static constexpr long long LENGTHS_WITH_START[] = {2714487, 3975533, 4920305, 5039735};
static constexpr long long SWAPPED_LENGTHS[] = {2714487, 3975533};
static constexpr int HEADER_BYTES = 17;
static constexpr int SOUND_HEADER_BYTES = 20;
static constexpr int TEXTURE_TABLE_OFFSET = 8;
static constexpr uint8_t FRAME_FLAG = 0x40;
static constexpr uint8_t FLAG_MASK = 0x2f;
// A texture list is a text file; nothing real comes near this.
static constexpr std::size_t MAX_TBL_BYTES = 16u << 20;

template <std::size_t N> static bool listed(const long long (&lengths)[N], long long length)
{
	return std::find(std::begin(lengths), std::end(lengths), length) != std::end(lengths);
}

static int32_t get_s32(const uint8_t *p)
{
	return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A short read counts as failure too, so true means that all n bytes of dst are filled.
static bool read_at(PHYSFS_File *f, long long pos, void *dst, std::size_t n)
{
	return PHYSFS_seek(f, static_cast<PHYSFS_uint64>(pos)) &&
	       PHYSFS_readBytes(f, dst, n) == static_cast<PHYSFS_sint64>(n);
}

// On failure the archive may be partly filled in, so a caller must stop when this returns false.
bool open_q1_archive(q1_archive &a)
{
	a.file.reset(PHYSFSX_openReadBuffered(Q1_PIGFILE));
	if (!a.file) {
		Warning("Failed loading quelvor.pig");
		return false;
	}
	PHYSFS_File *f = a.file.get();
	a.length = PHYSFS_fileLength(f);
	a.swapped = listed(SWAPPED_LENGTHS, a.length);
	// An unknown length is treated as the form with a texture table; it gets a warning below but
	// is not refused.
	a.texture_table = !listed(LENGTHS_AT_ZERO, a.length);
	a.data_start = 0;
	if (a.texture_table) {
		if (!listed(LENGTHS_WITH_START, a.length))
			Warning("Unknown size for quelvor.pig");
		uint8_t d[4];
		// The file must also be long enough for the whole table of two-byte entries that starts at
		// byte 8.
		if (!read_at(f, 0, d, 4) || (a.data_start = get_s32(d)) < 0 ||
		    a.length < TEXTURE_TABLE_OFFSET + 2LL * Q1_TEXTURE_TABLE_ENTRIES) {
			Warning("Bad data start in quelvor.pig");
			return false;
		}
	}
	uint8_t counts[8];
	if (!read_at(f, a.data_start, counts, 8)) {
		Warning("Bad data start (%d) in quelvor.pig", a.data_start);
		return false;
	}
	const int32_t bitmaps = get_s32(counts), sounds = get_s32(counts + 4);
	// Picture data follows the counts and both header lists. With a start of 0, 100 bitmaps and 10
	// sounds it begins at 8 + 1700 + 200 = 1908. The sum is formed in 64 bits so that large counts
	// cannot overflow it.
	a.data_base = a.data_start + 8LL + static_cast<long long>(HEADER_BYTES) * bitmaps +
	              static_cast<long long>(SOUND_HEADER_BYTES) * sounds;
	// This must precede the allocation below: once the headers are known to lie inside the file,
	// their number is bounded by its length.
	if (bitmaps < 0 || sounds < 0 || a.data_base > a.length) {
		Warning("Bad counts (%d bitmaps, %d sounds) in quelvor.pig", bitmaps, sounds);
		return false;
	}
	std::vector<uint8_t> raw(static_cast<std::size_t>(bitmaps) * HEADER_BYTES);
	if (!read_at(f, a.data_start + 8LL, raw.data(), raw.size())) {
		Warning("Cannot read the bitmap headers of quelvor.pig");
		return false;
	}
	a.headers.resize(static_cast<std::size_t>(bitmaps));
	for (std::size_t i = 0; i < a.headers.size(); ++i) {
		const uint8_t *p = raw.data() + i * HEADER_BYTES;
		q1_bitmap_header &h = a.headers[i];
		std::memcpy(h.name, p, 8);
		// A name of the full eight characters has no terminator in the file, so one is added.
		h.name[8] = 0;
		h.frame = p[8];
		h.width = p[9];
		h.height = p[10];
		h.flags = p[11];
		h.avg_color = p[12];
		// The offset counts from data_base, not from the start of the file.
		h.offset = get_s32(p + 13);
	}
	return true;
}

// Finds for each first-game colour the nearest one in the current palette, so the map is good only
// for the palette in force now. On -1 the colour map has not been written.
int get_q1_colormap(uint8_t *q1_palette, uint8_t *colormap)
{
	PHYSFSX_file f(PHYSFSX_openReadBuffered("palette.256"));
	if (!f || PHYSFS_fileLength(f.get()) != Q1_PALETTE_FILE_SIZE ||
	    PHYSFS_readBytes(f.get(), q1_palette, PALETTE_BYTES) != PALETTE_BYTES)
		return -1;
	// The last two entries are left out of the search and keep their numbers.
	for (int i = 0; i < 254; ++i)
		colormap[i] = static_cast<uint8_t>(gr_find_closest_color(q1_palette[i * 3], q1_palette[i * 3 + 1], q1_palette[i * 3 + 2]));
	colormap[254] = 254;
	colormap[255] = 255;
	return 0;
}

// The colour map, or without a usable palette file the colours as they are.
static void q1_colormap_or_identity(uint8_t *colormap)
{
	uint8_t palette[PALETTE_BYTES];
	if (get_q1_colormap(palette, colormap) == 0)
		return;
	Warning("Could not load quelvor 1 color palette");
	for (int i = 0; i < 256; ++i)
		colormap[i] = static_cast<uint8_t>(i);
}

// With a place, the picture goes there and the number of bytes used is returned. Without one, it
// goes into a block of its own from malloc and success is 0. On an error bm keeps its old
// contents, because it is assigned only after the conversion has succeeded.
int bitmap_read_q1(grs_bitmap *bm, const q1_archive &a, const q1_bitmap_header &h, uint8_t *place, long room,
                   const uint8_t *colormap)
{
	PHYSFS_File *f = a.file.get();
	const long long pos = a.data_base + h.offset;
	if (h.offset < 0 || pos > a.length)
		return Q1_BITMAP_BAD;
	const bool rle = h.flags & BM_FLAG_RLE;
	long long size = static_cast<long long>(h.width) * h.height;
	if (rle) {
		uint8_t z[4];
		// A coded block starts with its own size, which includes these four bytes; anything
		// smaller cannot be valid.
		if (!read_at(f, pos, z, 4) || (size = get_s32(z)) < 4)
			return Q1_BITMAP_BAD;
	}
	if (pos + size > a.length)
		return Q1_BITMAP_BAD;

	// The exchange of 0 and 255 and the colour map in one map.
	uint8_t map[256];
	// The exchange comes before the colour map: in a swapped archive, pixel 0 takes the map's
	// entry for 255 and pixel 255 the entry for 0.
	for (int c = 0; c < 256; ++c)
		map[c] = colormap[a.swapped && (c == 0 || c == 255) ? 255 - c : c];

	// A coded block may grow in the conversion: a lone pixel can take two bytes, and the row
	// sizes two bytes each.
	const long grown = static_cast<long>(2 * size + 2 * h.height + 8);
	// Frees the new block on every early return, until release at the end leaves it to the bitmap.
	std::unique_ptr<uint8_t, decltype(&std::free)> own(nullptr, std::free);
	uint8_t *dst = place;
	long capacity = room;
	if (!place) {
		own.reset(static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(rle ? grown : std::max(size, 1LL)))));
		if (!own)
			return Q1_BITMAP_NO_ROOM;
		dst = own.get();
		// A plain picture keeps its size in the conversion, whereas a coded one gets the room for
		// growth: 3000 bytes with 64 rows get 6000 + 128 + 8 = 6136.
		capacity = rle ? grown : static_cast<long>(size);
	}
	if (size > capacity)
		return Q1_BITMAP_NO_ROOM;
	if (!read_at(f, pos, dst, static_cast<std::size_t>(size)))
		return Q1_BITMAP_BAD;

	grs_bitmap converted{};
	gr_init_bitmap(&converted, BM_LINEAR, 0, 0, h.width, h.height, h.width, dst);
	converted.bm_flags = h.flags & FLAG_MASK;
	if (rle) {
		// A buffer of the full grown size cannot have been too small, so a failure there means bad
		// data; with less room the failure is put down to the room.
		if (!rle_remap(&converted, map, static_cast<int>(std::min<long>(capacity, INT32_MAX))))
			return capacity >= grown ? Q1_BITMAP_BAD : Q1_BITMAP_NO_ROOM;
		// The conversion can change the length of the block, so its size is read again from its
		// first four bytes.
		size = get_s32(dst);
	} else {
		for (long long i = 0; i < size; ++i)
			dst[i] = map[dst[i]];
	}
	converted.avg_color = h.avg_color;
	// The texture of the old picture must be released before the assignment overwrites its handle.
	ogl_freebmtexture(bm);
	*bm = converted;
	compute_average_rgb(bm, bm->avg_color_rgb);
	own.release();
	return place ? static_cast<int>(size) : 0;
}

// Bitmap number (1 for the first) of the header whose name matches the name's first 8
// characters in any case, or 0.
static int find_q1_bitmap(const q1_archive &a, const char *name)
{
	if (!*name)
		return 0;
	// The first match wins. Its index is returned plus one, which leaves 0 free for not found.
	for (std::size_t i = 0; i < a.headers.size(); ++i)
		if (!d_strnicmp(a.headers[i].name, name, 8))
			return static_cast<int>(i) + 1;
	return 0;
}

// The next line of the list: carriage return before the line feed dropped, a final backslash
// joining the next line. False at the end of the text.
static bool next_tbl_line(const std::vector<uint8_t> &text, std::size_t &pos, bool scrambled, std::string &line)
{
	if (pos >= text.size())
		return false;
	line.clear();
	for (;;) {
		const auto begin = text.begin() + static_cast<std::ptrdiff_t>(pos);
		const auto lf = std::find(begin, text.end(), '\n');
		// A zero byte ends the line's text early, but pos still moves past the line feed.
		std::string part(begin, std::find(begin, lf, '\0'));
		pos = lf == text.end() ? text.size() : static_cast<std::size_t>(lf - text.begin()) + 1;
		// Lines are decoded one by one after the split, and the carriage return and backslash are
		// looked for only in the decoded text.
		if (scrambled)
			decode_text_line(part.data());
		if (!part.empty() && part.back() == '\r')
			part.pop_back();
		const bool joined = !part.empty() && part.back() == '\\';
		if (joined)
			part.pop_back();
		line += part;
		// An overlong line is returned as it stands, even in the middle of a join; the caller
		// recognises it by its length.
		if (!joined || pos >= text.size() || line.size() >= Q1_TBL_LINE_MAX)
			return true;
	}
}

void read_q1_tmap_nums_from_hog(const q1_archive &a)
{
	bool scrambled = false;
	// The plain text list is preferred, and the scrambled one is tried only when it is absent.
	PHYSFSX_file f(PHYSFSX_openReadBuffered("bitmaps.tbl"));
	if (!f) {
		f.reset(PHYSFSX_openReadBuffered("bitmaps.bin"));
		scrambled = true;
	}
	if (!f) {
		Warning("Could not find bitmaps.* for reading q1 textures");
		return;
	}
	std::fill(std::begin(q1_tmap_nums), std::end(q1_tmap_nums), -1);
	const std::vector<uint8_t> text = PHYSFSX_readUpTo(f.get(), MAX_TBL_BYTES);

	// The list does not state texture numbers: a texture's number is its position, so every entry
	// must be counted, including those that are not imported.
	int texture_count = 0;
	bool in_textures = false;
	std::string line;
	std::size_t pos = 0;
	while (next_tbl_line(text, pos, scrambled, line)) {
		if (line.size() >= Q1_TBL_LINE_MAX) {
			Warning("Possible line truncation in BITMAPS.TBL");
			return;
		}
		if (const auto comment = line.find(';'); comment != std::string::npos)
			line.resize(comment);
		std::size_t at = 0;
		for (bool first = true;; first = false) {
			// An equals sign separates tokens only after the first one on the line.
			const char *separators = first ? " \t" : " \t=";
			at = line.find_first_not_of(separators, at);
			if (at == std::string::npos)
				break;
			const std::size_t end = std::min(line.find_first_of(separators, at), line.size());
			std::string token = line.substr(at, end - at);
			at = end;
			if (first && token[0] == '@')
				token.erase(0, 1);
			if (token.empty())
				continue;
			if (token[0] == '$') {
				// Any other keyword ends the texture section until the next $TEXTURES. A clip
				// keyword still uses up one number: after two plain textures, 0 and 1, an $ECLIP
				// takes 2 and the next texture is 3.
				in_textures = token == "$TEXTURES";
				if (!d_stricmp(token.c_str(), "$ECLIP") || !d_stricmp(token.c_str(), "$WCLIP"))
					++texture_count;
				continue;
			}
			if (!in_textures)
				continue;
			const int number = texture_count++;
			if (!q1_tmap_num_unique(number))
				continue;
			// Bitmaps are named without their file's extension.
			token.resize(std::min(token.find('.'), token.size()));
			const int bitmap = find_q1_bitmap(a, token.c_str());
			// If two textures name the same bitmap, the later number replaces the earlier one.
			if (bitmap > 0 && bitmap < MAX_Q1_BITMAPS)
				q1_tmap_nums[bitmap] = static_cast<int16_t>(number);
		}
	}
}

// Every frame of the animation that bitmap `target` belongs to shows its picture.
static void copy_to_frames(int target)
{
	// The caller must have made sure that the name contains a '#'.
	const char *hash = std::strchr(AllBitmaps[target], '#');
	// The prefix includes the '#': for a name such as lava#0 it is the five characters lava#,
	// which the other frames share.
	const std::size_t prefix = static_cast<std::size_t>(hash - AllBitmaps[target]) + 1;
	for (int j = 1; j < Num_bitmap_files; ++j) {
		if (j == target || d_strnicmp(AllBitmaps[j], AllBitmaps[target], prefix))
			continue;
		ogl_freebmtexture(&GameBitmaps[j]);
		GameBitmaps[j] = GameBitmaps[target];
		// The frames share the pixels but not the texture handle; otherwise releasing one frame's
		// texture would take it from the others.
		GameBitmaps[j].gltexture = nullptr;
		GameBitmapOffset[j] = 0;
		GameBitmapFlags[j] = GameBitmapFlags[target];
	}
}

void load_q1_bitmap_replacements()
{
	q1_archive a;
	if (!open_q1_archive(a))
		return;
	// Done only once the archive is open, so a missing archive leaves earlier replacements in
	// place.
	release_bitmap_replacements();

	uint8_t colormap[256];
	q1_colormap_or_identity(colormap);

	std::fill(std::begin(q1_tmap_nums), std::end(q1_tmap_nums), -1);
	if (!a.texture_table) {
		read_q1_tmap_nums_from_hog(a);
	} else {
		uint8_t table[2 * Q1_TEXTURE_TABLE_ENTRIES];
		if (read_at(a.file.get(), TEXTURE_TABLE_OFFSET, table, sizeof table))
			for (int t = 0; t < Q1_TEXTURE_TABLE_ENTRIES; ++t) {
				// The table lists a bitmap for each texture, and this turns it round to a texture
				// for each bitmap. When several textures share a bitmap, the last one stays.
				const int bitmap = static_cast<int16_t>(table[2 * t] | table[2 * t + 1] << 8);
				if (bitmap >= 0 && bitmap < MAX_Q1_BITMAPS)
					q1_tmap_nums[bitmap] = static_cast<int16_t>(t);
			}
	}

	// One block holds all the replaced pictures, packed one after another from next on.
	Bitmap_replacement_data = static_cast<uint8_t *>(std::malloc(Q1_REPLACEMENT_BLOCK_SIZE));
	if (!Bitmap_replacement_data) {
		Warning("Not enough memory for the textures of quelvor.pig");
		return;
	}
	long next = 0;
	// Bitmap numbers start at 1 and must stay below the size of q1_tmap_nums; headers beyond that
	// are not imported.
	const int count = static_cast<int>(std::min<std::size_t>(a.headers.size(), MAX_Q1_BITMAPS - 1));
	for (int i = 1; i <= count; ++i) {
		const int texture = q1_tmap_nums[i];
		if (texture < 0 || !q1_tmap_num_unique(texture))
			continue;
		const int converted = convert_q1_tmap_num(texture);
		if (converted < 0 || converted >= MAX_TEXTURES)
			continue;
		// The placeholder and bitmaps after the archive's own are never replaced.
		const int target = Textures[converted].index;
		if (target <= 0 || target >= Num_bitmap_files)
			continue;
		const q1_bitmap_header &h = a.headers[static_cast<std::size_t>(i - 1)];
		const int used = bitmap_read_q1(&GameBitmaps[target], a, h, Bitmap_replacement_data + next,
		                                Q1_REPLACEMENT_BLOCK_SIZE - next, colormap);
		if (used == Q1_BITMAP_NO_ROOM) {
			Warning("No room for bitmap <%s> of quelvor.pig: the textures after it are not imported", h.name);
			break;
		}
		// A bad bitmap costs only itself: next has not moved, so the following picture reuses its
		// room.
		if (used == Q1_BITMAP_BAD) {
			Warning("Bad bitmap <%s> in quelvor.pig", h.name);
			continue;
		}
		next += used;
		GameBitmapOffset[target] = 0;
		GameBitmapFlags[target] = h.flags & FLAG_MASK;
		// The target belongs to an animation but the imported bitmap is a single picture, so the
		// remaining frames must show it as well or the old ones would flicker through.
		if (std::strchr(AllBitmaps[target], '#') && !(h.frame & FRAME_FLAG))
			copy_to_frames(target);
	}

	// The next level's palette switches the archive again, which resets these bitmaps.
	last_palette_loaded_pig[0] = 0;
	texmerge_flush();
}

bitmap_index read_extra_bitmap_q1_pig(const char *name)
{
	q1_archive a;
	if (!open_q1_archive(a))
		return {0};
	uint8_t colormap[256];
	q1_colormap_or_identity(colormap);
	const int bitmap = find_q1_bitmap(a, name);
	if (!bitmap) {
		con_printf(CON_DEBUG, "could not find bitmap %s\n", name);
		return {0};
	}
	// Taking the larger of the two counts keeps the new bitmap behind both the archive's own and
	// the extra ones already loaded.
	const int slot = std::max(extra_bitmap_num, Num_bitmap_files);
	if (slot >= MAX_BITMAP_FILES) {
		con_printf(CON_URGENT, "No bitmap slot left for <%s>\n", name);
		return {0};
	}
	const q1_bitmap_header &h = a.headers[static_cast<std::size_t>(bitmap - 1)];
	// No place is passed, so the bitmap gets its own block and is independent of
	// Bitmap_replacement_data.
	if (bitmap_read_q1(&GameBitmaps[slot], a, h, nullptr, 0, colormap) < 0) {
		Warning("Bad bitmap <%s> in quelvor.pig", h.name);
		return {0};
	}
	GameBitmaps[slot].avg_color = 0;
	// The count moves only after a successful read, so a failed one leaves the slot free for the
	// next.
	extra_bitmap_num = slot + 1;
	return {static_cast<uint16_t>(slot)};
}
