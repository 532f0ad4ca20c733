#pragma once
// Writer of HMP songs from event lists, little-endian: "HMIMIDIP", 40 bytes, the number of
// tracks (u32) at offset 48, zeros up to offset 776, then the tracks one after another. A track
// is its number (u32), its length including this 12-byte head (u32), a zero (u32), then its
// events: each a delta time in HMP's own variable-length form (7 bits a byte, least significant
// group first, the last byte marked by bit 7) and a MIDI message with its status byte. Meta
// events carry a standard MIDI variable-length length. Each track ends with FF 2F 00.
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

constexpr int HMP_TRACKS_OFFSET = 776;
constexpr int HMP_TRACK_HEAD = 12;

// One message at an absolute time in ticks (120 a second as the game plays them).
struct hmp_event {
	uint32_t tick;
	std::vector<uint8_t> message;  // status and data bytes, or FF, type and data for a meta event
};

struct hmp_track {
	std::vector<hmp_event> events;  // in time order
	bool end_of_track = true;       // false leaves out the closing FF 2F 00
	std::string raw_tail;           // bytes appended after the events, for damaged fixtures
};

struct hmp_song {
	std::vector<hmp_track> tracks;
};

// HMP's variable-length number and the standard MIDI one.
std::string hmp_number(uint32_t value);
std::string midi_number(uint32_t value);

// Meta event helpers: FF type length data.
std::vector<uint8_t> hmp_meta(uint8_t type, const std::vector<uint8_t> &data);

// The file's bytes.
std::string hmp_file(const hmp_song &song);

// "tracks N", then per track "track I events E length L" (L as written in its head), then per
// event "event I TICK HEX" with the message's bytes in hexadecimal.
std::string hmp_manifest(const hmp_song &song);

// A short song of our own for the demonstration set and the tests: track 0 holds only a meta
// event, tracks 1 and 2 a melody and a bass line over `bars` bars of 480 ticks at the given
// programs; `seed` varies the melody. With `loop`, controller 110 marks tick 0 and controller 111
// the end of the last bar.
hmp_song demo_song(int seed, int bars, int melody_program, int bass_program, bool loop);

} // namespace qtools
