// The bitmap archive: registering its bitmaps, paging them in through the cache with its
// flush-and-restart rules, "-lowmem" substitutes, the colour exchange of a few archive lengths,
// switching archives, and what a damaged archive does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "fatal.h"
#include "game/game.h"
#include "rle_codec.h"
#include "util/console.h"
#include "util/physfsx.h"

namespace {

using archive_test::coded;
using archive_test::page_in;
using archive_test::plain;
using archive_test::shown;
using qtools::pig_coding;

// The lambda takes an unsigned char because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string upper(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
	return s;
}

std::string lower(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return s;
}

class Piggy : public archive_test::archives {
protected:
	// Opens the archive and returns the text of the fatal error it ended in. An empty string means
	// that it opened.
	static std::string init_message(const char *name = "groupa.pig")
	{
		return fatal_message_of([name] { piggy_init_pigfile(name); });
	}
	// Checks that bitmap e.index is loaded and shows e's pixels.
	static void expect_loaded(const qtools::pig_entry &e)
	{
		// The flags must equal those recorded in GameBitmapFlags at registration, so paging in has
		// to restore them as well as clear the paged-out bit. The pixels are compared decoded,
		// which lets plain and coded entries share the check.
		const grs_bitmap &bm = GameBitmaps[e.index];
		EXPECT_FALSE(bm.bm_flags & BM_FLAG_PAGED_OUT) << e.registered_name;
		EXPECT_EQ(bm.bm_flags, GameBitmapFlags[e.index]) << e.registered_name;
		EXPECT_EQ(shown(bm), e.pixels) << e.registered_name;
	}
	static void expect_paged_out(int index)
	{
		// The flags are compared whole: a paged-out bitmap carries this one bit, and its real
		// flags wait in GameBitmapFlags. Its data pointer must be null, so that nothing is left
		// pointing into reused cache space.
		EXPECT_EQ(GameBitmaps[index].bm_flags, BM_FLAG_PAGED_OUT) << index;
		EXPECT_EQ(GameBitmaps[index].bm_data, nullptr) << index;
	}
};

// Each entry takes the format to an edge: frames 0, 1 and 63 of one name, a coded bitmap with
// two-byte row sizes, a width and a height above 255, a name of the full eight characters, and a
// bitmap without pixels.
std::vector<qtools::pig_bitmap> sample_bitmaps()
{
	std::vector<qtools::pig_bitmap> b = {
		plain("rock", 5, 3, 1),
		coded("door", 16, 16, 2, 0),
		coded("door", 16, 16, 3, 1),
		coded("door", 16, 16, 4, 63),
		coded("wall", 300, 2, 5, -1, pig_coding::rle_big),
		plain("tall", 1, 257, 6),
		plain("EIGHTCHR", 2, 2, 7),
		plain("empty", 0, 0),
	};
	// Bits outside the kept mask (0x10 paged out, 0x40, 0x80) must not survive.
	b[0].flags = 0x01 | 0x10 | 0x40 | 0x80;
	b[1].flags = 0x02 | 0x04;
	b[0].avg_color = 200;
	return b;
}

TEST_F(Piggy, RegistersEveryBitmapPagedOutAndPagesInItsPixels)
{
	qtools::pig_result pig = put_pig("groupa.pig", sample_bitmaps());
	SCOPED_TRACE(pig.manifest());
	ASSERT_EQ(init_message(), "");
	// Slot 0 belongs to the placeholder, so the count is one more than the archive's and its
	// bitmaps start at index 1.
	EXPECT_EQ(Num_bitmap_files, 1 + static_cast<int>(pig.entries.size()));
	EXPECT_EQ(Piggy_bitmap_cache_size, PIGGY_BITMAP_CACHE_SIZE);
	EXPECT_EQ(std::string(Current_pigfile), "groupa.pig");
	for (const qtools::pig_entry &e : pig.entries) {
		SCOPED_TRACE(e.registered_name);
		const grs_bitmap &bm = GameBitmaps[e.index];
		EXPECT_EQ(bm.bm_w, e.width);
		EXPECT_EQ(bm.bm_h, e.height);
		EXPECT_EQ(bm.bm_rowsize, e.width);
		expect_paged_out(e.index);
		EXPECT_EQ(bm.avg_color, e.avg_color);
		// The mask 0x2f keeps bits 0 to 3 and bit 5. The rock's flags are 0xd1 in the file, and
		// 0xd1 & 0x2f leaves 0x01.
		EXPECT_EQ(GameBitmapFlags[e.index], e.flags & 0x2f);
		EXPECT_EQ(GameBitmapOffset[e.index], e.file_offset);
		// Names are kept in lower case, and the search below is made in capitals, so it has to
		// ignore case.
		EXPECT_EQ(std::string(AllBitmaps[e.index]), lower(e.registered_name));
		EXPECT_EQ(piggy_find_bitmap(upper(e.registered_name).c_str()).index, e.index);
	}
	// Index 0 is the answer for a name that is not found: a frame that does not exist, an unknown
	// name, and a ninth character after a full-length name. The placeholder's own name gives 0 as
	// well.
	EXPECT_EQ(piggy_find_bitmap("door#2").index, 0);
	EXPECT_EQ(piggy_find_bitmap("nothing").index, 0);
	EXPECT_EQ(piggy_find_bitmap("EIGHTCHRS").index, 0);
	EXPECT_EQ(piggy_find_bitmap("Bogus").index, 0);

	int used = 0;
	// Everything is paged in before the pixels are checked in a second pass, so a bitmap that
	// wrote over an earlier one's cache space would be caught.
	for (const qtools::pig_entry &e : pig.entries) {
		page_in(e.index);
		used += e.data_size;
	}
	for (const qtools::pig_entry &e : pig.entries)
		expect_loaded(e);
	// The blocks lie end to end in the cache, so its fill is exactly the sum of their stored
	// sizes.
	EXPECT_EQ(Piggy_bitmap_cache_next, used);
	EXPECT_EQ(piggy_page_flushed, 0);
	// Any pause of the game clock taken for reading must have been undone.
	EXPECT_EQ(time_paused, 0);
}

