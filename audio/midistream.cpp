#include "audio/midistream.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

struct midi_stream {
	std::recursive_mutex lock;
	midi_sink *sink;
	midi_done_callback done;
	void *user;
	std::deque<midi_hdr *> queue;
	uint32_t offset = 0;        // of the next event in the front buffer
	bool waiting = false;       // whether `remaining` holds the wait for that event
	uint64_t remaining = 0;     // units (microseconds x division) until it falls due
	uint32_t division = 96;
	uint32_t tempo = 500000;
	bool paused = true;
	uint64_t clock = 0;         // units played since open or stop
	uint64_t ticks = 0;         // ticks of the events played since then
	std::thread clock_thread;
	std::atomic<bool> quit{false};
};

void midi_recording_sink::short_message(uint64_t time_us, uint32_t message)
{
	std::lock_guard<std::mutex> g(lock_);
	entries_.push_back({time_us, message, {}});
}

void midi_recording_sink::long_message(uint64_t time_us, const uint8_t *data, std::size_t size)
{
	std::lock_guard<std::mutex> g(lock_);
	entries_.push_back({time_us, 0, std::vector<uint8_t>(data, data + size)});
}

std::vector<midi_recording_sink::entry> midi_recording_sink::take()
{
	std::lock_guard<std::mutex> g(lock_);
	std::vector<entry> out;
	out.swap(entries_);
	return out;
}

std::vector<midi_recording_sink::entry> midi_recording_sink::entries() const
{
	std::lock_guard<std::mutex> g(lock_);
	return entries_;
}

bool midi_wait_step(uint32_t &waited_ms, uint32_t timeout_ms)
{
	if (waited_ms >= timeout_ms)
		return false;
	std::this_thread::sleep_for(std::chrono::milliseconds(1));
	++waited_ms;
	return true;
}

static uint32_t word_at(const uint8_t *p)
{
	uint32_t w;
	std::memcpy(&w, p, 4);
	return w;
}

// The bytes of the event at `offset`, or 0 when it does not fit in `size`.
static uint32_t event_size(const uint8_t *data, uint32_t offset, uint32_t size)
{
	if (size - offset < 12)
		return 0;
	const uint32_t ev = word_at(data + offset + 8);
	if (!(ev >> 24 & MEVT_LONGMSG))
		return 12;
	const uint32_t len = ev & 0xffffff;
	const uint64_t total = 12 + ((static_cast<uint64_t>(len) + 3) & ~3ull);
	return total <= size - offset ? static_cast<uint32_t>(total) : 0;
}

static void notes_off(midi_stream *s, uint64_t time)
{
	for (uint32_t ch = 0; ch < 16; ++ch)
		s->sink->short_message(time, 0xb0 | ch | 123 << 8);
}

static uint64_t now_us(const midi_stream *s)
{
	return s->clock / s->division;
}

// Hands the front buffer back.
static void finish_front(midi_stream *s)
{
	midi_hdr *h = s->queue.front();
	s->queue.pop_front();
	s->offset = 0;
	s->waiting = false;
	h->flags = (h->flags & ~MHDR_INQUEUE) | MHDR_DONE;
	if (s->done)
		s->done(s, h, s->user);
}

static void clock_thread_main(midi_stream *s)
{
	auto last = std::chrono::steady_clock::now();
	while (!s->quit) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		const auto now = std::chrono::steady_clock::now();
		const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
		last = now;
		midi_stream_advance(s, static_cast<uint64_t>(us));
	}
}

midi_stream *midi_stream_open(midi_sink *sink, midi_done_callback done, void *user)
{
	if (!sink)
		return nullptr;
	midi_stream *s = new midi_stream;
	s->sink = sink;
	s->done = done;
	s->user = user;
	if (sink->needs_clock_thread())
		s->clock_thread = std::thread(clock_thread_main, s);
	sink->attach(s);
	return s;
}

void midi_stream_close(midi_stream *s)
{
	if (!s)
		return;
	s->sink->detach(s);
	s->quit = true;
	if (s->clock_thread.joinable())
		s->clock_thread.join();
	midi_stream_stop(s);
	delete s;
}

int midi_stream_set_division(midi_stream *s, uint32_t ticks_per_quarter)
{
	if (!s || !ticks_per_quarter)
		return MIDI_ERR_INVALID;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	s->division = ticks_per_quarter;
	return MIDI_OK;
}

