/*
 * Turns event lists into the bytes of an HMP song and into a text listing of them, and composes a
 * small repeatable song to feed both. Absolute ticks become deltas in one place, track_events,
 * which hmp_file and hmp_manifest both call, so the lengths in the listing agree with those in the
 * bytes. No state is kept between calls, and a track whose events are out of order ends either
 * call with an exception.
 */
#include "hmp_writer.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

// Low group first, end marked: 200 is 0x48 + (1 << 7), so it gives 48 81, where midi_number gives
// 81 48.
std::string hmp_number(uint32_t value)
{
	std::string out;
	// The body runs once even for zero, so out.back() has a byte to mark and 0 becomes 80.
	do {
		out += static_cast<char>(value & 0x7f);
		value >>= 7;
	} while (value);
	out.back() = static_cast<char>(out.back() | 0x80);
	return out;
}

std::string midi_number(uint32_t value)
{
	std::string out(1, static_cast<char>(value & 0x7f));
	while (value >>= 7)
		out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7f)));
	return out;
}

std::vector<uint8_t> hmp_meta(uint8_t type, const std::vector<uint8_t> &data)
{
	std::vector<uint8_t> m = {0xff, type};
	for (char c : midi_number(static_cast<uint32_t>(data.size())))
		m.push_back(static_cast<uint8_t>(c));
	m.insert(m.end(), data.begin(), data.end());
	return m;
}

static std::string track_events(const hmp_track &t)
{
	std::string out;
	uint32_t time = 0;
	for (const hmp_event &e : t.events) {
		// Equal ticks pass and give a delta of 0; a smaller one would wrap in the unsigned
		// subtraction below into a huge delay.
		if (e.tick < time)
			throw std::invalid_argument("HMP events out of time order");
		out += hmp_number(e.tick - time);
		time = e.tick;
		out.append(e.message.begin(), e.message.end());
	}
	// The length 3 is needed because the literal ends in a zero byte, which would otherwise be
	// taken for its terminator.
	if (t.end_of_track)
		out += hmp_number(0) + std::string("\xff\x2f\x00", 3);
	return out + t.raw_tail;
}

std::string hmp_file(const hmp_song &song)
{
	std::string out = "HMIMIDIP";
	out.resize(48, '\0');
	put_le32(out, static_cast<uint32_t>(song.tracks.size()));
	// The track count has just filled bytes 48 to 51; the zeros run from there to the first track.
	out.resize(HMP_TRACKS_OFFSET, '\0');
	for (std::size_t i = 0; i < song.tracks.size(); ++i) {
		const std::string events = track_events(song.tracks[i]);
		put_le32(out, static_cast<uint32_t>(i));
		put_le32(out, static_cast<uint32_t>(events.size() + HMP_TRACK_HEAD));
		put_le32(out, 0);
		out += events;
	}
	return out;
}

std::string hmp_manifest(const hmp_song &song)
{
	std::ostringstream out;
	out << "tracks " << song.tracks.size() << '\n';
	for (std::size_t i = 0; i < song.tracks.size(); ++i)
		out << "track " << i << " events " << song.tracks[i].events.size() << " length "
		    << track_events(song.tracks[i]).size() + HMP_TRACK_HEAD << '\n';
	for (std::size_t i = 0; i < song.tracks.size(); ++i)
		for (const hmp_event &e : song.tracks[i].events) {
			out << "event " << i << ' ' << e.tick << ' ';
			for (uint8_t b : e.message) {
				char hex[3];
				std::snprintf(hex, sizeof hex, "%02x", b);
				out << hex;
			}
			out << '\n';
		}
	return out.str();
}

hmp_song demo_song(int seed, int bars, int melody_program, int bass_program, bool loop)
{
	// A pentatonic scale keeps any sequence of steps pleasant.
	static const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
	const int root = 60 + seed % 5;
	const uint32_t end = static_cast<uint32_t>(bars) * 480;
	hmp_song song;
	song.tracks.resize(3);
	song.tracks[0].events.push_back({0, hmp_meta(0x03, {'d', 'e', 'm', 'o'})});

	hmp_track &melody = song.tracks[1];
	melody.events.push_back({0, {0xc0, static_cast<uint8_t>(melody_program)}});
	melody.events.push_back({0, {0xb0, 7, 110}});
	if (loop)
		melody.events.push_back({0, {0xb0, 110, 0}});
	// Unsigned arithmetic wraps, so a seed gives the same melody on each run.
	uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
	for (uint32_t t = 0; t < end; t += 120) {
		state = state * 1103515245u + 12345u;
		// The upper bits are used because the low bits of such a generator repeat after few steps.
		const uint8_t note = static_cast<uint8_t>(root + scale[(state >> 16) % 8]);
		melody.events.push_back({t, {0x90, note, 96}});
		// Ending 20 ticks before the next note starts keeps the list in time order, which
		// track_events demands.
		melody.events.push_back({t + 100, {0x80, note, 64}});
	}
	if (loop)
		melody.events.push_back({end, {0xb0, 111, 0}});

	hmp_track &bass = song.tracks[2];
	bass.events.push_back({0, {0xc1, static_cast<uint8_t>(bass_program)}});
	bass.events.push_back({0, {0xb1, 7, 100}});
	for (uint32_t t = 0; t < end; t += 240) {
		// Odd bars (t / 480) play seven semitones above the even ones.
		const uint8_t note = static_cast<uint8_t>(root - 24 + ((t / 480) % 2 ? 7 : 0));
		bass.events.push_back({t, {0x91, note, 100}});
		bass.events.push_back({t + 220, {0x81, note, 64}});
	}
	return song;
}

} // namespace qtools