TEST_F(Piggy, PlaceholderIsBlueWithRedDiagonals)
{
	// The placeholder is there before any archive is opened.
	const grs_bitmap &bogus = GameBitmaps[0];
	ASSERT_EQ(bogus.bm_w, 64);
	ASSERT_EQ(bogus.bm_h, 64);
	// In the cube palette pure blue is entry 5 and pure red entry 180.
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x)
			ASSERT_EQ(bogus.bm_data[y * 64 + x], x == y || x == 63 - y ? 180 : 5) << x << "," << y;
	EXPECT_EQ(std::string(AllBitmaps[0]), "bogus");
	// An offset of 0 marks a bitmap that does not come from the archive, which is how page_in
	// knows to leave it alone.
	EXPECT_EQ(GameBitmapOffset[0], 0);
	EXPECT_EQ(Num_bitmap_files, 1);
	EXPECT_EQ(bogus_sound.length, 4096);
	EXPECT_EQ(bogus_sound.data, bogus_data);
}

TEST_F(Piggy, RequestsOutsideTheArchiveAreIgnoredAndALoadedBitmapIsNotReadAgain)
{
	put_pig("groupa.pig", {plain("rock", 4, 4)});
	ASSERT_EQ(init_message(), "");
	grs_bitmap own{};
	gr_init_bitmap(&own, BM_LINEAR, 0, 0, 2, 2, 2, bogus_data);
	// Registered after the one archive bitmap, this gets index 2. It has data of its own and no
	// place in the file.
	const int own_index = piggy_register_bitmap(own, "own").index;
	// These are the placeholder, the program's own bitmap, the first unused index, the first one
	// past the table, and the largest 16-bit value.
	for (int index : {0, own_index, own_index + 1, MAX_BITMAP_FILES, 65535}) {
		page_in(index);
		EXPECT_EQ(Piggy_bitmap_cache_next, 0) << index;
	}
	EXPECT_EQ(GameBitmaps[0].bm_data, bogus_data);
	EXPECT_EQ(GameBitmaps[own_index].bm_data, bogus_data);

	page_in(1);
	uint8_t *first = GameBitmaps[1].bm_data;
	ASSERT_NE(first, nullptr);
	first[0] ^= 0xff;  // a second read would restore it
	page_in(1);
	EXPECT_EQ(GameBitmaps[1].bm_data, first);
	// The 4x4 bitmap takes 16 bytes, counted once despite two requests.
	EXPECT_EQ(Piggy_bitmap_cache_next, 16);
	EXPECT_NE(first[0], qtools::pattern_pixels(4, 4, 1)[0]);
}

TEST_F(Piggy, TheDemoArchiveStandsInForAMissingOne)
{
	qtools::pig_result pig = put_pig("q2demo.pig", {plain("demo", 3, 3)});
	ASSERT_EQ(init_message(), "");
	// The name kept is the one asked for, not that of the demo file actually read, so later
	// switches compare against the request.
	EXPECT_EQ(std::string(Current_pigfile), "groupa.pig");
	EXPECT_EQ(piggy_find_bitmap("demo").index, 1);
	page_in(1);
	expect_loaded(pig.entries[0]);
}

TEST_F(Piggy, AFullTableLoads)
{
	// With the placeholder in slot 0, this many bitmaps fill the table exactly. They have no
	// pixels, which keeps the archive small.
	std::vector<qtools::pig_bitmap> many(MAX_BITMAP_FILES - 1, plain("x", 0, 0));
	for (std::size_t i = 0; i < many.size(); ++i)
		many[i].name = "b" + std::to_string(i);
	put_pig("groupa.pig", many);
	ASSERT_EQ(init_message(), "");
	EXPECT_EQ(Num_bitmap_files, MAX_BITMAP_FILES);
	// The names count from 0 and the indexes from 1, so b2618 is the last bitmap and sits in the
	// last slot, 2619.
	EXPECT_EQ(piggy_find_bitmap("b2618").index, 2619);
}

// One damaged archive and the fatal text that opening it must give. Empty bytes mean that no file
// is written at all.
struct open_failure {
	const char *name;
	std::string bytes;
	const char *message;
};

// GoogleTest prints parameters through this overload; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const open_failure &c, std::ostream *os)
{
	*os << c.name;
}

// Writes v over four bytes, lowest byte first, and returns the changed copy; the caller's string
// stays as it was. The four bytes must already exist, as the string is not extended.
std::string with_int_at(std::string bytes, std::size_t at, int32_t v)
{
	for (int k = 0; k < 4; ++k)
		bytes[at + k] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
	return bytes;
}

