// The MIDI stream layer: buffers played in order against the clock with the tempo they carry,
// handed back when played or stopped, refused when badly formed; and the null output's own clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/midistream.h"

namespace {

struct buffer {
	std::vector<uint8_t> bytes;
	midi_hdr hdr;
	buffer(std::vector<uint32_t> words)
	{
		bytes.resize(words.size() * 4);
		std::memcpy(bytes.data(), words.data(), bytes.size());
		hdr.data = bytes.data();
		hdr.buffer_length = hdr.bytes_recorded = static_cast<uint32_t>(bytes.size());
	}
};

struct done_log {
	std::vector<midi_hdr *> handed_back;
	static void callback(midi_stream *, midi_hdr *h, void *user) { static_cast<done_log *>(user)->handed_back.push_back(h); }
};

uint32_t note_on(int note)
{
	return midi_event_word(MEVT_SHORTMSG, 0x90 | note << 8 | 100 << 16);
}

TEST(MidiStream, BuffersPlayInOrderAtTheirTempoAndComeBackWhenPlayed)
{
	midi_recording_sink sink;
	done_log log;
	midi_stream *s = midi_stream_open(&sink, done_log::callback, &log);
	ASSERT_NE(s, nullptr);
	ASSERT_EQ(midi_stream_set_division(s, 100), MIDI_OK);
	// 100 ticks a quarter note: at 500000 us a quarter 5000 us a tick, then 10000 after the tempo event.
	buffer a({10, 0, note_on(60), 0, 0, midi_event_word(MEVT_TEMPO, 1000000), 20, 0, note_on(61)});
	buffer b({30, 0, note_on(62), 0, 0, midi_event_word(MEVT_NOP, 0), 0, 0, midi_event_word(MEVT_SHORTMSG, 0xff)});
	ASSERT_EQ(midi_stream_out(s, &a.hdr), MIDI_OK);
	ASSERT_EQ(midi_stream_out(s, &b.hdr), MIDI_OK);
	EXPECT_EQ(midi_stream_out(s, &a.hdr), MIDI_ERR_STILL);
	// A new stream is paused.
	midi_stream_advance(s, 1000000);
	EXPECT_TRUE(sink.entries().empty());
	midi_stream_restart(s);
	for (int i = 0; i < 1000; ++i)
		midi_stream_advance(s, 1000);
	const auto got = sink.take();
	ASSERT_EQ(got.size(), 3u);  // the 0xFF short message is no stream event
	EXPECT_EQ(got[0].time_us, 50000u);
	EXPECT_EQ(got[1].time_us, 250000u);
	EXPECT_EQ(got[2].time_us, 550000u);
	EXPECT_EQ(got[2].message, 0x643e90u);
	EXPECT_EQ(log.handed_back, (std::vector<midi_hdr *>{&a.hdr, &b.hdr}));
	EXPECT_TRUE(a.hdr.flags & MHDR_DONE);
	EXPECT_FALSE(a.hdr.flags & MHDR_INQUEUE);
	EXPECT_EQ(midi_stream_position(s), 60u);
	midi_stream_close(s);
}

TEST(MidiStream, StopHandsBackEveryQueuedBufferAndSilencesTheNotes)
{
	midi_recording_sink sink;
	done_log log;
	midi_stream *s = midi_stream_open(&sink, done_log::callback, &log);
	buffer a({0, 0, note_on(60), 1000, 0, note_on(61)}), b({5, 0, note_on(62)}), c({5, 0, note_on(63)});
	for (buffer *x : {&a, &b, &c})
		ASSERT_EQ(midi_stream_out(s, &x->hdr), MIDI_OK);
	midi_stream_restart(s);
	// 96 ticks a quarter note of 500000 us: 10 ms are 1.92 ticks.
	midi_stream_advance(s, 10000);
	EXPECT_EQ(midi_stream_position(s), 1u);
	sink.take();
	ASSERT_EQ(midi_stream_stop(s), MIDI_OK);
	EXPECT_EQ(log.handed_back, (std::vector<midi_hdr *>{&a.hdr, &b.hdr, &c.hdr}));
	const auto off = sink.take();
	ASSERT_EQ(off.size(), 16u);
	EXPECT_EQ(off[9].message, 0xb9u | 123 << 8);
	EXPECT_EQ(midi_stream_position(s), 0u);
	EXPECT_TRUE(midi_stream_is_paused(s));
	midi_stream_close(s);
}

TEST(MidiStream, BadlyFormedBuffersAreRefused)
{
	midi_recording_sink sink;
	midi_stream *s = midi_stream_open(&sink, nullptr, nullptr);
	buffer ok({0, 0, note_on(60)});
	struct row {
		const char *what;
		midi_hdr hdr;
	} rows[] = {
		{"no data", {nullptr, 12, 12}},
		{"more recorded than held", {ok.bytes.data(), 12, 16}},
		{"a part of an event", {ok.bytes.data(), 12, 8}},
		{"not whole words", {ok.bytes.data(), 12, 10}},
	};
	for (row &r : rows)
		EXPECT_EQ(midi_stream_out(s, &r.hdr), MIDI_ERR_INVALID) << r.what;
	buffer long_past({0, 0, midi_event_word(MEVT_LONGMSG, 9), 0xf7, 0});
	EXPECT_EQ(midi_stream_out(s, &long_past.hdr), MIDI_ERR_INVALID);
	buffer long_ok({0, 0, midi_event_word(MEVT_LONGMSG, 5), 0x7f7e7df0, 0xf7});
	EXPECT_EQ(midi_stream_out(s, &long_ok.hdr), MIDI_OK);
	midi_stream_restart(s);
	midi_stream_advance(s, 1);
	const auto got = sink.take();
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0].data, (std::vector<uint8_t>{0xf0, 0x7d, 0x7e, 0x7f, 0xf7}));
	EXPECT_EQ(midi_stream_short(s, 0xff), MIDI_ERR_INVALID);
	EXPECT_EQ(midi_stream_short(s, 0x40), MIDI_ERR_INVALID);
	EXPECT_EQ(midi_stream_open(nullptr, nullptr, nullptr), nullptr);
	midi_stream_close(s);
}

