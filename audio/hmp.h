#pragma once
// HMP songs: the reader, the merge of their tracks into timed events for a MIDI stream, loops,
// the music volume applied to the songs' own channel volumes, the synthesizer reset, the
// conversion to a standard MIDI file, and the one current song of the music manager.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/midistream.h"

constexpr int HMP_TRACKS = 32;
constexpr int HMP_BUFFERS = 4;
constexpr int HMP_BUFFER_SIZE = 1024;
constexpr int HMP_TRACKS_OFFSET = 776;
constexpr uint32_t HMP_DIVISION = 120;
// What the fill answers besides 0 (buffer full).
constexpr int HMP_END_OF_SONG = 1;
constexpr int HMP_INVALID_FILE = 0xff;

struct hmp_track {
	const uint8_t *data = nullptr;
	const uint8_t *loop = nullptr;
	unsigned len = 0;           // event bytes; those left at the loop start once it is reached
	const uint8_t *cur = nullptr;
	unsigned left = 0;
	unsigned cur_time = 0;      // ticks
	unsigned loop_start = 0;    // this track's time at the song's loop start
	int loop_set = 0;
};

struct hmp_file {
	int filesize = 0;
	int num_trks = 0;
	hmp_track trks[HMP_TRACKS];
	std::vector<uint8_t> track_bytes[HMP_TRACKS];
	unsigned cur_time = 0;      // of the last event written
	unsigned loop_start = 0, loop_end = 0;  // 0: none
	int looping = 0;            // set after the first pass
	uint32_t tempo = HMP_DIVISION;
	midi_hdr headers[HMP_BUFFERS];
	std::vector<uint8_t> buffer_bytes;
	midi_hdr *evbuf = nullptr;  // free buffers
	midi_stream *hmidi = nullptr;
	std::atomic<int> stop{0};
	std::atomic<int> bufs_in_mm{0};  // buffers queued to the stream
	int bLoop = 0;
};

// The last volume each channel's songs set (100 after a reset), and the music volume 0..128.
extern std::atomic<int> channel_volume[16];
extern std::atomic<int> midi_volume;

// Null when the file is missing, not HMP, has 0 or more than 32 tracks, or is damaged.
hmp_file *hmp_open(const char *filename);
// 0, -2 when buffers cannot be had, -3 when the stream cannot be opened or set up, or the fill's
// error value.
int hmp_play(hmp_file *hmp, int loop);
void hmp_stop(hmp_file *hmp);
void hmp_close(hmp_file *hmp);
void hmp_pause(hmp_file *hmp);
void hmp_resume(hmp_file *hmp);
void hmp_setvolume(hmp_file *hmp, int volume);
void hmp_reset();
// The fill of one buffer and the rewind, for the stream callback, tests and fuzzing.
int hmp_fill_buffer(hmp_file *hmp, midi_hdr *hdr);
void hmp_rewind(hmp_file *hmp);

// The MIDI output: a sink a test installs, else the synthesizer when it can play through the
// open audio device, else the null sink. Null puts the choice back.
void midi_set_output(midi_sink *sink);
midi_sink *midi_output();

// The standard MIDI file of an HMP file into `out` (left as it is when the file cannot be read):
// format 1, 192 ticks a quarter note, a tempo track, then one track per HMP track after the first.
// 1 when written.
int hmp2mid(const char *hmp_name, std::vector<uint8_t> &out);

// The music manager's current song.
int digi_win32_play_midi_song(const char *name, int loop);
void digi_win32_stop_midi_song();
void digi_win32_set_midi_volume(int volume);  // 0..8
void digi_win32_pause_midi_song();
void digi_win32_resume_midi_song();
extern int digi_win32_midi_song_playing;
hmp_file *digi_win32_current_song();