// An archive starts with a 4-byte signature, a 4-byte version and a 4-byte count. Headers of 18
// bytes follow, each ending in a 4-byte data offset at 14, and then the data, from whose start the
// offsets count.
std::vector<open_failure> open_failures()
{
	const std::string two = qtools::write_pig({plain("one", 2, 2), plain("two", 2, 2)}).bytes;
	const std::string far = qtools::write_pig({plain("far", 2, 2)}).bytes;
	qtools::pig_bitmap negative = plain("neg", 2, 2);
	negative.data_offset = -1;
	qtools::pig_bitmap beyond = plain("beyond", 2, 2);
	beyond.data_offset = 5;  // the data is 4 bytes: one byte past the end
	// The cuts and patches follow that layout. A cut at 10 halves the count, and one at 12 + 18 +
	// 16 halves the second header's offset. A count of 3 makes the reader take the 8 pixel bytes
	// as a third header and run out. An offset of INT32_MAX would overflow 32 bits once the start
	// of the data is added.
	return {
		{"missing", "", "Error: Cannot load required file <groupa.pig>"},
		{"wrong_signature", "TPIX" + two.substr(4), "Error: Cannot load required file <groupa.pig>"},
		{"wrong_version", with_int_at(two, 4, 3), "Error: Cannot load required file <groupa.pig>"},
		{"only_a_signature", two.substr(0, 6), "Error: Cannot load required file <groupa.pig>"},
		{"no_count", two.substr(0, 10), "Error: Error reading int in PHYSFSX_readInt()"},
		{"count_over_capacity", with_int_at(two, 8, MAX_BITMAP_FILES),
		 "Error: Bad bitmap count (2620) in <groupa.pig>.  Max is 2619."},
		{"negative_count", with_int_at(two, 8, -1), "Error: Bad bitmap count (-1) in <groupa.pig>.  Max is 2619."},
		{"count_beyond_the_headers", with_int_at(two, 8, 3), "Error: Error reading byte in PHYSFSX_readByte()"},
		{"header_cut_in_its_offset", two.substr(0, 12 + 18 + 16), "Error: Error reading int in PHYSFSX_readInt()"},
		{"negative_offset", qtools::write_pig({negative}).bytes, "Error: Bad data offset (-1) of bitmap <neg> in <groupa.pig>"},
		{"offset_past_the_end", qtools::write_pig({beyond}).bytes,
		 "Error: Bad data offset (5) of bitmap <beyond> in <groupa.pig>"},
		{"offset_beyond_32_bits", with_int_at(far, 12 + 14, INT32_MAX),
		 "Error: Bad data offset (2147483647) of bitmap <far> in <groupa.pig>"},
	};
}

class PiggyOpenFailure : public Piggy, public ::testing::WithParamInterface<open_failure> {};

