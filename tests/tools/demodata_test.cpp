// The demonstration data set: the build's archive is what the assembler makes, every run makes
// the same bytes, and the engine's own readers find in each file what the manifest says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demodata.h"
#include "graphics/pcx.h"
#include "archive_fixture.h"
#include "data/gamedata.h"
#include "audio/hmp.h"
#include "audio/songs.h"
#include "data/text.h"
#include "movie/movie.h"
#include "movie/mveplay.h"
#include "movie/subtitles.h"
#include "platform/physfsrwops.h"
#include "util/args.h"
#include "util/config.h"
#include "util/strutil.h"

namespace {

// Built on the first call and kept for the whole process, so every test compares against one and
// the same manifest and the references handed out stay valid.
const qtools::demo_manifest &manifest()
{
	static const qtools::demo_manifest m = qtools::make_demo_manifest();
	return m;
}

// Derived once from manifest(), in the order and with the bytes the assembler gives; the tool test
// packs this list itself to get the archive it compares with.
const std::vector<qtools::hog_file> &archive_files()
{
	static const std::vector<qtools::hog_file> files = qtools::demo_archive_files(manifest());
	return files;
}

TEST(MkDemoData, TheToolWritesWhatTheBuildHoldsAndItsManifest)
{
	// A writable array, since mkdtemp replaces the six X characters in place; a string literal
	// could not be passed.
	char tmpl[] = "/tmp/q-demo-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	// Under the sanitizers on a busy machine the tool takes about the harness's default limit.
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/mkdemodata", dir}, nullptr, {}, 300), 0);
	const std::string hog = harness::read_file(dir + "/quelvor2.hog");
	// The tool, the build's copy and this process made the same bytes.
	EXPECT_TRUE(hog == qtools::hog_archive(archive_files())) << "the tool's archive differs from this run's";
	// The comparison is made inside EXPECT_TRUE so that a mismatch prints the short message
	// instead of two whole binary archives.
	EXPECT_TRUE(hog == harness::read_file(harness::demo_data_dir() + "/quelvor2.hog")) << "the build's archive is stale";
	EXPECT_EQ(hog.size(), qtools::DEMO_ARCHIVE_SIZE);
	// These files must match byte for byte and must not share a name with an archive member,
	// because both places are mounted into one search path.
	const std::vector<qtools::hog_file> beside = qtools::demo_beside_files(manifest());
	for (const qtools::hog_file &f : beside) {
		EXPECT_TRUE(harness::read_file(dir + "/" + f.name) == f.data) << f.name;
		for (const qtools::hog_file &in : archive_files())
			EXPECT_NE(in.name, f.name) << "in the archive and beside it";
	}
	const std::vector<qtools::demo_movie> movies = qtools::demo_movies();
	// The manifest on disk is two texts joined: the data set's part first, then the movies' part.
	EXPECT_EQ(harness::read_file(dir + "/manifest.txt"),
	          qtools::demo_manifest_text(manifest(), archive_files(), beside) + qtools::demo_movie_manifest(movies));
	for (const qtools::demo_library &lib : qtools::demo_movie_libraries(movies)) {
		const std::string bytes = qtools::mvl_archive(lib.files);
		EXPECT_TRUE(harness::read_file(dir + "/" + lib.name) == bytes) << lib.name << " differs from this run's";
		EXPECT_TRUE(harness::read_file(harness::demo_data_dir() + "/" + lib.name) == bytes) << lib.name << " is stale";
	}
	// Without a directory argument the tool has to exit with a failure.
	EXPECT_NE(harness::run_command({harness::build_dir() + "/tools/mkdemodata"}), 0);
	std::filesystem::remove_all(dir);
}

// The build's archive mounted as the game mounts it, with the engine's tables fresh.
class DemoArchive : public archive_test::archives {
protected:
	void SetUp() override
	{
		archives::SetUp();
		// The null mount point puts the files at the root, and the final 1 appends to the search
		// path, so whatever was mounted earlier is found first.
		ASSERT_TRUE(PHYSFS_mount((harness::demo_data_dir() + "/quelvor2.hog").c_str(), nullptr, 1));
		// The data directory, where the files beside the archive lie.
		ASSERT_TRUE(PHYSFS_mount(harness::demo_data_dir().c_str(), nullptr, 1));
	}
	void TearDown() override
	{
		// The text table and the sample rate are globals that outlive a test, so they are reset
		// here, before the base class takes down its own set-up.
		free_text();
		GameArg.SoundSampleRate = 0;
		archives::TearDown();
	}
};

// An entry of the text table and the conversions its caller passes, one letter each in order: "i"
// for an integer, "s" for a string.
struct format_entry {
	int index;
	const char *conversions;
};

TEST_F(DemoArchive, TextTableHoldsOurTextsInBothFormsAndItsFormatsTakeWhatTheirCallersPass)
{
	put("quelvor.txb", qtools::demo_text_table(manifest(), true));
	for (const char *name : {"quelvor.tex", "quelvor.txb"}) {
		SCOPED_TRACE(name);
		// strcmp gives 0 for equal names, so the quelvor.txb pass gets "none.tex" and the
		// quelvor.tex pass gets null, the default.
		GameArg.DbgTextFile = std::strcmp(name, "quelvor.txb") ? nullptr : "none.tex";
		load_text();
		for (int i = 0; i < qtools::DEMO_TEXT_ENTRIES; ++i) {
			const std::string expected = manifest().texts[static_cast<std::size_t>(i)];
			// Entry 350 is compared as a prefix only: rfind from position 0 can match nowhere but
			// at the start, so the loaded text may run on after the expected one.
			if (i == 350)
				EXPECT_EQ(std::string(Text_string[i]).rfind(expected, 0), 0u);
			else
				ASSERT_EQ(Text_string[i], expected) << "entry " << i;
			// Every character has a glyph in the game fonts.
			for (unsigned char c : expected)
				ASSERT_TRUE(c == '\n' || c == '\t' || (c >= 32 && c <= 136)) << "entry " << i;
		}
		free_text();
	}
	// Back to the default name for the checks below; this last loaded table is freed by TearDown.
	GameArg.DbgTextFile = nullptr;
	load_text();
	const format_entry formats[] = {{9, "i"}, {21, "s"}, {524, "i"}, {546, "s"}};
	for (const format_entry &f : formats)
		EXPECT_TRUE(format_conversions_are(Text_string[f.index], f.conversions)) << f.index << ": " << Text_string[f.index];
	// Entries shown as words are words, not formats.
	for (int i : {0, 1, 2, 11, 32, 33, 103, 532, 602})
		EXPECT_TRUE(format_conversions_are(Text_string[i], "")) << i;
}

TEST_F(DemoArchive, TheSongListNamesTheSongsAndEachHmpSongReads)
{
	songs_init();
	// Fatal when it fails, because the loop uses one index for both lists.
	ASSERT_EQ(BIMSongs.size(), manifest().songs.size());
	for (std::size_t i = 0; i < BIMSongs.size(); ++i) {
		const qtools::demo_song_file &s = manifest().songs[i];
		EXPECT_EQ(BIMSongs[i].filename, s.name);
		// For a song outside the archive only its name in the list is checked.
		if (!s.in_archive)
			continue;
		hmp_file *hmp = hmp_open(s.name.c_str());
		ASSERT_NE(hmp, nullptr) << s.name;
		EXPECT_EQ(hmp->num_trks, static_cast<int>(s.song.tracks.size())) << s.name;
		hmp_close(hmp);
	}
	songs_uninit();
}

TEST_F(DemoArchive, PicturesHaveTheirSizesAndTheDefaultPalette)
{
	const qtools::palette_colors &pal = manifest().default_palette;
	for (const qtools::demo_picture &p : manifest().pictures) {
		SCOPED_TRACE(p.name);
		grs_bitmap bm{};
		// 256 colours of three bytes each.
		uint8_t palette[768];
		ASSERT_EQ(pcx_read_bitmap(p.name.c_str(), &bm, BM_LINEAR, palette), PCX_ERROR_NONE);
		EXPECT_EQ(bm.bm_w, p.width);
		EXPECT_EQ(bm.bm_h, p.height);
		EXPECT_EQ(std::memcmp(palette, pal.data(), sizeof palette), 0);
		const qtools::pcx_picture image = qtools::demo_picture_image(manifest(), p);
		EXPECT_EQ(std::memcmp(bm.bm_data, image.pixels.data(), image.pixels.size()), 0);
		// A picture, not a flat fill, and never the see-through colours.
		int distinct = 0;
		std::vector<bool> seen(256);
		for (uint8_t v : image.pixels) {
			// 253 is the highest colour allowed.
			ASSERT_LT(v, 254);
			// Adds 1 only the first time a colour turns up: pixels 7, 7, 9 give 2. The mark must
			// be set after the addition.
			distinct += !seen[v];
			seen[v] = true;
		}
		EXPECT_GT(distinct, 4);
		gr_free_bitmap_data(&bm);
	}
}

TEST_F(DemoArchive, BitmapArchiveHoldsEveryBitmapUnderItsNameAtItsIndex)
{
	const std::vector<qtools::demo_bitmap> &bitmaps = manifest().bitmaps;
	ASSERT_FALSE(bitmaps.empty());
	piggy_init_pigfile("groupa.pig");
	// One more than the manifest lists, since index 0 is taken before its first bitmap.
	ASSERT_EQ(Num_bitmap_files, 1 + static_cast<int>(bitmaps.size()));
	for (std::size_t i = 0; i < bitmaps.size(); ++i) {
		const qtools::demo_bitmap &b = bitmaps[i];
		// A negative frame means a bitmap without frames; otherwise the number is appended, so
		// frame 2 of "door" is looked up as "door#2".
		const std::string name = b.frame < 0 ? b.name : b.name + "#" + std::to_string(b.frame);
		SCOPED_TRACE(name);
		const int index = static_cast<int>(i) + 1;
		ASSERT_EQ(piggy_find_bitmap(name.c_str()).index, index);
		// The bitmap is paged in before its size and pixels are read.
		archive_test::page_in(index);
		EXPECT_EQ(GameBitmaps[index].bm_w, b.width);
		EXPECT_EQ(GameBitmaps[index].bm_h, b.height);
		EXPECT_EQ(archive_test::shown(GameBitmaps[index]), qtools::demo_bitmap_pixels(manifest(), b).pixels);
	}
}

TEST_F(DemoArchive, SoundArchivesHoldTheSameSoundsAtBothRates)
{
	const std::vector<qtools::demo_sound> &sounds = manifest().sounds;
	ASSERT_FALSE(sounds.empty());
	// Lengths by pass: 0 for the full rate, 1 for the low one.
	std::vector<int> lengths[2];
	for (int k = 0; k < 2; ++k) {
		const int rate = k ? qtools::DEMO_SOUND_RATE_LOW : qtools::DEMO_SOUND_RATE;
		// Fresh tables for each rate, so that the second pass again numbers its sounds from 0.
		piggy_init_sound_tables();
		GameArg.SoundSampleRate = rate;
		ASSERT_EQ(read_sndfile(), 1) << rate;
		piggy_read_sounds();
		ASSERT_EQ(Num_sound_files, static_cast<int>(sounds.size()));
		for (std::size_t i = 0; i < sounds.size(); ++i) {
			SCOPED_TRACE(sounds[i].name);
			ASSERT_EQ(piggy_find_sound(sounds[i].name.c_str()), static_cast<int>(i));
			const std::vector<uint8_t> samples = qtools::demo_sound_samples(sounds[i], rate);
			// Fatal on a difference, which keeps the memcmp below within both buffers.
			ASSERT_EQ(GameSounds[i].length, static_cast<int>(samples.size()));
			EXPECT_EQ(std::memcmp(GameSounds[i].data, samples.data(), samples.size()), 0);
			lengths[k].push_back(GameSounds[i].length);
		}
		piggy_close_sounds();
	}
	// Twice the low-rate length may miss the full-rate one by 2 samples: 1000 low allows 1998 to
	// 2002.
	for (std::size_t i = 0; i < sounds.size(); ++i)
		EXPECT_NEAR(lengths[0][i], 2 * lengths[1][i], 2) << sounds[i].name;
}

// The libraries beside the build's archive, mounted as the game mounts them: the title movie
// with its subtitles, and the robot movie.
TEST_F(DemoArchive, MovieLibrariesHoldTheTitleMovieItsSubtitlesAndTheRobotMovie)
{
	// SetUp has mounted this directory already; PhysicsFS reports success for a repeated mount and
	// changes nothing.
	ASSERT_TRUE(PHYSFS_mount(harness::demo_data_dir().c_str(), nullptr, 1));
	GameArg.GfxHiresMovies = 1;
	init_movies();
	GameCfg.MovieSubtitles = 1;
	EXPECT_EQ(init_subtitles("intro.tex"), 1);
	EXPECT_EQ(Num_subtitles, 2);
	close_subtitles();
	// Gives 1 only when all n bytes were read, 0 on a short read; s is the stream handed to
	// MVE_rmPrepMovie below.
	MVE_ioCallbacks([](void *s, void *buf, unsigned n) {
		return SDL_RWread(static_cast<SDL_RWops *>(s), buf, 1, static_cast<int>(n)) == static_cast<int>(n) ? 1 : 0;
	});
	MVE_sfCallbacks(nullptr);
	MVE_sndInit(-1);
	for (const qtools::demo_movie &m : qtools::demo_movies()) {
		SCOPED_TRACE(m.name);
		SDL_RWops *rw = PHYSFSRWOPS_openRead(m.name.c_str());
		ASSERT_NE(rw, nullptr);
		ASSERT_EQ(MVE_rmPrepMovie(rw, -1, -1, 0), 0);
		MVE_videoSpec spec;
		MVE_getVideoSpec(&spec);
		EXPECT_EQ(spec.width, m.movie.width);
		int frames = 0;
		// Any nonzero result ends the loop, an error as well as the movie's end, so the count
		// below also shows a movie that stopped early.
		while (MVE_rmStepMovie() == 0)
			++frames;
		EXPECT_EQ(frames, static_cast<int>(m.movie.frames.size()));
		// The player reads through rw, so the movie is ended before the stream is closed.
		MVE_rmEndMovie();
		SDL_RWclose(rw);
	}
}

} // namespace
