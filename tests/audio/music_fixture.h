#pragma once
// Test support for music: a fresh file system with the HMP writer's songs, a recording MIDI
// output, and the timeline a song plays in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/hmp.h"
#include "audio/midistream.h"
#include "hmp_writer.h"
#include "util/vfs_fixture.h"

namespace music_test {

// One message as the output got it, with its time in song ticks (120 a second).
struct timed {
	uint64_t tick;
	uint32_t message;
	bool operator==(const timed &) const = default;
};

inline uint32_t short_message(const std::vector<uint8_t> &m)
{
	uint32_t v = 0;
	for (std::size_t i = 0; i < m.size() && i < 3; ++i)
		v |= static_cast<uint32_t>(m[i]) << (8 * i);
	return v;
}

inline uint64_t ticks_of(uint64_t us)
{
	return (us * 120 + 500000) / 1000000;
}

// What the writer's events should sound as: by time, then by track, meta events silent.
inline std::vector<timed> expected_timeline(const qtools::hmp_song &song)
{
	struct row {
		uint32_t tick;
		std::size_t track, order;
		uint32_t message;
	};
	std::vector<row> rows;
	for (std::size_t t = 0; t < song.tracks.size(); ++t)
		for (std::size_t i = 0; i < song.tracks[t].events.size(); ++i) {
			const auto &e = song.tracks[t].events[i];
			if (e.message[0] != 0xff)
				rows.push_back({e.tick, t, i, short_message(e.message)});
		}
	std::stable_sort(rows.begin(), rows.end(),
	                 [](const row &a, const row &b) { return a.tick != b.tick ? a.tick < b.tick : a.track < b.track; });
	std::vector<timed> out;
	for (const row &r : rows)
		out.push_back({r.tick, r.message});
	return out;
}

inline std::string describe(const std::vector<timed> &line)
{
	std::string s;
	char buf[48];
	for (const timed &t : line) {
		std::snprintf(buf, sizeof buf, "%llu:%06x ", static_cast<unsigned long long>(t.tick), t.message);
		s += buf;
	}
	return s;
}

struct hmp_closer {
	void operator()(hmp_file *h) const { hmp_close(h); }
};
using hmp_ptr = std::unique_ptr<hmp_file, hmp_closer>;

class music : public vfs_test::vfs {
protected:
	midi_recording_sink sink;

	void SetUp() override
	{
		vfs::SetUp();
		midi_set_output(&sink);
		midi_volume = 128;
	}

	void TearDown() override
	{
		digi_win32_stop_midi_song();
		midi_set_output(nullptr);
		vfs::TearDown();
	}

	void put_song(const std::string &name, const qtools::hmp_song &song) const { put(name, qtools::hmp_file(song)); }

	// The song written, opened and started; null, with a failure, when it does not start.
	hmp_ptr start_song(const std::string &name, const qtools::hmp_song &song, int loop)
	{
		put_song(name, song);
		hmp_ptr h(hmp_open(name.c_str()));
		if (!h) {
			ADD_FAILURE() << name << " does not open";
			return h;
		}
		if (const int rc = hmp_play(h.get(), loop)) {
			ADD_FAILURE() << name << " does not start: " << rc;
			return nullptr;
		}
		return h;
	}

	// The short messages the song's stream sends over `seconds` of virtual time, in steps of
	// `step_us`.
	std::vector<timed> play_for(hmp_file *hmp, double seconds, uint64_t step_us = 10000)
	{
		for (uint64_t t = 0; t < static_cast<uint64_t>(seconds * 1e6); t += step_us)
			midi_stream_advance(hmp->hmidi, step_us);
		return take();
	}

	std::vector<timed> take()
	{
		std::vector<timed> out;
		for (const auto &e : sink.take())
			if (e.data.empty())
				out.push_back({ticks_of(e.time_us), e.message});
		return out;
	}
};

} // namespace music_test