TEST_P(PiggyOpenFailure, StopsWithItsMessage)
{
	// Without a file the case tests the missing archive; the fixture provides none itself.
	if (!GetParam().bytes.empty())
		put("groupa.pig", GetParam().bytes);
	EXPECT_EQ(init_message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Archives, PiggyOpenFailure, ::testing::ValuesIn(open_failures()),
                         [](const auto &info) { return std::string(info.param.name); });

// An archive that opens without complaint but fails when its first bitmap is paged in, with the
// cache size to use.
struct page_failure {
	const char *name;
	int cache_size;
	std::string bytes;
	const char *message;
};

void PrintTo(const page_failure &c, std::ostream *os)
{
	*os << c.name;
}

std::vector<page_failure> page_failures()
{
	qtools::pig_bitmap at_end = coded("atend", 4, 4);
	// The archive is written once just to learn the coded block's size. As it is the only data, an
	// offset of that size points right at the end of the file.
	const int block = static_cast<int>(qtools::write_pig({at_end}).entries[0].data_size);
	at_end.data_offset = block;  // the size field lies right at the end of the file
	qtools::pig_bitmap three_bytes = coded("short", 4, 4);
	// Three bytes remain from here, one short of the 4-byte size field that starts a coded block.
	three_bytes.data_offset = block - 3;
	const std::string rle = qtools::write_pig({coded("tiny", 4, 4)}).bytes;
	const std::string big_rle = qtools::write_pig({coded("bigrle", 64, 64)}).bytes;
	// Taking off the 12 bytes before the headers and the single 18-byte header leaves the size of
	// the coded block.
	const int big_rle_size = static_cast<int>(big_rle.size()) - 12 - 18;
	// A bitmap must be smaller than the cache: 64 x 64 = 4096 bytes in a cache of 4096 is refused,
	// and so is a coded block of exactly the cache's size. The coded size counts its own four
	// bytes, so 3 is impossible. The cut plain bitmap keeps 63 of its 64 pixels.
	return {
		{"size_of_a_coded_bitmap_at_the_end", 0, qtools::write_pig({at_end}).bytes,
		 "Error: Error reading int in PHYSFSX_readInt()"},
		{"size_of_a_coded_bitmap_cut", 0, qtools::write_pig({three_bytes}).bytes,
		 "Error: Error reading int in PHYSFSX_readInt()"},
		{"coded_block_cut", 0, rle.substr(0, rle.size() - 1), "Error: Cannot read bitmap <tiny> from <groupa.pig>"},
		{"plain_pixels_cut", 0, qtools::write_pig({plain("cut", 8, 8)}).bytes.substr(0, 12 + 18 + 63),
		 "Error: Cannot read bitmap <cut> from <groupa.pig>"},
		{"coded_size_below_its_own_field", 0, with_int_at(rle, 12 + 18, 3),
		 "Error: Bad data size (3) of bitmap <tiny> in <groupa.pig>"},
		{"negative_coded_size", 0, with_int_at(rle, 12 + 18, -100),
		 "Error: Bad data size (-100) of bitmap <tiny> in <groupa.pig>"},
		{"plain_bitmap_as_large_as_the_cache", 4096, qtools::write_pig({plain("big", 64, 64)}).bytes,
		 "Error: Bitmap <big> does not fit in the bitmap cache"},
		{"coded_bitmap_as_large_as_the_cache", big_rle_size, big_rle, "Error: Bitmap <bigrle> does not fit in the bitmap cache"},
		{"coded_size_beyond_any_cache", 0, with_int_at(rle, 12 + 18, INT32_MAX),
		 "Error: Bitmap <tiny> does not fit in the bitmap cache"},
		{"largest_bitmap_of_the_format", 0, qtools::write_pig({plain("huge", 4095, 4095)}).bytes,
		 "Error: Bitmap <huge> does not fit in the bitmap cache"},
	};
}

class PiggyPageFailure : public Piggy, public ::testing::WithParamInterface<page_failure> {};

TEST_P(PiggyPageFailure, StopsWithItsMessageInsteadOfLooping)
{
	piggy_set_cache_size(GetParam().cache_size);
	put("groupa.pig", GetParam().bytes);
	// Opening reads just the headers, so it must succeed here; the fault lies in the data that
	// page_in reads.
	ASSERT_EQ(init_message(), "");
	EXPECT_EQ(fatal_message_of([] { page_in(1); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PiggyPageFailure, ::testing::ValuesIn(page_failures()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Piggy, AFullCacheIsEmptiedAndFilledAgainFromTheFront)
{
	// Each bitmap takes 30 x 10 = 300 bytes. Three fill 900 of the 1000, and a fourth would end at
	// 1200, so it forces the flush.
	piggy_set_cache_size(1000);
	qtools::pig_result pig = put_pig("groupa.pig", {plain("a", 30, 10, 1), plain("b", 30, 10, 2), plain("c", 30, 10, 3),
	                                               plain("d", 30, 10, 4)});
	ASSERT_EQ(init_message(), "");
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	EXPECT_EQ(Piggy_bitmap_cache_next, 900);
	EXPECT_EQ(piggy_page_flushed, 0);

	page_in(4);
	EXPECT_EQ(piggy_page_flushed, 1);
	for (int i = 1; i <= 3; ++i)
		expect_paged_out(i);
	// After the flush, filling starts again at the front, so the fourth bitmap sits where the
	// first one was.
	EXPECT_EQ(GameBitmaps[4].bm_data, Piggy_bitmap_cache_data);
	EXPECT_EQ(Piggy_bitmap_cache_next, 300);
	expect_loaded(pig.entries[3]);

	// A bitmap thrown out can be asked for again; it goes behind the fourth, which stays loaded.
	page_in(1);
	EXPECT_EQ(GameBitmaps[1].bm_data, Piggy_bitmap_cache_data + 300);
	expect_loaded(pig.entries[0]);
	expect_loaded(pig.entries[3]);

	// Starting a level empties the cache too and counts as a flush, although there was still room.
	piggy_load_level_data();
	EXPECT_EQ(piggy_page_flushed, 2);
	EXPECT_EQ(Piggy_bitmap_cache_next, 0);
	expect_paged_out(1);
	expect_paged_out(4);
	// The placeholder's pixels lie outside the cache, so a flush does not touch them.
	EXPECT_EQ(GameBitmaps[0].bm_data, bogus_data);
}

// A coded bitmap loaded behind a plain one of `plain_size` bytes into a cache that leaves no
// room behind it for another of its size.
struct restart_case {
	const char *name;
	int plain_size;
	int cache_minus_block;  // cache size minus the coded bitmap's block size, times two
};

void PrintTo(const restart_case &c, std::ostream *os)
{
	*os << c.name;
}

class PiggyRestart : public Piggy, public ::testing::WithParamInterface<restart_case> {};

TEST_P(PiggyRestart, CodedBitmapWithoutRoomBehindItMovesToTheFrontOnce)
{
	qtools::pig_bitmap rle = coded("rle", 20, 20, 9);
	// The coded size is not known beforehand, so a throwaway archive is written to measure it.
	const int z = qtools::write_pig({rle}).entries[0].data_size;
	// The plain bitmap takes 5 bytes, so the coded block of z bytes ends at z + 5, and a second
	// one would end at 2z + 5, past the cache in each case. From the front, two blocks fit in 2z +
	// 3, fit exactly in 2z, and do not fit in 2z - 1.
	const int cache = 2 * z - GetParam().cache_minus_block;
	ASSERT_LT(GetParam().plain_size + z, cache) << "the coded bitmap must fit behind the plain one";
	piggy_set_cache_size(cache);
	qtools::pig_result pig = put_pig("groupa.pig", {plain("p", GetParam().plain_size, 1), rle});
	ASSERT_EQ(init_message(), "");
	page_in(1);
	page_in(2);
	// A single flush is expected even when the front has no room for two blocks either. Flushing
	// again on the same condition would never end.
	EXPECT_EQ(piggy_page_flushed, 1);
	expect_paged_out(1);
	EXPECT_EQ(GameBitmaps[2].bm_data, Piggy_bitmap_cache_data);
	EXPECT_EQ(Piggy_bitmap_cache_next, z);
	expect_loaded(pig.entries[1]);
}

INSTANTIATE_TEST_SUITE_P(Caches, PiggyRestart,
                         ::testing::Values(restart_case{"room_for_two_at_the_front", 5, -3},
                                           restart_case{"no_room_for_two_even_at_the_front", 5, 1},
                                           restart_case{"exactly_two_at_the_front", 5, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Piggy, LowMemoryLoadsTheSubstituteInItsPlace)
{
	GameArg.SysLowMemory = 1;
	qtools::pig_result pig = put_pig("groupa.pig", {plain("a", 8, 8, 1), plain("b", 4, 4, 2), plain("c", 6, 6, 3)});
	ASSERT_EQ(init_message(), "");
	EXPECT_EQ(Piggy_bitmap_cache_size, PIGGY_BITMAP_CACHE_SIZE_LOWMEM);
	// GameBitmapXlat names the bitmap to load in place of another, so slot 3 is to get a.
	GameBitmapXlat[3] = 1;
	GameBitmapXlat[2] = MAX_BITMAP_FILES - 1;  // no such bitmap: b stands for itself

	page_in(3);
	expect_loaded(pig.entries[0]);
	// The slot takes over the substitute's size and shares its cached pixels, so one copy serves
	// both: the width is 8, not c's own 6.
	EXPECT_EQ(GameBitmaps[3].bm_data, GameBitmaps[1].bm_data);
	EXPECT_EQ(GameBitmaps[3].bm_w, 8);
	EXPECT_EQ(Piggy_bitmap_cache_next, 64);  // c itself was never read
	page_in(2);
	expect_loaded(pig.entries[1]);
	// The unusable substitute is passed over and b's own 4 x 4 pixels are added behind a's 64
	// bytes.
	EXPECT_EQ(Piggy_bitmap_cache_next, 64 + 16);

	piggy_bitmap_page_out_all();
	// A slot that borrowed its pixels must be paged out as well, or it would keep pointing into
	// the emptied cache.
	expect_paged_out(3);
}

TEST_F(Piggy, WithoutLowMemoryTheSubstitutesAreIgnored)
{
	qtools::pig_result pig = put_pig("groupa.pig", {plain("a", 8, 8, 1), plain("b", 4, 4, 2)});
	ASSERT_EQ(init_message(), "");
	GameBitmapXlat[2] = 1;
	page_in(2);
	expect_loaded(pig.entries[1]);
	// The named substitute is not even read when low memory is off.
	expect_paged_out(1);
}

// Archives of these lengths store colours 0 and 255 exchanged; one byte longer they do not.
struct length_case {
	long length;
	bool exchanged;
};

void PrintTo(const length_case &c, std::ostream *os)
{
	*os << c.length;
}

class PiggyColourExchange : public Piggy, public ::testing::WithParamInterface<length_case> {};

TEST_P(PiggyColourExchange, FollowsTheArchiveLength)
{
	// Stored 0 becomes a lone 255, which takes two bytes coded: the block grows as it is loaded.
	std::vector<uint8_t> lone(64);
	// The pixels repeat 255, 0, 17, which leaves no runs, so both exchanged colours stand alone
	// throughout the block.
	for (std::size_t i = 0; i < lone.size(); ++i)
		lone[i] = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : 17;
	// The second bitmap tests the exchange without coding, with 1 and 254 as neighbours that must
	// not change. The third follows in the cache and would come out damaged if the first block
	// grew beyond the space counted for it.
	std::vector<qtools::pig_bitmap> bitmaps = {
		{.name = "lone", .width = 8, .height = 8, .pixels = lone, .coding = pig_coding::rle},
		{.name = "flat", .width = 4, .height = 4, .pixels = std::vector<uint8_t>{0, 255, 1, 254, 0, 0, 255, 255, 3, 0, 255, 9, 9, 9, 9, 0}},
		coded("after", 10, 10, 4),
	};
	// The file is written with both colours exchanged and padded to the length under test; the
	// contents are alike in all cases, so the length alone decides.
	qtools::pig_result pig = put_pig("groupa.pig", bitmaps,
	                                 {.swapped_colors = true, .pad_to = static_cast<std::size_t>(GetParam().length)});
	ASSERT_EQ(get("groupa.pig").size(), static_cast<std::size_t>(GetParam().length));
	ASSERT_EQ(init_message(), "");
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	for (const qtools::pig_entry &e : pig.entries) {
		std::vector<uint8_t> expected = e.pixels;
		// When the length does not match, the stored values come through as they are, so the
		// expectation is exchanged instead. Each pixel is tested once, so a 0 turned into 255 is
		// not turned back.
		if (!GetParam().exchanged)
			for (uint8_t &p : expected)
				p = p == 0 ? 255 : p == 255 ? 0 : p;
		EXPECT_EQ(shown(GameBitmaps[e.index]), expected) << e.registered_name;
	}
}

INSTANTIATE_TEST_SUITE_P(Lengths, PiggyColourExchange,
                         ::testing::Values(length_case{4832403, true}, length_case{4909916, true},
                                           length_case{4923425, true}, length_case{4929684, true},
                                           length_case{4969035, true}, length_case{5013035, true},
                                           length_case{5013036, false}),
                         [](const auto &info) { return std::to_string(info.param.length); });

TEST_F(Piggy, SwitchingToTheOpenArchiveDoesNothingUnlessBitmapsWereReplaced)
{
	qtools::pig_result pig = put_pig("groupa.pig", {plain("a", 8, 8, 1)});
	ASSERT_EQ(init_message(), "");
	page_in(1);
	uint8_t *data = GameBitmaps[1].bm_data;
	// The open archive is recognised whatever the case of its name, so the loaded bitmap keeps its
	// address and nothing is flushed.
	piggy_new_pigfile("GroupA.PIG");
	EXPECT_EQ(GameBitmaps[1].bm_data, data);
	EXPECT_EQ(piggy_page_flushed, 0);

	// A pointer that is set means that bitmaps were replaced. The same archive then has to be read
	// again to bring its own back.
	Bitmap_replacement_data = static_cast<uint8_t *>(std::malloc(16));
	piggy_new_pigfile("groupa.pig");
	expect_paged_out(1);
	page_in(1);
	expect_loaded(pig.entries[0]);
}

TEST_F(Piggy, SwitchingArchivesGivesEveryBitmapTheNewArchivesSizeAndPixels)
{
	put_pig("groupa.pig", {plain("a", 8, 8, 1), coded("b", 4, 4, 2), plain("c", 2, 2, 3)});
	ASSERT_EQ(init_message(), "");
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	// The same list in other sizes and pixels, one renamed, and one bitmap more than the first.
	qtools::pig_bitmap renamed = plain("Cnew", 3, 3, 13);
	renamed.flags = 0x01;
	// The kind of storage changes as well: a goes from plain to coded and b from coded to plain,
	// so the old flags must not survive.
	qtools::pig_result other = put_pig(
		"groupb.pig", {coded("a", 6, 5, 11), plain("b", 9, 2, 12), renamed, plain("extra", 2, 2, 14)});
	piggy_new_pigfile("GROUPB.pig");
	EXPECT_EQ(std::string(Current_pigfile), "groupb.pig");
	// The first archive fixes how many slots there are. The fourth bitmap of the new one gets
	// neither a slot nor a name.
	EXPECT_EQ(Num_bitmap_files, 4);
	EXPECT_EQ(piggy_find_bitmap("extra").index, 0);
	// Slot 3 now answers to its new name alone, while its index stays the same.
	EXPECT_EQ(piggy_find_bitmap("c").index, 0);
	EXPECT_EQ(piggy_find_bitmap("CNEW").index, 3);
	EXPECT_EQ(piggy_find_bitmap("a").index, 1);
	// The loop covers the three entries that have slots and leaves out the extra one. Sizes,
	// offsets and flags must be the new ones before anything is paged in.
	for (int i = 0; i < 3; ++i) {
		const qtools::pig_entry &e = other.entries[i];
		expect_paged_out(e.index);
		EXPECT_EQ(GameBitmaps[e.index].bm_w, e.width);
		EXPECT_EQ(GameBitmapOffset[e.index], e.file_offset);
		EXPECT_EQ(GameBitmapFlags[e.index], e.flags & 0x2f);
	}
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	for (int i = 0; i < 3; ++i)
		expect_loaded(other.entries[i]);
}

// The second archive stops after its first bitmap, well before where the first archive kept the
// others: those slots show the placeholder, said once, until an archive that has them again.
TEST_F(Piggy, SwitchingToAShorterArchiveGivesTheMissingSlotsThePlaceholder)
{
	// The console keeps lines from earlier tests, so it is wiped before the message is counted.
	std::memset(con_buffer, 0, sizeof con_buffer);
	const std::vector<qtools::pig_bitmap> three = {plain("a", 8, 8, 1), coded("b", 30, 30, 2), plain("c", 40, 40, 3)};
	const qtools::pig_result first = put_pig("groupa.pig", three);
	ASSERT_EQ(init_message(), "");
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	const qtools::pig_result shorter = put_pig("groupb.pig", {plain("a", 4, 4, 11)});
	// Neither the switch nor the later requests for the missing bitmaps may be fatal.
	ASSERT_EQ(fatal_message_of([] { piggy_new_pigfile("groupb.pig"); }), "");
	EXPECT_EQ(fatal_message_of([] {
		          for (int i = 1; i <= 3; ++i)
			          page_in(i);
	          }),
	          "");
	expect_loaded(shorter.entries[0]);
	for (int i : {2, 3}) {
		SCOPED_TRACE(i);
		EXPECT_EQ(GameBitmaps[i].bm_data, bogus_data);
		EXPECT_EQ(GameBitmaps[i].bm_w, BOGUS_BITMAP_SIZE);
		EXPECT_EQ(GameBitmaps[i].bm_h, BOGUS_BITMAP_SIZE);
		EXPECT_EQ(GameBitmaps[i].bm_flags, 0);
		// The offset of 0 makes page_in pass these slots by, so nothing is read at the old
		// archive's positions.
		EXPECT_EQ(GameBitmapOffset[i], 0);
	}
	// The slots and their names stay, because the rest of the game refers to bitmaps by index.
	EXPECT_EQ(Num_bitmap_files, 4);
	EXPECT_EQ(piggy_find_bitmap("c").index, 3);
	const std::string said = "Bitmap archive <groupb.pig> has 1 bitmaps, the first had 3: the rest show the placeholder";
	int times = 0;
	for (const console_buffer &line : con_buffer)
		times += said == line.line;
	EXPECT_EQ(times, 1);

	// Returning to the full archive must give slots 2 and 3 their sizes, offsets and flags back,
	// not just their pixels.
	piggy_new_pigfile("groupa.pig");
	for (int i = 1; i <= 3; ++i)
		page_in(i);
	for (const qtools::pig_entry &e : first.entries)
		expect_loaded(e);
}

TEST_F(Piggy, SwitchingBeforeAnyArchiveOpensTheFirst)
{
	qtools::pig_result pig = put_pig("groupc.pig", {plain("a", 3, 3, 1), plain("b", 3, 3, 2)});
	piggy_new_pigfile("GROUPC.PIG");
	// With nothing open yet, the switch does the work of piggy_init_pigfile and builds the list:
	// two bitmaps and the placeholder make 3.
	EXPECT_EQ(Pigfile_initialized, 1);
	EXPECT_EQ(Num_bitmap_files, 3);
	page_in(2);
	expect_loaded(pig.entries[1]);
}

TEST_F(Piggy, SwitchingFallsBackToTheDemoArchiveAndStopsWithoutOne)
{
	put_pig("groupa.pig", {plain("a", 3, 3, 1)});
	qtools::pig_result demo = put_pig("q2demo.pig", {plain("a", 2, 2, 5)});
	ASSERT_EQ(init_message(), "");
	// There is no such file, so the demo archive's 2x2 bitmap replaces the 3x3 one in the same
	// slot.
	piggy_new_pigfile("groupd.pig");
	page_in(1);
	expect_loaded(demo.entries[0]);

	PHYSFS_delete("q2demo.pig");
	EXPECT_EQ(fatal_message_of([] { piggy_new_pigfile("groupe.pig"); }), "Error: Cannot open correct version of <groupe.pig>");
	// This file exists, but its version field is zero. With no demo archive left, it is refused
	// with the same message as a missing one.
	put("groupf.pig", "TPIG" + std::string(8, '\0'));
	EXPECT_EQ(fatal_message_of([] { piggy_new_pigfile("groupf.pig"); }), "Error: Cannot open correct version of <groupf.pig>");
}

// The sums of red, green and blue over pixels that are neither 255 nor grey, from a palette
// set by hand.
TEST_F(Piggy, AverageColourSumsTheColouredPixels)
{
	auto set = [](int i, int r, int g, int b) {
		gr_palette[i * 3] = static_cast<uint8_t>(r);
		gr_palette[i * 3 + 1] = static_cast<uint8_t>(g);
		gr_palette[i * 3 + 2] = static_cast<uint8_t>(b);
	};
	set(1, 10, 20, 30);
	set(2, 7, 7, 7);
	set(3, 0, 0, 1);
	set(255, 40, 0, 0);
	// Colour 1 occurs three times and gives 30, 60 and 90, and colour 3 adds 1 to blue, making 91.
	// Colour 2 is grey and adds nothing. Colour 255 is given a strong red so that counting it by
	// mistake would show.
	const std::vector<uint8_t> pixels = {1, 1, 2, 3, 255, 1};
	for (pig_coding coding : {pig_coding::plain, pig_coding::rle, pig_coding::rle_big}) {
		SCOPED_TRACE(static_cast<int>(coding));
		// Each coding starts from empty tables, so the bitmap gets index 1 again and no sums are
		// left from the round before.
		piggy_close();
		piggy_init_tables();
		put_pig("groupa.pig", {{.name = "c", .width = 2, .height = 3, .pixels = pixels, .coding = coding}});
		ASSERT_EQ(init_message(), "");
		page_in(1);
		const int32_t *rgb = GameBitmaps[1].avg_color_rgb;
		EXPECT_EQ(rgb[0], 30);
		EXPECT_EQ(rgb[1], 60);
		EXPECT_EQ(rgb[2], 91);
	}
	grs_bitmap empty{};
	// The sums start out nonzero, so a bitmap without pixels has to have zeros written for it.
	int32_t sums[3] = {1, 2, 3};
	compute_average_rgb(&empty, sums);
	EXPECT_EQ(sums[0] | sums[1] | sums[2], 0);
}

// The sums as the rows expand: each row decoded over pixels of 255, which count for nothing,
// until a row that does not decode.
void expanded_sums(const grs_bitmap &bm, int32_t *rgb)
{
	rgb[0] = rgb[1] = rgb[2] = 0;
	const uint8_t *block = bm.bm_data;
	const bool big = bm.bm_flags & BM_FLAG_RLE_BIG;
	// The size is stored lowest byte first and includes its own four bytes.
	const long total = block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24;
	// The rows begin behind the size and the table of row sizes, which has one byte per row, or
	// two in the big form: for 6 rows at 10 or at 16.
	long offset = 4 + (big ? 2 : 1) * bm.bm_h;
	std::vector<uint8_t> row(static_cast<std::size_t>(bm.bm_w));
	for (int y = 0; y < bm.bm_h && offset < total; ++y) {
		const long size = big ? block[4 + 2 * y] | block[5 + 2 * y] << 8 : block[4 + y];
		// The row is refilled each time; otherwise pixels that a damaged row does not reach would
		// keep the previous row's colours and be counted again.
		std::fill(row.begin(), row.end(), 255);
		// The row's size is limited to what the block has left, so a false size cannot make the
		// decoder read past the stated end.
		const int used = gr_rle_decode(block + offset, static_cast<int>(std::min(size, total - offset)), row.data(), bm.bm_w);
		for (uint8_t c : row) {
			const uint8_t *p = gr_palette + 3 * c;
			if (c != 255 && !(p[0] == p[1] && p[1] == p[2]))
				for (int k = 0; k < 3; ++k)
					rgb[k] += p[k];
		}
		// The return comes after the summing, because the pixels decoded before the damage still
		// count.
		if (used < 0)
			return;
		offset += size;
	}
}

// Summed from the runs without expanding them, and the same as the expanded rows give, also for
// damaged blocks.
TEST_F(Piggy, AverageColourOfACodedBitmapIsThatOfItsExpandedRows)
{
	const int w = 40, h = 6;
	struct damage {
		const char *name;
		bool big;
		std::function<void(std::vector<uint8_t> &)> apply;
	};
	// In the one-byte form, row 2 starts behind 4 bytes of size, 6 row sizes and rows 0 and 1,
	// which is the index that gets the overlong run. In the big form, b[6] is the low byte of row
	// 1's size, so that row is cut to a single byte.
	const damage cases[] = {
		{"whole", false, [](auto &) {}},
		{"whole_big", true, [](auto &) {}},
		// Row 2's first code a run of 31 more than the row holds: what fits counts.
		{"run_past_the_row", false, [](auto &b) { b[4 + 6 + b[4] + b[5]] = 0xff; }},
		{"stated_size_inside_a_row", false, [](auto &b) { b[0] = static_cast<uint8_t>(4 + 6 + b[4] + 3); }},
		{"row_without_its_end", true, [](auto &b) { b[6] = 1; }},
	};
	for (const damage &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> block = qtools::rle_encode_block(qtools::pattern_pixels(w, h, 3), w, h, c.big);
		c.apply(block);
		grs_bitmap bm;
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, block.data());
		// The bitmap points straight into the block, so these flags are all that says how to read
		// it. They are set after gr_init_bitmap, which prepares the rest.
		bm.bm_flags = static_cast<uint8_t>(BM_FLAG_RLE | (c.big ? BM_FLAG_RLE_BIG : 0));
		int32_t want[3], got[3];
		expanded_sums(bm, want);
		compute_average_rgb(&bm, got);
		// This guards against a comparison that passes because both sides are zero.
		EXPECT_GT(want[0] + want[1] + want[2], 0);
		EXPECT_EQ(std::vector<int32_t>(got, got + 3), std::vector<int32_t>(want, want + 3));
	}
}

// Where a cut at `length` must stop the archive, from the format alone: the signature, the
// count, the headers field by field, a data offset past the end, or a bitmap's data.
std::string expected_cut_message(const qtools::pig_result &pig, long length)
{
	// The signature and the version take 8 bytes and the count 4 more, so these two limits cover
	// the fixed start.
	if (length < 8)
		return "Error: Cannot load required file <groupa.pig>";
	if (length < 12)
		return "Error: Error reading int in PHYSFSX_readInt()";
	const long headers_end = 12 + 18 * static_cast<long>(pig.entries.size());
	// The first 14 bytes of a header are read one at a time and the last 4 as one number. A cut at
	// 45 leaves 15 bytes of the second header, so the number is what fails.
	if (length < headers_end)
		return (length - 12) % 18 < 14 ? "Error: Error reading byte in PHYSFSX_readByte()"
		                               : "Error: Error reading int in PHYSFSX_readInt()";
	// Opening checks every offset before any data is read, so this loop comes first. An offset
	// exactly at the end still passes, and that bitmap fails later when it is read.
	for (const qtools::pig_entry &e : pig.entries)
		if (e.file_offset > length)
			return "Error: Bad data offset (" + std::to_string(e.file_offset - headers_end) + ") of bitmap <" +
			       e.registered_name + "> in <groupa.pig>";
	for (const qtools::pig_entry &e : pig.entries) {
		// A coded bitmap is read in two steps, first its 4-byte size and then the rest, and each
		// has its own message.
		if ((e.flags & qtools::PIG_FLAG_RLE) && length < e.file_offset + 4)
			return "Error: Error reading int in PHYSFSX_readInt()";
		if (length < e.file_offset + e.data_size)
			return "Error: Cannot read bitmap <" + e.registered_name + "> from <groupa.pig>";
	}
	return "";
}

TEST_F(Piggy, AnArchiveCutAnywhereStopsWithTheMessageOfWhatIsMissing)
{
	const qtools::pig_result pig = qtools::write_pig({plain("p", 3, 2, 1), coded("r", 4, 4, 2, 5), coded("s", 3, 3, 3)});
	for (std::size_t length = 0; length < pig.bytes.size(); ++length) {
		SCOPED_TRACE(length);
		piggy_close();
		piggy_init_tables();
		put("groupa.pig", pig.bytes.substr(0, length));
		// Opening and paging run under one catch, since a cut may show in either. If opening
		// stops, the loop is not reached.
		const std::string message = fatal_message_of([] {
			piggy_init_pigfile("groupa.pig");
			for (int i = 1; i < Num_bitmap_files; ++i)
				page_in(i);
		});
		ASSERT_EQ(message, expected_cut_message(pig, static_cast<long>(length)));
	}
}

TEST_F(Piggy, BitmapIndexReadsAreLittleEndianAndAShortOneIsFatal)
{
	// Five bytes make two whole indexes and half of a third. The bytes 01 80 read as 0x8001,
	// lowest first; the opposite order would give 0x0180.
	put("idx", std::string("\x01\x80\xff\xff\x02", 5));
	PHYSFSX_file f{PHYSFS_openRead("idx")};
	bitmap_index bi[2];
	bitmap_index_read_n(bi, 2, f.get());
	EXPECT_EQ(bi[0].index, 0x8001);
	EXPECT_EQ(bi[1].index, 0xffff);
	// One byte is left where two are needed.
	EXPECT_EQ(fatal_message_of([&] { bitmap_index_read(f.get()); }), "Error: Error reading short in PHYSFSX_readShort()");
}

} // namespace
