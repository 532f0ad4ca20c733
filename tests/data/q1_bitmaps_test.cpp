// The first game's textures: the import in every archive layout, its edge cases, what a missing
// or damaged file does, the bounds of the replacement block, the texture list's tokens, and
// single bitmaps for the exit models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/q1_bitmaps.h"
#include "q1_texture_list.h"
#include "q1pig_writer.h"
#include "util/error.h"

namespace {

using archive_test::coded;
using archive_test::plain;
using archive_test::shown;
using qtools::pig_bitmap;
using qtools::pig_coding;

// Filled by keep_warning and emptied in SetUp, so it holds the texts of one test in the order they
// were raised.
std::vector<std::string> warnings;
void keep_warning(const char *text)
{
	warnings.emplace_back(text);
}

// A substring is enough here, for the tests that name a message's start or the bitmap it is about
// but not its full wording.
bool warned(const std::string &text)
{
	return std::any_of(warnings.begin(), warnings.end(), [&](const std::string &w) { return w.find(text) != std::string::npos; });
}

// Comparing this joined text as a whole also catches a warning too many or in the wrong order; an
// empty string means that none was raised.
std::string all_warnings()
{
	std::string out;
	for (const std::string &w : warnings)
		out += w + "\n";
	return out;
}

// The first game's palette: colour i below 216 is the current (cube) palette's colour perm(i),
// the others its grey at 230. Each is exactly one colour of the cube palette, so the nearest is
// known; 230 is above 0xE0, so a lone pixel of it takes two bytes in a coded row.
int perm(int i)
{
	// 7 and 216 have no common factor, so no two colours below 216 share a result and a mixed-up
	// pixel shows. Colour 0 becomes 3, and 31 becomes 220 % 216 = 4.
	return (i * 7 + 3) % 216;
}
constexpr int GREY = 230;

// The expected result of the import for one pixel: 254 and 255 keep their numbers, 216 to 253 all
// end at 230, and the rest go through perm, so 7 becomes 52.
uint8_t converted_colour(uint8_t c)
{
	return c >= 254 ? c : c < 216 ? static_cast<uint8_t>(perm(c)) : static_cast<uint8_t>(GREY);
}

// Works on its own copy, so the entry's pixels stay as written and can be compared again later.
std::vector<uint8_t> converted(std::vector<uint8_t> pixels)
{
	for (uint8_t &p : pixels)
		p = converted_colour(p);
	return pixels;
}

qtools::palette_colors first_game_palette()
{
	const qtools::palette_colors cube = qtools::cube_palette();
	qtools::palette_colors p{};
	// Three components per colour: colour 0 takes cube components 9 to 11, as perm(0) is 3, and
	// colour 216 takes those from 690, as 230 * 3 = 690.
	for (int i = 0; i < 256; ++i)
		for (int k = 0; k < 3; ++k)
			p[i * 3 + k] = cube[(i < 216 ? perm(i) : GREY) * 3 + k];
	return p;
}

// A coded bitmap whose block must grow in the conversion: every other pixel is a lone 216 to 223,
// one byte each as stored and two once it is 230.
pig_bitmap growing(const std::string &name, int w, int h)
{
	pig_bitmap b = coded(name, w, h);
	// Odd places get 217, 219, 221 or 223 and even places a colour below 216, which perm keeps
	// below 216. The odd ones therefore stay lone pixels after the conversion too.
	for (std::size_t i = 0; i < b.pixels.size(); ++i)
		b.pixels[i] = static_cast<uint8_t>(i % 2 ? 216 + i % 8 : i * 5 % 216);
	// Puts the two colours that must pass through unchanged into the coded data as well. The
	// bitmap needs at least five pixels for this.
	b.pixels[3] = 255, b.pixels[4] = 254;
	return b;
}

int32_t s32_at(const uint8_t *p)
{
	// Low byte first: 04 01 00 00 reads as 260. The top byte is made unsigned before the shift, so
	// that a value of 128 or more is not shifted into the sign bit of an int.
	return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void put_s32(std::string &bytes, std::size_t at, int32_t v)
{
	// Overwrites four bytes in place, low byte first, and leaves the length alone; at + 3 must lie
	// inside the string. The value 3 is stored as 03 00 00 00.
	for (int k = 0; k < 4; ++k)
		bytes[at + k] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// A texture list whose names stand at the given texture numbers, fillers that match no bitmap
// between them.
qtools::q1_texture_list list_for(const std::map<int, std::string> &names_at)
{
	// The map must not be empty, since its last key sets the length of the list. With rock at 0
	// and grate at 2 the names are rock.bbm, filler1 and grate.bbm.
	std::vector<std::string> names;
	for (int t = 0; t <= names_at.rbegin()->first; ++t)
		names.push_back(names_at.count(t) ? names_at.at(t) + ".bbm" : "filler" + std::to_string(t));
	qtools::q1_texture_list list;
	list.textures(names);
	return list;
}

// The second game's archive is open, the first game's palette is there, and textures are set by
// the tests (Textures is the game data's table).
struct Q1Import : public archive_test::archives {
	// What the writer put into the second game's archive. index_of and the untouched checks take
	// their expected values from it, so second_game has to run before them.
	qtools::pig_result second;
	using archives::put;

	// The engine state is global and outlives a test, so what the import reads or changes is set
	// back here, after the base fixture is ready.
	void SetUp() override
	{
		archives::SetUp();
		warnings.clear();
		set_warn_func(keep_warning);
		q1_pig_present = 1;
		// With all textures at bitmap 0, just those that a test sets through use_texture lead to
		// one of its bitmaps.
		std::fill(std::begin(Textures), std::end(Textures), bitmap_index{0});
		extra_bitmap_num = 0;
		// A known name, so that a test can tell whether the import cleared it or left it.
		std::strcpy(last_palette_loaded_pig, "groupa");
	}

	void TearDown() override
	{
		// Extra bitmaps are numbered from Num_bitmap_files up to extra_bitmap_num, so they must be
		// freed before that number goes back to 0. If a test loaded none, it is still 0 and the
		// loop does nothing.
		for (int i = Num_bitmap_files; i < extra_bitmap_num && i < MAX_BITMAP_FILES; ++i)
			gr_free_bitmap_data(&GameBitmaps[i]);
		extra_bitmap_num = 0;
		clear_warn_func();
		q1_pig_present = 0;
		archives::TearDown();
	}

	// Second-game bitmaps t1 to tN.
	void second_game(int n)
	{
		// Bitmap numbers start at 1, so t1 is bitmap 1 and the tests can use the number in the
		// name directly.
		std::vector<pig_bitmap> b;
		for (int i = 1; i <= n; ++i)
			b.push_back(plain("t" + std::to_string(i), 3, 2, i));
		second_game(b);
	}
	void second_game(const std::vector<pig_bitmap> &bitmaps)
	{
		// The file has to be written before the engine opens it.
		second = put_pig("groupa.pig", bitmaps);
		piggy_init_pigfile("groupa.pig");
	}
	// An unknown name marks the test as failed but does not stop it; the caller goes on with
	// bitmap 0.
	int index_of(const std::string &registered) const
	{
		for (const qtools::pig_entry &e : second.entries)
			if (e.registered_name == registered)
				return e.index;
		ADD_FAILURE() << "no bitmap " << registered;
		return 0;
	}
	// The first-game texture shows second-game bitmap `index`; returns the converted number.
	static int use_texture(int q1_texture, int index)
	{
		// The engine's own conversion picks the texture slot. Two first-game textures that convert
		// to the same slot would overwrite each other here, which is why some tests collect the
		// returned numbers in a set and check its size.
		const int n = convert_q1_tmap_num(q1_texture);
		Textures[n] = {static_cast<uint16_t>(index)};
		return n;
	}
	void put_palette() const
	{
		const qtools::palette_colors p = first_game_palette();
		put("palette.256", qtools::write_palette_file(p, qtools::build_fade_table(p)));
	}
	// Returns the writer's result, whose entries hold the pixels, sizes and flags that the import
	// is compared with.
	qtools::q1_pig_result put_q1(const std::vector<pig_bitmap> &bitmaps, const qtools::q1_pig_options &options = {}) const
	{
		qtools::q1_pig_result r = qtools::write_q1_pig(bitmaps, options);
		put("quelvor.pig", r.bytes);
		return r;
	}

	// Second-game bitmap `index` as the archive has it: paged out, read from its place.
	void expect_untouched(int index) const
	{
		// Bitmap numbers count from 1 and entries from 0, so bitmap 2 is entries[1]. Bitmap 0 has
		// no entry and must not be passed.
		const qtools::pig_entry &e = second.entries[static_cast<std::size_t>(index - 1)];
		EXPECT_EQ(GameBitmapOffset[index], e.file_offset) << e.registered_name;
		EXPECT_EQ(GameBitmaps[index].bm_flags, BM_FLAG_PAGED_OUT) << e.registered_name;
		EXPECT_EQ(GameBitmaps[index].bm_data, nullptr) << e.registered_name;
		EXPECT_EQ(GameBitmaps[index].bm_w, e.width) << e.registered_name;
	}
	// Reports no failure of its own, so that it can be one side of an "either or" check. Offset
	// and data pointer are enough to tell the two states apart.
	static bool untouched_quiet(int index, const qtools::pig_entry &e)
	{
		return GameBitmapOffset[index] == e.file_offset && GameBitmaps[index].bm_data == nullptr;
	}
	// Second-game bitmap `index` shows first-game bitmap e from the replacement block.
	static void expect_imported(int index, const qtools::q1_pig_entry &e, bool colours_converted = true)
	{
		const grs_bitmap &bm = GameBitmaps[index];
		SCOPED_TRACE(e.registered_name);
		// A bitmap still in the archive has its file offset here; 0 tells that the pixels no
		// longer come from there.
		EXPECT_EQ(GameBitmapOffset[index], 0);
		// The written flags pass through the mask: 0x91 leaves 0x01. The flag table and the bitmap
		// itself have to agree.
		EXPECT_EQ(GameBitmapFlags[index], e.flags & 0x2f);
		EXPECT_EQ(bm.bm_flags, e.flags & 0x2f);
		EXPECT_EQ(bm.bm_w, e.width);
		EXPECT_EQ(bm.bm_h, e.height);
		EXPECT_EQ(bm.avg_color, e.avg_color);
		// Stops this helper if there is no block, as the range check below would mean nothing
		// without one.
		ASSERT_NE(Bitmap_replacement_data, nullptr);
		// Checks where the pixels start, not that their end lies inside the block too.
		EXPECT_TRUE(bm.bm_data >= Bitmap_replacement_data && bm.bm_data < Bitmap_replacement_data + Q1_REPLACEMENT_BLOCK_SIZE);
		// Compares what the bitmap shows rather than its stored bytes, because a coded row can
		// change its length in the conversion.
		EXPECT_EQ(shown(bm), colours_converted ? converted(e.pixels) : e.pixels);
	}
	// The order matters: the pixels are decoded last, once the pointer is known to be set and the
	// width to match.
	static bool imported_quiet(int index, const qtools::q1_pig_entry &e)
	{
		const grs_bitmap &bm = GameBitmaps[index];
		return GameBitmapOffset[index] == 0 && bm.bm_data && bm.bm_w == e.width && shown(bm) == converted(e.pixels);
	}
};

// One row per archive length, with the properties that the writer is expected to give an archive
// of that length. The test asserts these first, so a wrong fixture is not taken for a wrong
// import.
struct layout_case {
	const char *name;
	std::size_t length;  // 0: a length not in the lists
	bool swapped, at_zero;
};

class Q1Layouts : public Q1Import, public ::testing::WithParamInterface<layout_case> {};

TEST_P(Q1Layouts, ImportsTheUniqueTexturesIntoTheReplacementBlock)
{
	const layout_case &c = GetParam();
	second_game(4);
	// A set drops duplicates, so four members prove that no two of these textures share a slot.
	const std::set<int> targets = {use_texture(0, 1), use_texture(9, 2), use_texture(12, 3), use_texture(1, 4)};
	ASSERT_EQ(targets.size(), 4u) << "four different second-game textures";

	// Archive numbers follow this order: "big" is bitmap 4 and so entries[3]. No texture refers to
	// "bare".
	std::vector<pig_bitmap> q1 = {plain("rock", 8, 8, 11), growing("grate", 16, 6), plain("notuniq", 4, 4, 13),
	                              coded("big", 40, 3, 14, -1, pig_coding::rle_big), plain("bare", 4, 4, 15)};
	q1[0].flags = 0x01 | 0x10 | 0x80;  // only the bits of 0x2f stay
	// The average colour is expected to come over as it is, without going through the colour
	// conversion.
	q1[0].avg_color = 77;
	qtools::q1_pig_options o;
	o.pad_to = c.length;
	// Texture 1 is not unique to the first game: its bitmap stays the second game's.
	if (c.at_zero) {
		put("bitmaps.tbl", list_for({{0, "rock"}, {1, "notuniq"}, {9, "grate"}, {12, "big"}}).text());
	} else {
		// The same assignment as the list above, but held in the archive: the index is the texture
		// and the value the bitmap number from 1. Texture 12 is "big", so its value is 4.
		o.textures.assign(13, 0);
		o.textures[0] = 1, o.textures[9] = 2, o.textures[1] = 3, o.textures[12] = 4;
	}
	put_palette();
	const qtools::q1_pig_result r = put_q1(q1, o);
	SCOPED_TRACE(r.manifest());
	ASSERT_EQ(r.swapped, c.swapped);
	ASSERT_EQ(r.data_start == 0, c.at_zero);

	load_q1_bitmap_replacements();
	// An exact comparison: a listed length must raise no warning, and an unlisted one just this
	// one, with the import still carried out.
	EXPECT_EQ(all_warnings(), c.length ? "" : "Warning: Unknown size for quelvor.pig\n");
	expect_imported(1, r.entries[0]);
	expect_imported(2, r.entries[1]);
	expect_imported(3, r.entries[3]);
	expect_untouched(4);
	// One after the other in the block; a coded bitmap takes the size it has after conversion.
	EXPECT_EQ(GameBitmaps[1].bm_data, Bitmap_replacement_data);
	// "rock" is not coded and takes 8 * 8 = 64 bytes.
	EXPECT_EQ(GameBitmaps[2].bm_data, Bitmap_replacement_data + 64);
	// A coded bitmap begins with its own size in four bytes. That number, after conversion, must
	// lead exactly to the start of the next bitmap.
	const int32_t grate_size = s32_at(GameBitmaps[2].bm_data);
	EXPECT_GT(grate_size, r.entries[1].data_size) << "the conversion should have grown the block";
	EXPECT_EQ(GameBitmaps[3].bm_data, GameBitmaps[2].bm_data + grate_size);
	// SetUp stored "groupa" here, so the import itself must have cleared it.
	EXPECT_STREQ(last_palette_loaded_pig, "");

	// Switching the archive again gives every bitmap back its archive's pixels.
	piggy_new_pigfile("groupa.pig");
	// Includes bitmap 4, which the import had left alone, to show that the switch did not disturb
	// it.
	for (int i = 1; i <= 4; ++i)
		expect_untouched(i);
}

// The first five rows have their data start at 0 and take the texture numbers from bitmaps.tbl;
// the others carry a table. 2714487 and 3975533 are the rows with swapped pixels.
INSTANTIATE_TEST_SUITE_P(Lengths, Q1Layouts,
                         ::testing::Values(layout_case{"l2509799", 2509799, false, true}, layout_case{"l2529454", 2529454, false, true},
                                           layout_case{"l4520145", 4520145, false, true}, layout_case{"l5092871", 5092871, false, true},
                                           layout_case{"l7640220", 7640220, false, true}, layout_case{"l2714487", 2714487, true, false},
                                           layout_case{"l3975533", 3975533, true, false}, layout_case{"l4920305", 4920305, false, false},
                                           layout_case{"l5039735", 5039735, false, false}, layout_case{"unknown", 0, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each case is a function that gets the running fixture, so it works between SetUp and TearDown
// and can call the fixture's public helpers.
struct edge_case {
	const char *name;
	std::function<void(Q1Import &)> run;
};

class Q1Edges : public Q1Import, public ::testing::WithParamInterface<edge_case> {};

TEST_P(Q1Edges, Case)
{
	GetParam().run(*this);
}

// Door frames 0 to 3 and "doorway", which only begins like them; texture 0 shows frame 0.
void door_frames(Q1Import &t)
{
	// The last argument of coded is the frame number, which gives the registered names "door#0" to
	// "door#3".
	t.second_game({coded("door", 4, 4, 1, 0), coded("door", 4, 4, 2, 1), coded("door", 4, 4, 3, 2), coded("door", 4, 4, 4, 3),
	               plain("doorway", 4, 4, 5)});
	Q1Import::use_texture(0, t.index_of("door#0"));
	t.put_palette();
}

qtools::q1_pig_options texture_0_is_bitmap_1()
{
	// A table of one texture; the value is 1 because bitmaps count from 1.
	qtools::q1_pig_options o;
	o.textures = {1};
	return o;
}

void still_picture_in_every_frame(Q1Import &t)
{
	// A first-game bitmap without a frame number stands in for the whole animation, though texture
	// 0 refers to frame 0 alone.
	door_frames(t);
	const auto r = t.put_q1({coded("qdoor", 4, 4, 9)}, texture_0_is_bitmap_1());
	load_q1_bitmap_replacements();
	for (int frame = 0; frame < 4; ++frame) {
		const int i = t.index_of("door#" + std::to_string(frame));
		Q1Import::expect_imported(i, r.entries[0]);
		// The frames share one copy of the pixels, so the picture takes its space in the block
		// once.
		EXPECT_EQ(GameBitmaps[i].bm_data, GameBitmaps[t.index_of("door#0")].bm_data);
	}
	// The name has to match up to the "#"; a common beginning is not enough.
	t.expect_untouched(t.index_of("doorway"));
}

void animation_frame_replaces_only_its_own(Q1Import &t)
{
	door_frames(t);
	// The extra 0 makes "qdoor" a frame itself. It then replaces frame 0 and leaves the other
	// three to the second game.
	const auto r = t.put_q1({coded("qdoor", 4, 4, 9, 0)}, texture_0_is_bitmap_1());
	load_q1_bitmap_replacements();
	Q1Import::expect_imported(t.index_of("door#0"), r.entries[0]);
	for (int frame = 1; frame < 4; ++frame)
		t.expect_untouched(t.index_of("door#" + std::to_string(frame)));
}

void exchanged_colours_of_2714487(Q1Import &t)
{
	t.second_game(1);
	Q1Import::use_texture(0, 1);
	t.put_palette();
	qtools::q1_pig_options o = texture_0_is_bitmap_1();
	// This length is what makes the writer exchange 0 and 255 in the file, and the import undo it.
	o.pad_to = 2714487;
	pig_bitmap b = plain("rock", 3, 1);
	b.pixels = {255, 0, 7};
	const auto r = t.put_q1({b}, o);
	// The length 3 is given because the text begins with a zero byte, which would otherwise end it
	// at once.
	ASSERT_EQ(r.bytes.substr(static_cast<std::size_t>(r.entries[0].file_offset), 3), std::string("\0\xFF\x07", 3)) << "as stored";
	load_q1_bitmap_replacements();
	// Stored 0 is see-through; stored 255 is the nearest to the first game's colour 0.
	EXPECT_EQ(shown(GameBitmaps[1]), (std::vector<uint8_t>{255, static_cast<uint8_t>(perm(0)), static_cast<uint8_t>(perm(7))}));
}

// Texture 0 is "rock", then a line of `length` characters, then texture 9 "grate".
void long_line(Q1Import &t, std::size_t length)
{
	t.second_game(2);
	Q1Import::use_texture(0, 1);
	Q1Import::use_texture(9, 2);
	t.put_palette();
	qtools::q1_texture_list list;
	list.line("$TEXTURES");
	list.line("rock.bbm");
	// The semicolon counts as well, so the whole line has exactly the given length.
	list.line(";" + std::string(length - 1, 'x'));
	// "rock" is texture 0, the comment takes no number and f1 to f8 are 1 to 8, which makes
	// "grate" texture 9.
	list.line("f1 f2 f3 f4 f5 f6 f7 f8 grate.bbm");
	t.put("bitmaps.tbl", list.text(true));
	qtools::q1_pig_options o;
	// An archive of this length has no texture table, so the import has to read the list.
	o.pad_to = 2509799;
	const auto r = t.put_q1({plain("rock", 2, 2, 1), plain("grate", 2, 2, 2)}, o);
	load_q1_bitmap_replacements();
	Q1Import::expect_imported(1, r.entries[0]);
	// Checks both sides of the limit: the warning has to come at 600 characters and stay away at
	// 599.
	EXPECT_EQ(warned("Possible line truncation in BITMAPS.TBL"), length >= 600) << all_warnings();
	// What stood before the long line is imported in both cases; with 600 characters "grate",
	// which stands after it, keeps the second game's picture.
	if (length >= 600)
		t.expect_untouched(2);
	else
		Q1Import::expect_imported(2, r.entries[1]);
}

INSTANTIATE_TEST_SUITE_P(Rows, Q1Edges,
                         ::testing::Values(edge_case{"still_picture_in_every_frame", still_picture_in_every_frame},
                                           edge_case{"animation_frame_replaces_only_its_own", animation_frame_replaces_only_its_own},
                                           edge_case{"exchanged_colours_of_2714487", exchanged_colours_of_2714487},
                                           edge_case{"line_of_600_characters", [](Q1Import &t) { long_line(t, 600); }},
                                           edge_case{"line_of_599_characters", [](Q1Import &t) { long_line(t, 599); }}),
                         [](const auto &info) { return std::string(info.param.name); });

struct missing_case {
	const char *name;
	bool archive, texture_list;
	int palette_bytes;  // 0: no file
	const char *warning;
	// Without a usable palette the bitmaps still come in, but their pixels keep the colour numbers
	// of the file.
	enum { none_imported, imported_converted, imported_as_stored } result;
};

class Q1MissingFiles : public Q1Import, public ::testing::WithParamInterface<missing_case> {};

TEST_P(Q1MissingFiles, WarnAndGoOnAsFarAsTheyCan)
{
	const missing_case &c = GetParam();
	second_game(1);
	use_texture(0, 1);
	if (c.palette_bytes) {
		const qtools::palette_colors p = first_game_palette();
		std::string file = qtools::write_palette_file(p, qtools::build_fade_table(p));
		// Cuts the complete file, or lengthens it with zero bytes, so the length is the one thing
		// wrong with it.
		file.resize(static_cast<std::size_t>(c.palette_bytes), '\0');
		put("palette.256", file);
	}
	if (c.texture_list)
		put("bitmaps.tbl", list_for({{0, "rock"}}).text());
	qtools::q1_pig_options o;
	o.pad_to = 2509799;
	// Written to disk only if the case has an archive, but built in any case, because the expected
	// pixels come from its entries.
	const auto r = qtools::write_q1_pig({plain("rock", 4, 4, 3)}, o);
	if (c.archive)
		put("quelvor.pig", r.bytes);
	load_q1_bitmap_replacements();
	// Exactly one warning: a missing file must not set off further messages.
	EXPECT_EQ(all_warnings(), std::string("Warning: ") + c.warning + "\n");
	if (c.result == missing_case::none_imported)
		expect_untouched(1);
	else
		expect_imported(1, r.entries[0], c.result == missing_case::imported_converted);
	// The import has to give up before it changes anything: no block is allocated and the palette
	// name from SetUp is still there.
	if (!c.archive) {
		EXPECT_EQ(Bitmap_replacement_data, nullptr);
		EXPECT_STREQ(last_palette_loaded_pig, "groupa");
	}
}

// 9472 bytes is the one accepted palette length; the rows with 9471 and 9473 show that neither a
// shorter nor a longer file is used.
INSTANTIATE_TEST_SUITE_P(
	Files, Q1MissingFiles,
	::testing::Values(missing_case{"no_archive", false, true, 9472, "Failed loading quelvor.pig", missing_case::none_imported},
	                  missing_case{"no_palette", true, true, 0, "Could not load quelvor 1 color palette", missing_case::imported_as_stored},
	                  missing_case{"palette_one_byte_short", true, true, 9471, "Could not load quelvor 1 color palette", missing_case::imported_as_stored},
	                  missing_case{"palette_one_byte_long", true, true, 9473, "Could not load quelvor 1 color palette", missing_case::imported_as_stored},
	                  missing_case{"no_texture_list", true, false, 9472, "Could not find bitmaps.* for reading q1 textures", missing_case::none_imported}),
	[](const auto &info) { return std::string(info.param.name); });

// A case spoils the archive in one of two ways: change alters the writer's input, patch the
// finished bytes. The one not needed is null and is skipped.
struct bad_case {
	const char *name;
	std::function<void(qtools::q1_pig_options &, std::vector<pig_bitmap> &)> change;
	std::function<void(std::string &, const qtools::q1_pig_result &)> patch;
	const char *warning;
	std::vector<int> imported;      // first-game bitmaps (1, 2) that reach t1 and t2
};

class Q1BadArchive : public Q1Import, public ::testing::WithParamInterface<bad_case> {};

// "rock" (texture 0 to t1) and the coded "grate" (texture 9 to t2) in an archive with a data
// start, with one thing wrong.
TEST_P(Q1BadArchive, StaysWithinTheFileAndTheMap)
{
	const bad_case &c = GetParam();
	second_game(3);
	use_texture(0, 1);
	use_texture(9, 2);
	use_texture(12, 3);
	put_palette();
	std::vector<pig_bitmap> q1 = {plain("rock", 8, 8, 1), coded("grate", 16, 6, 2)};
	qtools::q1_pig_options o;
	o.textures.assign(10, 0);
	o.textures[0] = 1, o.textures[9] = 2;
	if (c.change)
		c.change(o, q1);
	qtools::q1_pig_result r = qtools::write_q1_pig(q1, o);
	// Patching comes after writing because it needs the final file offsets in the result.
	if (c.patch)
		c.patch(r.bytes, r);
	put("quelvor.pig", r.bytes);
	load_q1_bitmap_replacements();
	EXPECT_TRUE(warned(c.warning)) << all_warnings();
	for (int k : {1, 2}) {
		// Damage to one bitmap must not cost the other: a bad "rock" still lets "grate" in, and
		// the reverse. Bad counts or a bad data start stop both.
		const bool in = std::find(c.imported.begin(), c.imported.end(), k) != c.imported.end();
		if (in)
			expect_imported(k, r.entries[static_cast<std::size_t>(k - 1)]);
		else
			expect_untouched(k);
	}
}

// Where the headers start in an archive with the texture table.
constexpr std::size_t HEADERS = 1608 + 8;

// The block size rows change the first four bytes of "grate": 1 << 20 reaches far past the file,
// and 3 is less than the size field itself takes.
INSTANTIATE_TEST_SUITE_P(
	Rows, Q1BadArchive,
	::testing::Values(
		bad_case{"negative_bitmap_count", [](auto &o, auto &) { o.bitmap_count = -1; }, nullptr, "Bad counts", {}},
		bad_case{"bitmaps_past_the_file", [](auto &o, auto &) { o.bitmap_count = 100000; }, nullptr, "Bad counts", {}},
		bad_case{"sounds_past_the_file", [](auto &o, auto &) { o.sound_count = 0x7fffffff; }, nullptr, "Bad counts", {}},
		bad_case{"negative_sound_count", [](auto &o, auto &) { o.sound_count = -2; }, nullptr, "Bad counts", {}},
		bad_case{"data_start_past_the_file", [](auto &o, auto &) { o.stated_start = 1 << 30; }, nullptr, "Bad data start", {}},
		bad_case{"negative_data_start", [](auto &o, auto &) { o.stated_start = -8; }, nullptr, "Bad data start", {}},
		bad_case{"offset_past_the_file", [](auto &, auto &b) { b[0].data_offset = 1 << 24; }, nullptr, "Bad bitmap <rock>", {2}},
		bad_case{"negative_offset", [](auto &, auto &b) { b[0].data_offset = -1; }, nullptr, "Bad bitmap <rock>", {2}},
		bad_case{"pixels_past_the_end", nullptr,
		         [](std::string &bytes, const qtools::q1_pig_result &r) {
			         // Moves the start of "rock" to 10 bytes before the end of the file. The
			         // offset itself is inside, but the 64 pixels are not, so checking the start
			         // alone would let it through.
			         put_s32(bytes, HEADERS + 13, static_cast<int32_t>(bytes.size() - static_cast<std::size_t>(r.entries[0].file_offset) - 10));
		         },
		         "Bad bitmap <rock>", {2}},
		bad_case{"block_size_past_the_end", nullptr,
		         [](std::string &bytes, const qtools::q1_pig_result &r) { put_s32(bytes, static_cast<std::size_t>(r.entries[1].file_offset), 1 << 20); },
		         "Bad bitmap <grate>", {1}},
		bad_case{"block_size_below_4", nullptr,
		         [](std::string &bytes, const qtools::q1_pig_result &r) { put_s32(bytes, static_cast<std::size_t>(r.entries[1].file_offset), 3); },
		         "Bad bitmap <grate>", {1}}),
	[](const auto &info) { return std::string(info.param.name); });

// Bitmap numbers outside the 1630-entry map are dropped; texture 12 still brings "grate".
TEST_F(Q1Import, TextureTableBitmapNumbersOutsideTheMapAreDropped)
{
	second_game(3);
	use_texture(12, 3);
	put_palette();
	qtools::q1_pig_options o;
	o.textures.assign(13, 0);
	// 1630 is the first number past the map, whose entries are 0 to 1629; 1700 lies further out
	// and -3 below it.
	o.textures[0] = 1700, o.textures[9] = -3, o.textures[12] = 2, o.textures[5] = 1630;
	const auto r = put_q1({plain("rock", 8, 8, 1), coded("grate", 16, 6, 2)}, o);
	load_q1_bitmap_replacements();
	// "rock" is in the archive, but no table entry names bitmap 1, so it gets no texture number.
	EXPECT_EQ(q1_tmap_nums[1], -1);
	expect_imported(3, r.entries[1]);
}

TEST_F(Q1Import, BitmapThatNoLongerFitsTheBlockEndsTheImport)
{
	second_game(6);
	// Not in rising order: b5 belongs to texture 6 and b4 to texture 370. That b5 is the one
	// without room shows that the block is filled in the order of the bitmaps, not of the
	// textures.
	const int q1_textures[] = {0, 9, 12, 370, 6, 7};
	std::set<int> targets;
	qtools::q1_pig_options o;
	// One entry more than the highest texture used, 370.
	o.textures.assign(371, 0);
	std::vector<pig_bitmap> q1;
	for (int k = 0; k < 6; ++k) {
		targets.insert(use_texture(q1_textures[k], k + 1));
		o.textures[static_cast<std::size_t>(q1_textures[k])] = static_cast<int16_t>(k + 1);
		// Four of 255 x 255 fill all but 39,900 bytes of the 300,000.
		q1.push_back(k == 5 ? plain("b6", 4, 4, k) : plain("b" + std::to_string(k + 1), 255, 255, k));
	}
	ASSERT_EQ(targets.size(), 6u);
	put_palette();
	const auto r = put_q1(q1, o);
	load_q1_bitmap_replacements();
	// The first four take 4 * 65,025 = 260,100 bytes, and the fifth would need another 65,025.
	EXPECT_TRUE(warned("No room for bitmap <b5>")) << all_warnings();
	for (int k = 1; k <= 4; ++k)
		expect_imported(k, r.entries[static_cast<std::size_t>(k - 1)]);
	expect_untouched(5);
	// b6 needs just 16 bytes and would still fit, but the import ends at the first bitmap that
	// does not.
	expect_untouched(6);
}

TEST_F(Q1Import, ImportingAgainFirstGivesBackTheBitmapsOfTheOldBlock)
{
	second_game(2);
	use_texture(0, 1);
	put_palette();
	const auto r = put_q1({plain("rock", 8, 8, 1)}, texture_0_is_bitmap_1());
	load_q1_bitmap_replacements();
	expect_imported(1, r.entries[0]);
	// Without a palette switch in between: nothing may keep pointing at the freed block.
	put_q1({plain("rock", 8, 8, 1)}, [] {
		// The archive has one bitmap, so a table that asks for bitmap 2 imports nothing. Bitmap 1
		// can then be right only if the second import gave it back to the second game's archive.
		qtools::q1_pig_options o;
		o.textures = {2};
		return o;
	}());
	load_q1_bitmap_replacements();
	expect_untouched(1);
}

// Every cut of a small archive either imports a bitmap whole or leaves it as it was.
TEST_F(Q1Import, TruncatedArchiveImportsWholeBitmapsOrNone)
{
	second_game(2);
	use_texture(0, 1);
	use_texture(9, 2);
	put_palette();
	qtools::q1_pig_options o;
	o.textures.assign(10, 0);
	o.textures[0] = 1, o.textures[9] = 2;
	// A sound makes the cuts below fall into sound data as well as into the counts, headers and
	// pixels.
	o.sounds = {{"snd", 5}};
	const auto r = qtools::write_q1_pig({plain("rock", 8, 8, 1), coded("grate", 16, 6, 2)}, o);
	// Runs from an empty file to one that lacks just its last byte.
	for (std::size_t cut = 0; cut < r.bytes.size(); ++cut) {
		// The bitmaps go back to the archive before the block is freed; the other way round they
		// would point at freed memory for a moment. Each cut then starts from the same state.
		piggy_new_pigfile("groupa.pig");
		free_bitmap_replacements();
		put("quelvor.pig", r.bytes.substr(0, cut));
		load_q1_bitmap_replacements();
		for (int k : {1, 2}) {
			const auto &mine = r.entries[static_cast<std::size_t>(k - 1)];
			// Both outcomes are allowed, since a cut behind a bitmap need not harm it. What must
			// not happen is a mixture, such as new sizes with missing pixels.
			ASSERT_TRUE(untouched_quiet(k, second.entries[static_cast<std::size_t>(k - 1)]) || imported_quiet(k, mine))
				<< "cut at " << cut << ", bitmap " << k;
		}
	}
}

struct list_case {
	const char *name;
	std::vector<std::string> lines;
	// Which list files exist: a plain one with either line ending, a scrambled one, or both with
	// different contents.
	enum { tbl, tbl_crlf, bin_crlf, both } files;
	std::map<std::string, int> expected;  // headers not named stay -1
};

class Q1TextureList : public Q1Import, public ::testing::WithParamInterface<list_case> {};

const std::vector<std::string> LIST_BITMAPS = {"rock", "grate", "LongName", "a", "b", "tail", "joined", "notatex", "ignored", "skip"};

// An archive of the bitmaps above (bitmap k + 1 is LIST_BITMAPS[k]), opened.
void open_list_archive(Q1Import &t, q1_archive &a)
{
	std::vector<pig_bitmap> b;
	// One pixel each, as just the names matter here.
	for (const std::string &n : LIST_BITMAPS)
		b.push_back(plain(n, 1, 1));
	t.put_q1(b);
	// A failed assertion leaves this helper, not the test that called it.
	ASSERT_TRUE(open_q1_archive(a));
}

TEST_P(Q1TextureList, NumbersTheTexturesItNames)
{
	const list_case &c = GetParam();
	qtools::q1_texture_list list;
	for (const std::string &l : c.lines)
		list.line(l);
	if (c.files == list_case::bin_crlf || c.files == list_case::both) {
		const auto bin = list.scrambled(true);
		ASSERT_TRUE(bin);
		put("bitmaps.bin", *bin);
	}
	// The plain list names just "grate", as texture 0. A result that has "rock" instead would show
	// that the scrambled file was preferred.
	if (c.files == list_case::both) {
		qtools::q1_texture_list other;
		other.line("$TEXTURES");
		other.line("grate");
		put("bitmaps.tbl", other.text());
	}
	if (c.files == list_case::tbl || c.files == list_case::tbl_crlf)
		put("bitmaps.tbl", list.text(c.files == list_case::tbl_crlf));
	q1_archive a;
	open_list_archive(*this, a);
	// 99 is no expected value, so the reader itself has to set the entries without a texture to
	// -1.
	std::fill(std::begin(q1_tmap_nums), std::end(q1_tmap_nums), 99);
	read_q1_tmap_nums_from_hog(a);
	for (std::size_t k = 0; k < LIST_BITMAPS.size(); ++k) {
		const auto it = c.expected.find(LIST_BITMAPS[k]);
		// Bitmap 0 is not one of the archive's, so name k belongs to map entry k + 1.
		EXPECT_EQ(q1_tmap_nums[k + 1], it == c.expected.end() ? -1 : it->second) << LIST_BITMAPS[k];
	}
	EXPECT_EQ(q1_tmap_nums[0], -1);
	// Together with entry 0 this checks that the reset covers the map from end to end.
	EXPECT_EQ(q1_tmap_nums[MAX_Q1_BITMAPS - 1], -1);
}

// Texture numbers 0, 2, 4, 5, 6, 7, 9, 10, 11 and 12 exist only in the first game; 1, 3 and 8
// do not, and their bitmaps get no number.
INSTANTIATE_TEST_SUITE_P(
	Lists, Q1TextureList,
	::testing::Values(
		list_case{"sections_and_clips",
		          {"; the list", "$TEXTURES", "rock.bbm", "skip.bbm", "grate", "$ECLIP clip_num=1 time=1 door.abm", "notatex.bbm",
		           "$WCLIP 5 x.abm", "$TEXTURES", "a.bbm", "$OBJBITMAP", "ignored.bbm", "$textures", "b.bbm"},
		          list_case::tbl,
		          {{"rock", 0}, {"grate", 2}, {"a", 5}}},
		list_case{"tokens_of_one_line", {"$TEXTURES rock.bbm skip=grate\ta"}, list_case::tbl, {{"rock", 0}, {"grate", 2}}},
		// The first token is cut at spaces and tabs only; a leading at sign is skipped.
		list_case{"first_token_and_at_sign", {"$TEXTURES", "@b", "grate=x", "a skip=rock.bbm"}, list_case::tbl,
		          {{"b", 0}, {"a", 2}, {"rock", 4}}},
		// A final backslash joins the next line, with no space between.
		list_case{"comments_and_joined_lines",
		          {"$TEXTURES", "; rock.bbm", "a.bbm ; grate.bbm", "b.bbm \\", "rock.bbm", "filler", "tail\\", "joined.bbm"},
		          list_case::tbl,
		          {{"a", 0}, {"rock", 2}}},
		list_case{"first_8_characters_in_any_case", {"$TEXTURES", "LONGNAME99.bbm", "x", "ROCK"}, list_case::tbl,
		          {{"LongName", 0}, {"rock", 2}}},
		list_case{"carriage_returns", {"$TEXTURES", "rock.bbm", "skip", "grate \\", "a"}, list_case::tbl_crlf, {{"rock", 0}, {"grate", 2}}},
		list_case{"scrambled", {"$TEXTURES", "rock.bbm", "skip", "grate \\", "a"}, list_case::bin_crlf, {{"rock", 0}, {"grate", 2}}},
		list_case{"plain_before_scrambled", {"$TEXTURES", "rock.bbm"}, list_case::both, {{"grate", 0}}}),
	[](const auto &info) { return std::string(info.param.name); });

// Every cut of a texture list numbers only bitmaps that the whole list numbers, the same way.
TEST_F(Q1Import, TruncatedTextureListNumbersASubset)
{
	// Ten textures, 0 to 9, with the unnamed ones as fillers. The clip then takes number 10,
	// "tail" 11 and "joined" 12.
	qtools::q1_texture_list list = list_for({{0, "rock"}, {2, "grate"}, {5, "a"}, {9, "b"}});
	list.clip("$ECLIP", "x.abm");
	list.textures({"tail", "joined"});
	const std::string text = list.text(true);
	put("bitmaps.tbl", text);
	q1_archive a;
	open_list_archive(*this, a);
	read_q1_tmap_nums_from_hog(a);
	// A copy, because each read below overwrites the map.
	const std::vector<int16_t> whole(std::begin(q1_tmap_nums), std::end(q1_tmap_nums));
	ASSERT_EQ(whole[1], 0);
	ASSERT_EQ(whole[7], 12) << "joined: 10 textures, a clip, tail";
	for (std::size_t cut = 0; cut < text.size(); ++cut) {
		put("bitmaps.tbl", text.substr(0, cut));
		read_q1_tmap_nums_from_hog(a);
		// A cut inside a name may lose that texture, but must not give its bitmap, or another one,
		// a different number.
		for (int k = 0; k < MAX_Q1_BITMAPS; ++k)
			ASSERT_TRUE(q1_tmap_nums[k] == -1 || q1_tmap_nums[k] == whole[static_cast<std::size_t>(k)]) << "cut " << cut << " bitmap " << k;
	}
}

TEST_F(Q1Import, ExtraBitmapsComeWithTheirOwnPixels)
{
	second_game(2);
	put_palette();
	pig_bitmap steel = growing("steel1", 64, 64);
	steel.avg_color = 99;
	const auto r = put_q1({plain("rbot061", 64, 64, 5), steel});
	// Extra bitmaps are numbered from here, behind those of the second game.
	const int first = Num_bitmap_files;

	// The name is found in any letter case. Numbers follow the order of the requests: "steel1" is
	// second in the archive but gets the first one.
	EXPECT_EQ(read_extra_bitmap_q1_pig("STEEL1").index, first);
	EXPECT_EQ(read_extra_bitmap_q1_pig("rbot061").index, first + 1);
	EXPECT_EQ(extra_bitmap_num, first + 2);
	// 0 means that no such bitmap was found; the count checked next shows that the attempt used up
	// no number.
	EXPECT_EQ(read_extra_bitmap_q1_pig("rbot063").index, 0);
	EXPECT_EQ(extra_bitmap_num, first + 2);
	// These bitmaps must work without the replacement block, which other imports free and fill
	// again.
	EXPECT_EQ(Bitmap_replacement_data, nullptr);

	const grs_bitmap &s = GameBitmaps[first];
	// The archive says 99, but unlike an imported texture an extra bitmap does not take the
	// average colour over.
	EXPECT_EQ(s.avg_color, 0);
	EXPECT_EQ(s.bm_flags, BM_FLAG_RLE);
	EXPECT_EQ(shown(s), converted(r.entries[1].pixels));
	EXPECT_GT(s32_at(s.bm_data), r.entries[1].data_size) << "grown in its own buffer";
	EXPECT_EQ(shown(GameBitmaps[first + 1]), converted(r.entries[0].pixels));
	// The second game's own count stays; extra_bitmap_num alone covers the added bitmaps.
	EXPECT_EQ(Num_bitmap_files, first);
}

TEST_F(Q1Import, ExtraBitmapWithoutAnArchiveIsNone)
{
	second_game(1);
	EXPECT_EQ(read_extra_bitmap_q1_pig("steel1").index, 0);
	// The caller gets bitmap 0 and one warning, and the test goes on without an archive.
	EXPECT_EQ(all_warnings(), "Warning: Failed loading quelvor.pig\n");
}

} // namespace
