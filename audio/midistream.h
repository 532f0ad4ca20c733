#pragma once
// A MIDI stream: queued buffers of timed events played against a clock into a sink, a callback
// for each buffer played, pause and resume that keep the position, and a stop that hands back
// every queued buffer. Whoever drives the clock calls midi_stream_advance: the synthesizer sink
// from the audio device's callback, a thread of its own for the null sink, a test for the
// recording sink. Short and long messages also go straight to the sink, as on a MIDI port.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Event words: delta time in ticks, stream id (0), then the event: its type in the high byte,
// a short message (status in the low byte) or a parameter in the low 24 bits.
constexpr uint32_t MEVT_SHORTMSG = 0x00;
constexpr uint32_t MEVT_TEMPO = 0x01;  // microseconds per quarter note
constexpr uint32_t MEVT_NOP = 0x02;    // keeps only its time
constexpr uint32_t MEVT_LONGMSG = 0x80;  // parameter = length; the bytes follow, padded to 4
constexpr uint32_t midi_event_word(uint32_t type, uint32_t parameter)
{
	return type << 24 | (parameter & 0xffffff);
}

enum : uint32_t {
	MHDR_DONE = 1,
	MHDR_INQUEUE = 4,
};

// One buffer of events: `bytes_recorded` of `buffer_length` bytes are events.
struct midi_hdr {
	uint8_t *data = nullptr;
	uint32_t buffer_length = 0;
	uint32_t bytes_recorded = 0;
	uint32_t flags = 0;
	void *user = nullptr;
	midi_hdr *next = nullptr;  // for the owner's lists; the stream keeps its own queue
};

// Result codes.
enum : int {
	MIDI_OK = 0,
	MIDI_ERR_INVALID = 11,   // a null or badly formed buffer
	MIDI_ERR_STILL = 65,     // the buffer is already queued
	MIDI_ERR_NODEVICE = 68,  // no output
};

struct midi_stream;

// Where the messages go. Times are microseconds on the clock of the stream that sent them
// (0 for messages sent outside a stream). Called with the stream's lock held, on the thread
// that drives its clock or that sent the message; a sink shared by several threads guards itself.
class midi_sink {
public:
	virtual ~midi_sink() = default;
	virtual void short_message(uint64_t time_us, uint32_t message) = 0;
	virtual void long_message(uint64_t time_us, const uint8_t *data, std::size_t size) = 0;
	// Whether the sink plays in real time from a clock of its own (the null sink), so a stream on
	// it needs a thread to drive it.
	virtual bool needs_clock_thread() const { return false; }
	// Whether a long message needs time after it before the next one, as a port that takes it
	// slowly does; a sink that applies it at once needs none.
	virtual bool settles_after_long_message() const { return true; }
	// A stream opens on the sink and closes; a sink that drives streams itself keeps them.
	virtual void attach(midi_stream *) {}
	virtual void detach(midi_stream *) {}
};

// Discards everything.
class midi_null_sink final : public midi_sink {
public:
	void short_message(uint64_t, uint32_t) override {}
	void long_message(uint64_t, const uint8_t *, std::size_t) override {}
	bool needs_clock_thread() const override { return true; }
};

// Keeps every message with its time, for tests.
class midi_recording_sink final : public midi_sink {
public:
	struct entry {
		uint64_t time_us;
		uint32_t message;           // short messages
		std::vector<uint8_t> data;  // long messages (message 0)
	};
	void short_message(uint64_t time_us, uint32_t message) override;
	void long_message(uint64_t time_us, const uint8_t *data, std::size_t size) override;
	std::vector<entry> take();  // everything so far, emptying the record
	std::vector<entry> entries() const;

private:
	mutable std::mutex lock_;
	std::vector<entry> entries_;
};

struct midi_stream;
// Called when a buffer has been played or handed back by a stop, with the stream's lock held;
// it may queue the buffer again.
using midi_done_callback = void (*)(midi_stream *stream, midi_hdr *hdr, void *user);

// A stream on the sink, paused at position 0 with 96 ticks per quarter note and 500000
// microseconds per quarter note. Null without a sink.
midi_stream *midi_stream_open(midi_sink *sink, midi_done_callback done, void *user);
// Stops the stream (handing back its buffers) and frees it.
void midi_stream_close(midi_stream *stream);
int midi_stream_set_division(midi_stream *stream, uint32_t ticks_per_quarter);
// Queues a buffer; it is checked whole first (events that run past its recorded bytes refuse it).
int midi_stream_out(midi_stream *stream, midi_hdr *hdr);
int midi_stream_pause(midi_stream *stream);
int midi_stream_restart(midi_stream *stream);
// Hands back every queued buffer (done, in queue order), turns notes off, pauses, and sets the
// position to 0.
int midi_stream_stop(midi_stream *stream);
// Ticks played since the stream was opened or last stopped.
uint64_t midi_stream_position(midi_stream *stream);
bool midi_stream_is_paused(midi_stream *stream);
// Plays what falls due in the next `microseconds` of the clock; nothing while paused.
void midi_stream_advance(midi_stream *stream, uint64_t microseconds);
// Messages sent at once, outside the stream's timing.
int midi_stream_short(midi_stream *stream, uint32_t message);
int midi_stream_long(midi_stream *stream, const uint8_t *data, std::size_t size);

// Waits in steps of a millisecond until `done` answers true; false when `timeout_ms` passed.
template <class Done> bool midi_wait(Done done, uint32_t timeout_ms);
bool midi_wait_step(uint32_t &waited_ms, uint32_t timeout_ms);
template <class Done> bool midi_wait(Done done, uint32_t timeout_ms)
{
	uint32_t waited = 0;
	while (!done())
		if (!midi_wait_step(waited, timeout_ms))
			return done();
	return true;
}