int midi_stream_out(midi_stream *s, midi_hdr *h)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	if (!h || !h->data || h->bytes_recorded > h->buffer_length || h->bytes_recorded % 4)
		return MIDI_ERR_INVALID;
	for (uint32_t off = 0; off < h->bytes_recorded;) {
		const uint32_t n = event_size(h->data, off, h->bytes_recorded);
		if (!n)
			return MIDI_ERR_INVALID;
		off += n;
	}
	std::lock_guard<std::recursive_mutex> g(s->lock);
	if (h->flags & MHDR_INQUEUE)
		return MIDI_ERR_STILL;
	h->flags = (h->flags & ~MHDR_DONE) | MHDR_INQUEUE;
	s->queue.push_back(h);
	return MIDI_OK;
}

int midi_stream_pause(midi_stream *s)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	if (!s->paused) {
		s->paused = true;
		notes_off(s, now_us(s));
	}
	return MIDI_OK;
}

int midi_stream_restart(midi_stream *s)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	s->paused = false;
	return MIDI_OK;
}

int midi_stream_stop(midi_stream *s)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	s->paused = true;
	// A callback may queue its buffer again: hand back only what was queued when the stop came.
	std::size_t n = s->queue.size();
	while (n-- && !s->queue.empty())
		finish_front(s);
	notes_off(s, now_us(s));
	s->clock = 0;
	s->ticks = 0;
	return MIDI_OK;
}

uint64_t midi_stream_position(midi_stream *s)
{
	if (!s)
		return 0;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	uint64_t t = s->ticks;
	if (s->waiting && !s->queue.empty()) {
		const uint64_t delta = word_at(s->queue.front()->data + s->offset);
		const uint64_t unit = s->tempo ? s->tempo : 1;
		t += (delta * unit - s->remaining) / unit;
	}
	return t;
}

bool midi_stream_is_paused(midi_stream *s)
{
	if (!s)
		return true;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	return s->paused;
}

void midi_stream_advance(midi_stream *s, uint64_t microseconds)
{
	if (!s)
		return;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	if (s->paused)
		return;
	uint64_t budget = microseconds * s->division;
	const uint64_t start = s->clock;
	s->clock += budget;
	// Each pass plays one event or hands back one buffer; a buffer handed back may be queued
	// again by the callback, so the pass count is bounded by the time, not by the queue.
	while (!s->queue.empty() && !s->paused) {
		midi_hdr *h = s->queue.front();
		if (s->offset >= h->bytes_recorded) {
			const bool empty = !h->bytes_recorded;
			finish_front(s);
			// An empty buffer queued again at once would spin here: its turn ends this call.
			if (empty)
				return;
			continue;
		}
		const uint8_t *ev = h->data + s->offset;
		if (!s->waiting) {
			s->remaining = static_cast<uint64_t>(word_at(ev)) * s->tempo;
			s->waiting = true;
		}
		if (s->remaining > budget) {
			s->remaining -= budget;
			return;
		}
		budget -= s->remaining;
		s->remaining = 0;
		s->waiting = false;
		s->ticks += word_at(ev);
		const uint64_t when = (start + (microseconds * s->division - budget)) / s->division;
		const uint32_t word = word_at(ev + 8);
		const uint32_t type = word >> 24, parm = word & 0xffffff;
		if (type & MEVT_LONGMSG)
			s->sink->long_message(when, ev + 12, parm);
		else if (type == MEVT_SHORTMSG) {
			// Status 0xFF is System Reset on a wire, never a stream event.
			if ((parm & 0xff) != 0xff)
				s->sink->short_message(when, parm);
		} else if (type == MEVT_TEMPO)
			s->tempo = parm ? parm : 1;
		s->offset += event_size(h->data, s->offset, h->bytes_recorded);
	}
	// Starved: the time passes without events; what falls due later waits for new buffers.
}

int midi_stream_short(midi_stream *s, uint32_t message)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	if ((message & 0xff) == 0xff || !(message & 0x80))
		return MIDI_ERR_INVALID;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	s->sink->short_message(now_us(s), message);
	return MIDI_OK;
}

int midi_stream_long(midi_stream *s, const uint8_t *data, std::size_t size)
{
	if (!s)
		return MIDI_ERR_NODEVICE;
	if (!data || !size)
		return MIDI_ERR_INVALID;
	std::lock_guard<std::recursive_mutex> g(s->lock);
	s->sink->long_message(now_us(s), data, size);
	return MIDI_OK;
}
