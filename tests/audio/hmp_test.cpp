// HMP songs over the MIDI stream: what the reader refuses, and the timeline the recording
// output gets against the writer's events (merge order, tempo, loops, volume, pause, meta
// events), the synthesizer reset and the current-song layer.
#include <gtest/gtest.h>

#include <cstring>

#include "music_fixture.h"
#include "util/config.h"
#include "util/console.h"

using music_test::timed;
using qtools::hmp_event;
using qtools::hmp_song;

namespace {

// Most tests start a song, move the stream's clock by hand and compare what the recording sink
// received, in ticks of 1/120 s, so no test waits for real time.
class Hmp : public music_test::music {};

// Drops controller 123, all notes off, on any channel: the mask clears the channel and the value,
// so 0x007bb5 becomes 0x7bb0. The player sends these on its own account, and the writer's timeline
// has none.
std::vector<timed> without_notes_off(std::vector<timed> v)
{
	std::erase_if(v, [](const timed &t) { return (t.message & 0xfff0) == (0xb0 | 123 << 8); });
	return v;
}

hmp_song one_track(std::vector<hmp_event> events)
{
	hmp_song s;
	s.tracks.push_back({});
	s.tracks[0].events = std::move(events);
	return s;
}

// The console keeps lines from earlier songs, so a caller compares the counts before and after a
// step.
int log_lines_with(const char *text)
{
	int n = 0;
	for (const console_buffer &b : con_buffer)
		n += std::strstr(b.line, text) != nullptr;
	return n;
}

// Overwrites four bytes with v, low byte first, in a copy; at + 3 has to lie inside the string.
std::string with_u32(std::string bytes, std::size_t at, uint32_t v)
{
	for (int k = 0; k < 4; ++k)
		bytes[at + k] = static_cast<char>(v >> (8 * k));
	return bytes;
}

TEST_F(Hmp, TheReaderRefusesWhatIsNotASoundSong)
{
	// One sound file from which the rows are made, each with a single change, so a refusal can
	// only come from that change. The same bytes have to open at the end.
	const std::string good = qtools::hmp_file(one_track({{0, {0x90, 60, 100}}, {120, {0x80, 60, 0}}}));
	// The track count is at offset 48 and a track's length 4 bytes into its head. A length of 11
	// is one short of the 12-byte head, and the size of the whole file is too long for a track
	// that starts behind the file header.
	const std::size_t track = qtools::HMP_TRACKS_OFFSET;
	struct row {
		const char *what;
		std::string bytes;
	} rows[] = {
		{"33 tracks", with_u32(good, 48, 33)},
		{"no track", with_u32(good, 48, 0)},
		{"another signature", "HMIMIDIX" + good.substr(8)},
		{"a track length below its head", with_u32(good, track + 4, 11)},
		{"a track past the file", with_u32(good, track + 4, static_cast<uint32_t>(good.size()))},
		{"a file cut before its tracks", good.substr(0, 500)},
		{"a file cut inside its track", good.substr(0, good.size() - 2)},
		{"two tracks announced, one there", with_u32(good, 48, 2)},
	};
	for (const row &r : rows) {
		put("bad.hmp", r.bytes);
		EXPECT_EQ(hmp_open("bad.hmp"), nullptr) << r.what;
	}
	EXPECT_EQ(hmp_open("missing.hmp"), nullptr);
	put("good.hmp", good);
	hmp_file *hmp = hmp_open("good.hmp");
	ASSERT_NE(hmp, nullptr);
	EXPECT_EQ(hmp->num_trks, 1);
	EXPECT_EQ(hmp->filesize, static_cast<int>(good.size()));
	hmp_close(hmp);
}

TEST_F(Hmp, TracksMergeIntoTheWritersTimelineAt120TicksASecond)
{
	const hmp_song song = qtools::demo_song(3, 2, 0, 33, false);
	const music_test::hmp_ptr hmp = start_song("song.hmp", song, 0);
	ASSERT_TRUE(hmp);
	// Twelve seconds are 1440 ticks, enough to run past the last event and get the buffers back.
	const std::vector<timed> played = without_notes_off(play_for(hmp.get(), 12));
	EXPECT_EQ(played, music_test::expected_timeline(song)) << music_test::describe(played);
	// Not looped: every buffer came back and the song stays silent.
	EXPECT_EQ(hmp->bufs_in_mm, 0);
	EXPECT_TRUE(without_notes_off(play_for(hmp.get(), 10)).empty());
}

TEST_F(Hmp, EventTimesFollowTheTempoOfAMillionMicrosecondsAQuarterNote)
{
	// 133 ticks is the HMP number 05 81; at 120 ticks a second that is 1108333 us.
	hmp_song song = one_track({});
	// The time is given as raw bytes, so the test fixes how the reader decodes it, apart from how
	// the writer encodes it: 5 + 1 * 128 = 133.
	song.tracks[0].end_of_track = false;
	song.tracks[0].raw_tail = std::string("\x05\x81\x90\x3c\x64", 5) + std::string("\x80\xff\x2f\x00", 4);
	const music_test::hmp_ptr hmp = start_song("n.hmp", song, 0);
	ASSERT_TRUE(hmp);
	// Two seconds in steps of 1 ms, well past the note. The sink is read directly because the
	// check is on microseconds, which ticks would round away.
	for (int i = 0; i < 2000; ++i)
		midi_stream_advance(hmp->hmidi, 1000);
	const auto got = sink.take();
	ASSERT_FALSE(got.empty());
	EXPECT_EQ(got[0].message, 0x643c90u);
	EXPECT_EQ(got[0].time_us, 133u * 1000000 / 120);
}

TEST_F(Hmp, ALoopedSongGoesBackFromItsLoopEndToItsLoopStart)
{
	hmp_song song;
	song.tracks.resize(2);
	// Controller 110 marks the loop start and 111 the loop end. The note at 9700 lies behind the
	// end and must never sound.
	song.tracks[0].events = {{0, {0x90, 40, 90}}, {240, {0x80, 40, 0}}, {480, {0xb0, 110, 0}}, {480, {0x90, 41, 90}},
	                         {600, {0x80, 41, 0}}, {9600, {0xb0, 111, 0}}, {9700, {0x90, 42, 90}}};
	// This track has no loop marks of its own, yet it has to go back with the other one.
	song.tracks[1].events = {{0, {0x91, 50, 90}}, {720, {0x81, 50, 0}}};
	const music_test::hmp_ptr hmp = start_song("loop.hmp", song, 1);
	ASSERT_TRUE(hmp);
	const std::vector<timed> played = without_notes_off(play_for(hmp.get(), 9600 / 120.0 + 10));
	// The loop is 9600 - 480 = 9120 ticks long, so the second pass is the first one moved by 9120:
	// 600 comes again at 9720 and 720 at 9840. At equal ticks the lower track goes first, and
	// events of one track keep their order. The loop marks are sent out like other controllers.
	const std::vector<timed> expected = {
		{0, 0x5a2890}, {0, 0x5a3291}, {240, 0x002880}, {480, 0x006eb0}, {480, 0x5a2990}, {600, 0x002980},
		{720, 0x003281}, {9600, 0x006fb0},
		// The loop: each track from its first event at or after the loop start, times kept.
		{9600, 0x006eb0}, {9600, 0x5a2990}, {9720, 0x002980}, {9840, 0x003281},
	};
	EXPECT_EQ(played, expected) << music_test::describe(played);
	// And again, a loop later.
	const std::vector<timed> next = without_notes_off(play_for(hmp.get(), 9120 / 120.0));
	ASSERT_GE(next.size(), 2u) << music_test::describe(next);
	EXPECT_EQ(next[0], (timed{9600 + 9120, 0x006fb0}));
	EXPECT_EQ(next[1], (timed{9600 + 9120, 0x006eb0}));
}

// One file size keeps a loop start at tick 29 out: the song loops from its top instead.
TEST_F(Hmp, TheStrayLoopStartOfOneFileSizeIsIgnored)
{
	for (const int size : {86949, 86950}) {
		hmp_song song = one_track({{0, {0x90, 40, 90}}, {29, {0xb0, 110, 0}}, {60, {0x90, 41, 90}}, {120, {0xb0, 111, 0}}, {180, {0x90, 42, 90}}});
		const std::size_t plain = qtools::hmp_file(song).size();
		// Zero bytes bring the file to the exact size. The plain file must not be larger than
		// that, or the unsigned difference wraps to a huge count.
		song.tracks[0].raw_tail.assign(static_cast<std::size_t>(size) - plain, '\0');
		put_song("sized.hmp", song);
		hmp_file *hmp = hmp_open("sized.hmp");
		ASSERT_NE(hmp, nullptr);
		ASSERT_EQ(hmp->filesize, size);
		ASSERT_EQ(hmp_play(hmp, 1), 0);
		const std::vector<timed> played = without_notes_off(play_for(hmp, 1.5));
		ASSERT_GE(played.size(), 5u) << music_test::describe(played);
		// Entries 0 to 3 are the first pass, at ticks 0, 29, 60 and 120, so entry 4 shows where
		// the loop went: note 40 is the top, controller 110 the loop start.
		const timed first_looped = played[4];
		if (size == 86949)
			EXPECT_EQ(first_looped, (timed{120, 0x5a2890})) << music_test::describe(played);
		else
			EXPECT_EQ(first_looped, (timed{120, 0x006eb0})) << music_test::describe(played);
		hmp_close(hmp);
	}
}

TEST_F(Hmp, TheMusicVolumeScalesTheSongsChannelVolumes)
{
	// The volume can be set without a song and holds for the next one: 100 * 64 / 128 = 50 is
	// sent, while channel_volume keeps the song's own 100.
	hmp_setvolume(nullptr, 64);
	const music_test::hmp_ptr hmp = start_song("v.hmp", one_track({{0, {0xb3, 7, 100}}, {10, {0x93, 60, 100}}}), 0);
	ASSERT_TRUE(hmp);
	std::vector<timed> played = without_notes_off(play_for(hmp.get(), 1));
	ASSERT_FALSE(played.empty());
	EXPECT_EQ(played[0], (timed{0, 0xb3 | 7 << 8 | 50 << 16}));
	EXPECT_EQ(channel_volume[3], 100);
	// A later change applies to every channel from the volumes the song set.
	hmp_setvolume(hmp.get(), 32);
	played = take();
	// One volume message for each of the 16 channels, in channel order. Channel 3 gets 100 * 32 /
	// 128 = 25; scaling the 50 already sent would give 12.
	ASSERT_EQ(played.size(), 16u);
	EXPECT_EQ(played[3].message, 0xb3u | 7 << 8 | 25 << 16);
	EXPECT_EQ(played[0].message, 0xb0u | 7 << 8 | (32 * channel_volume[0] / 128) << 16);
	EXPECT_EQ(midi_volume, 32);
}

TEST_F(Hmp, PausingThenResumingContinuesWhereTheSongStood)
{
	const hmp_song song = qtools::demo_song(1, 2, 0, 33, false);
	const music_test::hmp_ptr hmp = start_song("p.hmp", song, 0);
	ASSERT_TRUE(hmp);
	// 2.5 seconds at 120 ticks a second stop the song at tick 300.
	std::vector<timed> played = without_notes_off(play_for(hmp.get(), 2.5));
	hmp_pause(hmp.get());
	const uint64_t at = midi_stream_position(hmp->hmidi);
	EXPECT_EQ(at, 300u);
	// Paused: the notes are silenced and time passes without events.
	std::vector<timed> during = play_for(hmp.get(), 5);
	EXPECT_TRUE(without_notes_off(during).empty()) << music_test::describe(during);
	EXPECT_EQ(midi_stream_position(hmp->hmidi), at);
	hmp_resume(hmp.get());
	std::vector<timed> rest = without_notes_off(play_for(hmp.get(), 10));
	played.insert(played.end(), rest.begin(), rest.end());
	// The two parts join into the unbroken timeline only if the five paused seconds add nothing to
	// the later event times.
	EXPECT_EQ(played, music_test::expected_timeline(song)) << music_test::describe(played);
}

TEST_F(Hmp, MetaEventsKeepTheirTimeAndSendNothing)
{
	// 200 bytes of text need a length of two bytes. The meta event splits the way to the note-off
	// into 60 + 60 ticks: if its time were lost, the note-off would come at 60 instead of 120.
	const music_test::hmp_ptr hmp = start_song("m.hmp", one_track({{0, {0x90, 60, 100}}, {60, qtools::hmp_meta(0x01, std::vector<uint8_t>(200, 'x'))},
	                             {120, {0x80, 60, 0}}}), 0);
	ASSERT_TRUE(hmp);
	for (int i = 0; i < 300; ++i)
		midi_stream_advance(hmp->hmidi, 10000);
	const auto got = sink.take();
	// Neither a long message nor a status of 0xff may reach the output, where 0xff would mean a
	// system reset.
	for (const auto &e : got)
		EXPECT_TRUE(e.data.empty() && (e.message & 0xff) != 0xff) << std::hex << e.message;
	std::vector<timed> line;
	for (const auto &e : got)
		line.push_back({music_test::ticks_of(e.time_us), e.message});
	line = without_notes_off(line);
	EXPECT_EQ(line, (std::vector<timed>{{0, 0x643c90}, {120, 0x003c80}})) << music_test::describe(line);
}

TEST_F(Hmp, DamagedEventsRefuseTheStartAndTheSongLayerLogsOneLine)
{
	struct row {
		const char *what;
		std::string tail;
	} rows[] = {
		{"a data byte where a status belongs", std::string("\x81\x40\x40", 3)},
		{"a system status", std::string("\x81\xf0\x01\x02", 4)},
		{"a meta length past the track", std::string("\x80\xff\x01\x7f", 4)},
		{"a meta length that never ends", std::string("\x80\xff\x01\x81\x82\x83\x84\x85", 8)},
		{"a time of more than four bytes", std::string("\x01\x01\x01\x01\x01", 5)},
		{"a time that runs off the track", std::string("\x01\x01", 2)},
		{"a message cut short", std::string("\x80\x90\x40", 3)},
		{"a data byte with bit 7", std::string("\x80\x90\x40\x90", 4)},
	};
	// Each damaged tail follows a good note, so the refusal does not depend on the very first
	// event being bad.
	for (const row &r : rows) {
		hmp_song song = one_track({{0, {0x90, 60, 100}}});
		song.tracks[0].end_of_track = false;
		song.tracks[0].raw_tail = r.tail;
		put_song("bad.hmp", song);
		hmp_file *hmp = hmp_open("bad.hmp");
		ASSERT_NE(hmp, nullptr) << r.what;
		// Opening checks the file's layout and not its events, so the damage shows only at the
		// start of play, which must leave no stream behind.
		EXPECT_EQ(hmp_play(hmp, 1), HMP_INVALID_FILE) << r.what;
		EXPECT_EQ(hmp->hmidi, nullptr) << r.what;
		hmp_close(hmp);
		// Every row uses the same file name, so earlier rows have already left matching lines.
		const int before = log_lines_with("bad.hmp");
		EXPECT_EQ(digi_win32_play_midi_song("bad.hmp", 1), 0) << r.what;
		EXPECT_EQ(digi_win32_midi_song_playing, 0);
		EXPECT_EQ(log_lines_with("bad.hmp"), before + 1) << r.what;
	}
}

TEST_F(Hmp, ALoopedSongThatTakesNoTimeEndsInsteadOfSpinning)
{
	hmp_song empty;
	empty.tracks.resize(3);
	// One note-off at tick 0 and no end of track: each pass is over before the clock moves.
	hmp_song instant = one_track({});
	instant.tracks[0].end_of_track = false;
	instant.tracks[0].raw_tail = std::string("\x80\x81\x5d\x0a", 4);
	for (const hmp_song &song : {empty, instant}) {
		put_song("still.hmp", song);
		hmp_file *hmp = hmp_open("still.hmp");
		ASSERT_NE(hmp, nullptr);
		EXPECT_EQ(hmp_play(hmp, 1), 0);
		// A short event takes 12 bytes in a buffer: time, stream number and event word. The limit
		// is therefore what two full buffers can hold; a song that kept looping at tick 0 would go
		// past it.
		EXPECT_LE(without_notes_off(play_for(hmp, 2)).size(), 2u * HMP_BUFFER_SIZE / 12);
		hmp_close(hmp);
	}
}

TEST_F(Hmp, StoppingHandsBackEveryBufferAndClosesTheStream)
{
	const music_test::hmp_ptr hmp = start_song("s.hmp", qtools::demo_song(2, 8, 0, 33, true), 1);
	ASSERT_TRUE(hmp);
	// All buffers are filled and queued at the start, and a looped song has enough events to keep
	// them in use.
	EXPECT_EQ(hmp->bufs_in_mm, HMP_BUFFERS);
	play_for(hmp.get(), 3);
	// Stopping closes the stream but keeps the song loaded, so it can be played again without
	// opening the file.
	hmp_stop(hmp.get());
	EXPECT_EQ(hmp->bufs_in_mm, 0);
	EXPECT_EQ(hmp->hmidi, nullptr);
	// It plays again from the top.
	ASSERT_EQ(hmp_play(hmp.get(), 1), 0);
	const std::vector<timed> again = without_notes_off(play_for(hmp.get(), 0.5));
	ASSERT_FALSE(again.empty());
	EXPECT_EQ(again[0].tick, 0u);
}

TEST_F(Hmp, TheResetPutsEveryChannelInAKnownState)
{
	// Values the reset has to treat differently: the music volume stays in force, the channel
	// volume goes back to 100.
	midi_volume = 64;
	channel_volume[5] = 12;
	hmp_reset();
	const auto got = sink.take();
	// Nine messages for each of 16 channels, then one long message at index 144, then 16 volumes
	// from index 145.
	ASSERT_EQ(got.size(), 16u * 9 + 1 + 16);
	// The bank numbers, controllers 0 and 32, come before the program change because a synthesizer
	// applies a bank only with the next program change.
	const uint32_t per_channel[] = {0xb0 | 120 << 8, 0xb0 | 121 << 8, 0xb0 | 123 << 8, 0xb0 | 10 << 8 | 64 << 16,
	                                0xb0 | 91 << 8 | 40 << 16, 0xb0 | 93 << 8, 0xb0, 0xb0 | 32 << 8, 0xc0};
	for (uint32_t ch = 0; ch < 16; ++ch)
		for (int i = 0; i < 9; ++i)
			EXPECT_EQ(got[ch * 9 + i].message, per_channel[i] | ch) << "channel " << ch << " message " << i;
	EXPECT_EQ(got[144].data, (std::vector<uint8_t>{0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7}));
	// 100 * 64 / 128 = 50 on each channel, also on channel 5, where the old 12 would have given 6.
	for (uint32_t ch = 0; ch < 16; ++ch)
		EXPECT_EQ(got[145 + ch].message, 0xb0 | ch | 7 << 8 | 50 << 16);
	EXPECT_EQ(channel_volume[5], 100);
}

TEST_F(Hmp, TheCurrentSongLayerKeepsOneSongAtTheConfiguredVolume)
{
	put_song("a.hmp", qtools::demo_song(1, 1, 0, 33, false));
	put_song("b.hmp", qtools::demo_song(2, 1, 0, 33, false));
	GameCfg.MusicVolume = 4;
	EXPECT_EQ(digi_win32_play_midi_song(nullptr, 0), 0);
	ASSERT_EQ(digi_win32_play_midi_song("a.hmp", 1), 1);
	EXPECT_EQ(midi_volume, 64);
	// The first song is not stopped here; starting the second has to replace it. Only the second
	// was started without a loop, so bLoop tells which one is current.
	ASSERT_EQ(digi_win32_play_midi_song("b.hmp", 0), 1);
	EXPECT_NE(digi_win32_current_song(), nullptr);
	EXPECT_EQ(digi_win32_current_song()->bLoop, 0);
	// Throws away what the two starts sent, so the later take() holds only what the stop sends.
	sink.take();
	digi_win32_stop_midi_song();
	EXPECT_EQ(digi_win32_current_song(), nullptr);
	EXPECT_EQ(digi_win32_midi_song_playing, 0);
	// The stop resets the synthesizer: its system-exclusive reset went out.
	const auto sent = sink.take();
	EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto &e) { return e.data.size() == 11; }));
}

} // namespace
