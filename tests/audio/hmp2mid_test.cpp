// HMP to standard MIDI: the bytes of the conversion's edge cases, and the whole file as an
// independent parser (mido) reads it and a synthesizer (timidity) renders it.
#include <gtest/gtest.h>

#include <sstream>

#include "music_fixture.h"

using qtools::hmp_song;

namespace {

// Fixture for songs built in memory: each goes to disk as HMP, hmp2mid turns it into MIDI bytes,
// and the tests compare those bytes.
class Hmp2Mid : public music_test::music {
protected:
	// A failed conversion is reported but does not stop the test, so the caller may get an empty
	// vector and has to check its size before taking iterators into it.
	std::vector<uint8_t> convert(const hmp_song &song)
	{
		put_song("c.hmp", song);
		std::vector<uint8_t> out;
		EXPECT_EQ(hmp2mid("c.hmp", out), 1);
		return out;
	}
};

// The events of MIDI track `k` (0 is the tempo track): its chunk's bytes.
std::vector<uint8_t> track_chunk(const std::vector<uint8_t> &mid, int k)
{
	// The MThd chunk takes 14 bytes: 4 of name, 4 of length and 6 of data.
	std::size_t at = 14;
	for (int i = 0;; ++i) {
		if (mid.size() < at + 8)
			return {};
		const uint32_t len = mid[at + 4] << 24 | mid[at + 5] << 16 | mid[at + 6] << 8 | mid[at + 7];
		// The check above keeps this subtraction from wrapping. An empty result stands for a cut
		// chunk as well as for a track that is not there.
		if (mid.size() - at - 8 < len)
			return {};
		if (i == k)
			return std::vector<uint8_t>(mid.begin() + static_cast<long>(at + 8), mid.begin() + static_cast<long>(at + 8 + len));
		at += 8 + len;
	}
}

std::vector<uint8_t> second_track(const std::vector<uint8_t> &mid)
{
	return track_chunk(mid, 1);
}

// The tempo track takes the place of HMP track 0 in the MIDI file, so the raw bytes go into track
// 1, where second_track() finds them. No end of track is added: the raw bytes bring their own or
// go without.
hmp_song two_tracks(std::string raw)
{
	hmp_song s;
	s.tracks.resize(2);
	s.tracks[0].events = {{0, {0xb0, 7, 1}}};
	s.tracks[1].end_of_track = false;
	s.tracks[1].raw_tail = std::move(raw);
	return s;
}

std::vector<uint8_t> bytes(const std::string &s)
{
	return std::vector<uint8_t>(s.begin(), s.end());
}

TEST_F(Hmp2Mid, TheHeaderTempoTrackAndTheConversionsEdgeCases)
{
	// An HMP time has its low seven bits first and bit 7 set on its last byte: 81 is 1, and 05 81
	// is 5 + 1 * 128 = 133. MIDI puts the high bits first and sets bit 7 on all bytes but the
	// last, so 133 becomes 81 05.
	const std::vector<uint8_t> mid = convert(two_tracks(std::string("\x81\x90\x3c\x64\x05\x81\x90\x3e\x64\x80\xff\x2f\x00", 13)));
	// Format 1, two tracks, 192 ticks a quarter note. The tempo 18 80 00 is 1605632 us a quarter
	// note, about 119.6 ticks a second. The track length of 11 is 7 bytes of tempo event and 4 of
	// end of track.
	const std::vector<uint8_t> head = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 192, 'M', 'T', 'r', 'k', 0, 0, 0, 11,
	                                   0, 0xff, 0x51, 3, 0x18, 0x80, 0x00, 0, 0xff, 0x2f, 0};
	ASSERT_GE(mid.size(), head.size());
	EXPECT_EQ(std::vector<uint8_t>(mid.begin(), mid.begin() + static_cast<long>(head.size())), head);
	// 81 becomes 01; 05 81 becomes 81 05; the second note-on keeps the first one's status.
	EXPECT_EQ(second_track(mid), bytes(std::string("\x01\x90\x3c\x64\x81\x05\x3e\x64\x00\xff\x2f\x00", 12)));
}

TEST_F(Hmp2Mid, ADamagedTrackBecomesAnEmptyTrackAndTheOthersStay)
{
	struct row {
		const char *what;
		std::string raw;
	} rows[] = {
		{"a data byte where a status belongs", std::string("\x80\x90\x3c\x64\x80\x3c\x64", 7)},
		{"a system status", std::string("\x80\xf3\x01", 3)},
		{"a time of five bytes", std::string("\x01\x01\x01\x01\x01\x90\x3c\x64", 8)},
		{"a meta length past the track", std::string("\x80\xff\x01\x10\x41", 5)},
		{"a message cut short", std::string("\x80\x90\x3c", 3)},
	};
	for (const row &r : rows) {
		hmp_song song = two_tracks(r.raw);
		song.tracks.push_back({});
		song.tracks[2].events = {{0, {0x91, 50, 90}}};
		const std::vector<uint8_t> mid = convert(song);
		// Damage empties the whole track: the first row starts with a good note, and that note is
		// gone too.
		EXPECT_EQ(second_track(mid), bytes(std::string("\x00\xff\x2f\x00", 4))) << r.what;
		// The third track follows whole.
		const std::vector<uint8_t> tail = bytes(std::string("MTrk\x00\x00\x00\x08\x00\x91\x32\x5a\x00\xff\x2f\x00", 16));
		ASSERT_GE(mid.size(), tail.size()) << r.what;
		EXPECT_EQ(std::vector<uint8_t>(mid.end() - static_cast<long>(tail.size()), mid.end()), tail) << r.what;
	}
}