// An empty buffer that the callback queues again at once must not hold the clock's caller.
TEST(MidiStream, AnEmptyBufferQueuedAgainTakesOneTurnPerAdvance)
{
	midi_recording_sink sink;
	struct again {
		int count = 0;
		static void callback(midi_stream *s, midi_hdr *h, void *user)
		{
			++static_cast<again *>(user)->count;
			midi_stream_out(s, h);
		}
	} a;
	midi_stream *s = midi_stream_open(&sink, again::callback, &a);
	buffer empty({0, 0, note_on(1)});
	empty.hdr.bytes_recorded = 0;
	ASSERT_EQ(midi_stream_out(s, &empty.hdr), MIDI_OK);
	midi_stream_restart(s);
	for (int i = 0; i < 5; ++i)
		midi_stream_advance(s, 1000);
	EXPECT_EQ(a.count, 5);
	midi_stream_close(s);
}

TEST(MidiStream, TheNullOutputPlaysInRealTimeOnAClockOfItsOwn)
{
	midi_null_sink sink;
	done_log log;
	midi_stream *s = midi_stream_open(&sink, done_log::callback, &log);
	ASSERT_EQ(midi_stream_set_division(s, 1000), MIDI_OK);  // half a millisecond a tick
	buffer a({100, 0, note_on(60)});
	ASSERT_EQ(midi_stream_out(s, &a.hdr), MIDI_OK);
	midi_stream_restart(s);
	EXPECT_TRUE(midi_wait([&] { return a.hdr.flags & MHDR_DONE; }, 5000));
	midi_stream_close(s);
	// A wait gives up at its time-out.
	EXPECT_FALSE(midi_wait([] { return false; }, 20));
}

} // namespace
