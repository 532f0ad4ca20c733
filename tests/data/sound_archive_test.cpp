// The sound archive through start-up: which file is read, registering and loading its samples,
// "-lowmem", the demo game data's own sound table, and what a damaged file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "fatal.h"
#include "ham_writer.h"
#include "data/gamedata.h"
#include "sound_writer.h"

namespace {

// Puts small game data and sound archives in place, runs start-up on them and compares the global
// sound tables with the record the archive writer returned. put_sounds yields that record,
// start_up yields the fatal message or an empty string, and expect_loaded is meant for use after a
// start-up that succeeded. The low-memory test calls the two sound-loading steps itself, in order,
// after filling the sound mapping by hand. The failure tests damage or cut well-formed bytes at
// known positions and expect the exact message.
std::string ham_header(int version)
{
	std::string h = "HAM!";
	// Lowest byte first: version 2 becomes the bytes 2, 0, 0, 0.
	for (int k = 0; k < 4; ++k)
		h += static_cast<char>(version >> (8 * k));
	return h;
}

// Game data without sounds of its own.
std::string game_data()
{
	return qtools::write_ham(qtools::minimal_ham()).bytes;
}

// Older game data with its own sound table.
qtools::ham_result old_game_data(int version, const std::vector<qtools::sound_sample> &sounds)
{
	qtools::ham_data d = qtools::minimal_ham(version);
	d.own_sounds = sounds;
	// Besides the bytes, the result carries the sound table's record and the section offsets,
	// which tests use for expected values and for placing damage.
	return qtools::write_ham(d);
}

// Four bytes, lowest first. The shift works on an unsigned value, so -1 gives four 0xFF bytes
// without relying on how negative numbers shift.
std::string le32(int32_t v)
{
	std::string s;
	for (int k = 0; k < 4; ++k)
		s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
	return s;
}

// The order matters, since the low-memory test refers to these sounds by index, 0 to 4. Among them
// are an upper-case name that fills eight characters, a length that needs more than one byte, a
// single sample and an empty sound.
std::vector<qtools::sound_sample> sample_sounds()
{
	return {{"laser", qtools::numbered_tone(0, 100)},
	        {"EXPLODE1", qtools::numbered_tone(1, 257)},
	        {"click", qtools::numbered_tone(2, 1)},
	        {"silent", {}},
	        {"door", qtools::numbered_tone(4, 33)}};
}

class SoundArchive : public archive_test::archives {
protected:
	qtools::sound_result put_sounds(const std::string &name, const std::vector<qtools::sound_sample> &sounds,
	                                const qtools::sound_options &options = {}) const
	{
		qtools::sound_result r = qtools::write_sound_archive(sounds, options);
		put(name, r.bytes);
		return r;
	}
	// Returns an empty string when start-up finishes without a fatal error.
	static std::string start_up()
	{
		return fatal_message_of([] { gamedata_init(); });
	}
	// A failed ASSERT leaves only this function, so the calling test carries on after it.
	static void expect_loaded(const qtools::sound_result &r)
	{
		ASSERT_EQ(Num_sound_files, static_cast<int>(r.entries.size()));
		for (const qtools::sound_entry &e : r.entries) {
			SCOPED_TRACE(e.name);
			std::string lower = e.name;
			// The lambda takes unsigned char because std::tolower is undefined for negative values
			// other than EOF.
			std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
			// Names are stored in lower case, yet the lookup below must also find them by the
			// spelling in the archive.
			EXPECT_EQ(std::string(AllSounds[e.index]), lower);
			EXPECT_EQ(piggy_find_sound(e.name.c_str()), e.index);
			EXPECT_EQ(SoundOffset[e.index], e.file_offset);
			const digi_sound &s = GameSounds[e.index];
			// Length and pointer are asserted before the samples are read through them. An empty
			// sound must have a pointer too, unlike one skipped in low memory.
			ASSERT_EQ(s.length, e.length);
			ASSERT_NE(s.data, nullptr);
			EXPECT_EQ(std::vector<uint8_t>(s.data, s.data + s.length), e.samples);
		}
	}
};

TEST_F(SoundArchive, StartUpRegistersAndLoadsEverySample)
{
	put("quelvor2.ham", game_data());
	qtools::sound_result r = put_sounds("quelvor2.s22", sample_sounds());
	SCOPED_TRACE(r.manifest());
	ASSERT_EQ(start_up(), "");
	expect_loaded(r);
	// The samples add up to 391 bytes and the block has 16 more, so 407.
	EXPECT_EQ(SoundBits_size, 100 + 257 + 1 + 0 + 33 + 16);
	// 255 is the answer for a name that is not registered.
	EXPECT_EQ(piggy_find_sound("nothing"), 255);
	// One character longer than the eight of EXPLODE1, so a lookup that compared only eight
	// characters would wrongly match.
	EXPECT_EQ(piggy_find_sound("explode1x"), 255);
	EXPECT_EQ(Piggy_hamfile_version, 3);
}

struct rate_case {
	const char *name;
	int rate;
	const char *file;
};

void PrintTo(const rate_case &c, std::ostream *os)
{
	*os << c.name;
}

class SoundArchiveRate : public SoundArchive, public ::testing::WithParamInterface<rate_case> {};

TEST_P(SoundArchiveRate, SampleRateChoosesTheArchive)
{
	put("quelvor2.ham", game_data());
	// Both archives are present with different names, lengths and samples, so loading the wrong
	// one cannot pass.
	qtools::sound_result s22 = put_sounds("quelvor2.s22", {{"at22", qtools::numbered_tone(22, 50)}});
	qtools::sound_result s11 = put_sounds("quelvor2.s11", {{"at11", qtools::numbered_tone(11, 25)}});
	GameArg.SoundSampleRate = GetParam().rate;
	ASSERT_EQ(start_up(), "");
	expect_loaded(std::string(GetParam().file) == "quelvor2.s11" ? s11 : s22);
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundArchiveRate,
                         ::testing::Values(rate_case{"rate_22k", 22050, "quelvor2.s22"},
                                           rate_case{"rate_11k", 11025, "quelvor2.s11"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SoundArchive, LowMemoryLoadsOnlyTheTargetsOfAlternates)
{
	// Must be set before read_sndfile, which already leaves the skipped sounds out of the block
	// size.
	GameArg.SysLowMemory = 1;
	qtools::sound_result r = put_sounds("quelvor2.s22", sample_sounds());
	// 255 marks an unused entry in both tables, so only the links set below count.
	std::fill(std::begin(Sounds), std::end(Sounds), 255);
	std::fill(std::begin(AltSounds), std::end(AltSounds), 255);
	// Game sound 9 stands in for 0 and plays sound 4; game sound 7 stands in for 1 and plays
	// sound 1. Game sound 3 plays sound 0 but stands in for nothing.
	AltSounds[0] = 9;
	Sounds[9] = 4;
	AltSounds[1] = 7;
	Sounds[7] = 1;
	Sounds[3] = 0;
	ASSERT_EQ(read_sndfile(), 1);
	// Only sounds 1 and 4 are counted: 257 + 33 + 16 = 306 bytes.
	EXPECT_EQ(SoundBits_size, 257 + 33 + 16);
	piggy_read_sounds();
	// Sound 0 is skipped although game sound 3 plays it, because being played directly is not
	// enough.
	for (int i : {0, 2, 3}) {
		EXPECT_EQ(GameSounds[i].data, nullptr) << i;
		EXPECT_EQ(GameSounds[i].length, 0) << i;
	}
	for (int i : {1, 4})
		EXPECT_EQ(std::vector<uint8_t>(GameSounds[i].data, GameSounds[i].data + GameSounds[i].length), r.entries[i].samples) << i;
	// Loaded sounds are packed in index order without gaps, so sound 4 starts right after the 257
	// bytes of sound 1.
	EXPECT_EQ(GameSounds[1].data, SoundBits);
	EXPECT_EQ(GameSounds[4].data, SoundBits + 257);
}

TEST_F(SoundArchive, AnArchiveOfNoSoundsReservesSixteenBytes)
{
	put("quelvor2.ham", game_data());
	put_sounds("quelvor2.s22", {});
	ASSERT_EQ(start_up(), "");
	EXPECT_EQ(Num_sound_files, 0);
	// With no samples to hold, only the fixed extra bytes remain.
	EXPECT_EQ(SoundBits_size, 16);
}

TEST_F(SoundArchive, DemoGameDataCarriesItsOwnSoundsAt11k)
{
	const qtools::ham_result ham = old_game_data(2, sample_sounds());
	const qtools::sound_result &table = ham.own_sound_table;
	put("q2demo.ham", ham.bytes);
	// Both settings start at values that the demo data must override.
	GameArg.SoundSampleRate = 22050;
	GameArg.GfxHiresGraphics = 1;
	ASSERT_EQ(start_up(), "");
	expect_loaded(table);
	EXPECT_EQ(GameArg.SoundSampleRate, 11025);
	EXPECT_EQ(GameArg.GfxHiresGraphics, 0);
	// GameArg is global, so the setting is put back for later tests even if the expectation above
	// failed.
	GameArg.GfxHiresGraphics = 0;
}

TEST_F(SoundArchive, AnOlderMainGameDataFileReadsItsOwnSoundTableAndKeepsTheSettings)
{
	const qtools::ham_result ham = old_game_data(1, {{"old", qtools::numbered_tone(5, 40)}});
	const qtools::sound_result &table = ham.own_sound_table;
	put("quelvor2.ham", ham.bytes);
	// Present as well, to show that the main file wins and that its older version alone does not
	// bring the demo's settings.
	put("q2demo.ham", game_data());
	GameArg.SoundSampleRate = 22050;
	GameArg.GfxHiresGraphics = 1;
	ASSERT_EQ(start_up(), "");
	expect_loaded(table);
	EXPECT_EQ(GameArg.SoundSampleRate, 22050);
	EXPECT_EQ(GameArg.GfxHiresGraphics, 1);
	GameArg.GfxHiresGraphics = 0;
}

struct start_failure {
	const char *name;
	std::string ham;    // quelvor2.ham, absent when empty
	std::string sound;  // quelvor2.s22, absent when empty
	const char *message;
};

void PrintTo(const start_failure &c, std::ostream *os)
{
	*os << c.name;
}

std::vector<start_failure> start_failures()
{
	const std::string ham = game_data();
	const qtools::ham_result old = old_game_data(2, {{"one", {1, 2}}, {"two", {3, 4}}});
	// The sound offset follows the four-byte tag and the four-byte version, hence 8.
	const std::size_t sound_offset = 8, sound_table = old.offsets.at("sound_table");
	// The archive has a tag, a version and a count, then from byte 12 one 20-byte header per
	// sound, with the name at 0, the length at 8 and the data offset at 16. With two sounds the
	// data starts at byte 52 and is four bytes long.
	const std::string two = qtools::write_sound_archive({{"one", {1, 2}}, {"two", {3, 4}}}).bytes;
	// Takes the bytes by value, so the well-formed original stays intact for the next case, and
	// overwrites four bytes without changing the file's length.
	auto with_int_at = [](std::string bytes, std::size_t at, int32_t v) { return bytes.replace(at, 4, le32(v)); };
	// Every sound claims the whole data of the first: together more than a block can hold.
	std::vector<qtools::sound_sample> greedy = {{"first", std::vector<uint8_t>(8500000, 0x80)}};
	// The 254 sounds claim 2,159,000,000 bytes, above the 32-bit signed limit of 2,147,483,647.
	// They share offset 0, so the file itself needs only the first sound's data.
	for (int i = 1; i < 254; ++i)
		greedy.push_back({.name = "s" + std::to_string(i), .samples = {}, .length = 8500000, .data_offset = 0});
	// Range cases are just past the edge: sound two at offset 2 with length 3 ends at 5 of 4 data
	// bytes, as does sound one moved to offset 3. An offset of INT32_MAX would overflow 32 bits
	// once the start of the data is added. The cut sound table keeps its four-byte count and seven
	// of the first name's eight bytes, so a byte read fails rather than an int read.
	return {
		{"more_than_a_block_holds", ham, qtools::write_sound_archive(greedy).bytes, "Error: Not enough memory to load sounds\n"},
		{"no_game_data", "", two, "Error: Cannot open ham file\n"},
		{"game_data_of_another_kind", "MAH!" + ham.substr(4), two, "Error: Cannot open ham file quelvor2.ham or q2demo.ham\n"},
		{"game_data_without_a_version", "HAM!\x03", two, "Error: Error reading int in PHYSFSX_readInt()"},
		{"old_game_data_without_sound_offset", ham_header(2), two, "Error: Error reading int in PHYSFSX_readInt()"},
		{"old_game_data_with_a_negative_sound_offset", with_int_at(old.bytes, sound_offset, -1), "",
		 "Error: Bad sound offset (-1) in <quelvor2.ham>"},
		{"old_game_data_with_its_sounds_cut", old.bytes.substr(0, sound_table + 4 + 7), "",
		 "Error: Error reading byte in PHYSFSX_readByte()"},
		{"no_sound_archive", ham, "", "Error: Cannot open sound file: quelvor2.s22\n"},
		{"sound_archive_of_another_kind", ham, "QSNX" + two.substr(4), "Error: Cannot open sound file: quelvor2.s22\n"},
		{"sound_archive_of_another_version", ham, with_int_at(two, 4, 2), "Error: Cannot open sound file: quelvor2.s22\n"},
		{"sound_archive_without_a_version", ham, two.substr(0, 6), "Error: Cannot open sound file: quelvor2.s22\n"},
		{"count_over_capacity", ham, with_int_at(two, 8, 255), "Error: Bad sound count (255) in <quelvor2.s22>.  Max is 254."},
		{"negative_count", ham, with_int_at(two, 8, -2), "Error: Bad sound count (-2) in <quelvor2.s22>.  Max is 254."},
		{"negative_length", ham, with_int_at(two, 12 + 8, -1), "Error: Bad data of sound <one> in <quelvor2.s22>"},
		{"length_past_the_end", ham, with_int_at(two, 12 + 20 + 8, 3), "Error: Bad data of sound <two> in <quelvor2.s22>"},
		{"offset_past_the_end", ham, with_int_at(two, 12 + 16, 3), "Error: Bad data of sound <one> in <quelvor2.s22>"},
		{"negative_offset", ham, with_int_at(two, 12 + 16, -1), "Error: Bad data of sound <one> in <quelvor2.s22>"},
		{"offset_beyond_32_bits", ham, with_int_at(two, 12 + 16, INT32_MAX), "Error: Bad data of sound <one> in <quelvor2.s22>"},
	};
}

class SoundArchiveFailure : public SoundArchive, public ::testing::WithParamInterface<start_failure> {};

TEST_P(SoundArchiveFailure, StopsStartUpWithItsMessage)
{
	if (!GetParam().ham.empty())
		put("quelvor2.ham", GetParam().ham);
	if (!GetParam().sound.empty())
		put("quelvor2.s22", GetParam().sound);
	EXPECT_EQ(start_up(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundArchiveFailure, ::testing::ValuesIn(start_failures()),
                         [](const auto &info) { return std::string(info.param.name); });

// Where a cut at `length` must stop start-up, from the format alone.
std::string expected_cut_message(const qtools::sound_result &r, long length)
{
	// The tag and version take eight bytes, and a file too short for them is reported as one that
	// cannot be opened.
	if (length < 8)
		return "Error: Cannot open sound file: quelvor2.s22\n";
	if (length < 12)
		return "Error: Error reading int in PHYSFSX_readInt()";
	const long headers_end = 12 + 20 * static_cast<long>(r.entries.size());
	// The remainder is the position inside a header. Below 8 the name is cut, otherwise one of the
	// integers: length 39 gives 7 and a byte error, length 40 gives 8 and an int error.
	if (length < headers_end)
		return (length - 12) % 20 < 8 ? "Error: Error reading byte in PHYSFSX_readByte()"
		                              : "Error: Error reading int in PHYSFSX_readInt()";
	// Sounds are checked in file order, so the first one reaching past the cut is named. With data
	// at 52, a cut at 58 still holds all of sound a, which ends at 57, but not sound b, which ends
	// at 60.
	for (const qtools::sound_entry &e : r.entries)
		if (e.file_offset + e.length > length)
			return "Error: Bad data of sound <" + e.name + "> in <quelvor2.s22>";
	return "";
}

TEST_F(SoundArchive, AnArchiveCutAnywhereStopsWithTheMessageOfWhatIsMissing)
{
	put("quelvor2.ham", game_data());
	const qtools::sound_result r = qtools::write_sound_archive({{"a", qtools::numbered_tone(0, 5)}, {"b", qtools::numbered_tone(1, 3)}});
	// Runs from an empty file to one that lacks just its last byte.
	for (std::size_t length = 0; length < r.bytes.size(); ++length) {
		SCOPED_TRACE(length);
		put("quelvor2.s22", r.bytes.substr(0, length));
		ASSERT_EQ(start_up(), expected_cut_message(r, static_cast<long>(length)));
	}
	// After all those failed start-ups the whole archive must still load, so a failure may leave
	// nothing behind that blocks the next attempt.
	put("quelvor2.s22", r.bytes);
	ASSERT_EQ(start_up(), "");
	expect_loaded(r);
}

} // namespace