TEST_F(Hmp2Mid, AMetaLengthIsAVariableLengthNumberAndATrackWithoutEndIsClosed)
{
	// Unlike an HMP time, a meta length has its high bits first: 81 00 is 128. Read as an HMP time
	// it would end at 81 and give 1.
	std::string meta = std::string("\x80\xff\x01\x81\x00", 5) + std::string(128, 'm');
	const std::vector<uint8_t> track = second_track(convert(two_tracks(meta + std::string("\x80\x90\x3c\x64", 4))));
	std::vector<uint8_t> expected = bytes(std::string("\x00\xff\x01\x81\x00", 5) + std::string(128, 'm'));
	for (uint8_t b : {0x00, 0x90, 0x3c, 0x64, 0x00, 0xff, 0x2f, 0x00})
		expected.push_back(b);
	EXPECT_EQ(track, expected);
	// An end of track that carries data is written as the standard has it.
	EXPECT_EQ(second_track(convert(two_tracks(std::string("\x80\xff\x2f\x01\x55", 5)))), bytes(std::string("\x00\xff\x2f\x00", 4)));
}

TEST_F(Hmp2Mid, AnUnreadableFileLeavesTheOutputAsItWas)
{
	// The old content shows that a failure neither clears nor extends the vector.
	std::vector<uint8_t> out = {1, 2, 3};
	EXPECT_EQ(hmp2mid("missing.hmp", out), 0);
	put("bad.hmp", "HMIMIDIP");
	EXPECT_EQ(hmp2mid("bad.hmp", out), 0);
	EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Hmp2Mid, AParserReadsTheWritersEventsAndASynthesizerRendersThem)
{
	hmp_song song = qtools::demo_song(4, 2, 0, 33, false);
	// Chords on one channel, their notes ended by a velocity of 0: one status byte for them all.
	song.tracks.push_back({});
	for (uint32_t t = 0; t < 960; t += 120)
		for (uint8_t n : {48, 52, 55})
			song.tracks[3].events.push_back({t, {0x92, static_cast<uint8_t>(n + t / 120), static_cast<uint8_t>(t % 240 ? 0 : 80)}});
	const std::vector<uint8_t> mid = convert(song);
	put("song.mid", std::string(mid.begin(), mid.end()));
	std::string dump;
	ASSERT_EQ(harness::run_command({"/usr/bin/python3", harness::source_dir() + "/tests/audio/midi_dump.py", root + "song.mid"}, &dump), 0)
		<< dump;
	std::ostringstream want;
	want << "format 1 tracks 4 division 192\ntrack 0\n0 meta set_tempo 1605632\n0 meta end_of_track\n";
	// Starts at 1 because the tempo track, already written above, stands where HMP track 0 was.
	for (std::size_t t = 1; t < song.tracks.size(); ++t) {
		want << "track " << t << '\n';
		uint32_t last = 0;
		for (const auto &e : song.tracks[t].events) {
			want << e.tick << ' ';
			for (uint8_t b : e.message) {
				char hex[3];
				std::snprintf(hex, sizeof hex, "%02x", b);
				want << hex;
			}
			want << '\n';
			last = e.tick;
		}
		// The end of track follows its last event with a time of 0, so it shares that event's
		// tick.
		want << last << " meta end_of_track\n";
	}
	EXPECT_EQ(dump, want.str());
	const std::vector<uint8_t> chords = track_chunk(mid, 3);
	EXPECT_EQ(std::count(chords.begin(), chords.end(), 0x92), 1);
	// With times of 0 or 120 ticks, one byte each, an event is a time and two data bytes: 24 * 3,
	// one status and 4 bytes of end of track make 77.
	EXPECT_EQ(chords.size(), song.tracks[3].events.size() * 3 + 1 + 4);

	const std::string wav = root + "song.wav";
	std::string out;
	ASSERT_EQ(harness::run_command({"timidity", "-Ow", "-o", wav, root + "song.mid"}, &out), 0) << out;
	std::string stats;
	ASSERT_EQ(harness::run_command({"sox", wav, "-n", "stat"}, &stats), 0) << stats;
	double length = 0, rms = 0;
	std::istringstream in(stats);
	for (std::string line; std::getline(in, line);) {
		// The search from position 0 matches only at the start of the line. A statistic that is
		// not printed leaves its 0, which fails the checks below.
		if (line.rfind("Length (seconds):", 0) == 0)
			length = std::stod(line.substr(17));
		if (line.rfind("RMS     amplitude:", 0) == 0)
			rms = std::stod(line.substr(18));
	}
	// Two bars of 480 ticks at 192 ticks and 1.605632 s a quarter note: 8.03 s, and the release.
	EXPECT_GT(length, 8.0) << stats;
	EXPECT_LT(length, 11.0) << stats;
	EXPECT_GT(rms, 0.01) << stats;
}

} // namespace
