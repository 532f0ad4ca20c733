#include "audio/hmp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "util/config.h"
#include "util/console.h"
#include "util/physfsx.h"

std::atomic<int> channel_volume[16];
std::atomic<int> midi_volume{0};

// Larger than any song; a damaged archive entry may declare gigabytes.
constexpr std::size_t HMP_FILE_MAX = 64 * 1024 * 1024;
// How long a stop waits for the stream to hand back its buffers.
constexpr uint32_t HMP_STOP_TIMEOUT_MS = 1000;

static uint32_t le32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

hmp_file *hmp_open(const char *filename)
{
	if (!filename)
		return nullptr;
	PHYSFSX_file f(PHYSFSX_openReadBuffered(filename));
	if (!f)
		return nullptr;
	const std::vector<uint8_t> bytes = PHYSFSX_readUpTo(f.get(), HMP_FILE_MAX + 1);
	if (bytes.size() > HMP_FILE_MAX || bytes.size() < HMP_TRACKS_OFFSET)
		return nullptr;
	if (std::memcmp(bytes.data(), "HMIMIDIP", 8))
		return nullptr;
	const uint32_t num_trks = le32(&bytes[48]);
	if (num_trks < 1 || num_trks > HMP_TRACKS)
		return nullptr;
	std::unique_ptr<hmp_file> hmp(new (std::nothrow) hmp_file);
	if (!hmp)
		return nullptr;
	hmp->filesize = static_cast<int>(bytes.size());
	hmp->num_trks = static_cast<int>(num_trks);
	std::size_t pos = HMP_TRACKS_OFFSET;
	for (uint32_t i = 0; i < num_trks; ++i) {
		if (bytes.size() - pos < 12)
			return nullptr;
		const uint32_t len = le32(&bytes[pos + 4]);
		if (len < 12 || len > bytes.size() - pos)
			return nullptr;
		hmp->track_bytes[i].assign(bytes.begin() + static_cast<long>(pos + 12), bytes.begin() + static_cast<long>(pos + len));
		hmp_track &t = hmp->trks[i];
		t.data = hmp->track_bytes[i].data();
		t.len = len - 12;
		pos += len;
	}
	return hmp.release();
}

void hmp_rewind(hmp_file *hmp)
{
	for (int i = 0; i < hmp->num_trks; ++i) {
		hmp_track &t = hmp->trks[i];
		t.cur = t.loop_set ? t.loop : t.data;
		t.left = t.len;
		t.cur_time = 0;
	}
	hmp->cur_time = 0;
}

// HMP's own number: least significant group first, the byte with bit 7 set ends it. At most
// 4 bytes, all within `left`.
static bool hmp_number(const uint8_t *p, unsigned left, unsigned &value, unsigned &used)
{
	value = 0;
	for (unsigned i = 0; i < 4 && i < left; ++i) {
		value |= static_cast<unsigned>(p[i] & 0x7f) << (7 * i);
		if (p[i] & 0x80) {
			used = i + 1;
			return true;
		}
	}
	return false;
}

// The standard MIDI number: most significant group first, bit 7 set on all but the last byte.
static bool midi_number(const uint8_t *p, unsigned left, unsigned &value, unsigned &used)
{
	value = 0;
	for (unsigned i = 0; i < 4 && i < left; ++i) {
		value = value << 7 | (p[i] & 0x7f);
		if (!(p[i] & 0x80)) {
			used = i + 1;
			return true;
		}
	}
	return false;
}

// Data bytes after a channel status, or -1 for what a track may not hold.
static int data_bytes(uint8_t status)
{
	if (status < 0x80 || status >= 0xf0)
		return -1;
	return (status & 0xe0) == 0xc0 ? 1 : 2;
}

static void put_event(uint8_t *&p, uint32_t delta, uint32_t event)
{
	const uint32_t words[3] = {delta, 0, event};
	std::memcpy(p, words, sizeof words);
	p += sizeof words;
}

int hmp_fill_buffer(hmp_file *hmp, midi_hdr *hdr)
{
	uint8_t *p = hdr->data + hdr->bytes_recorded;
	uint8_t *const end = hdr->data + hdr->buffer_length;
	int result = 0;
	while (end - p >= 16) {
		hmp_track *fnd = nullptr;
		unsigned mindt = 0xffffffffu, fnd_advance = 0, fnd_used = 0;
		for (int i = 0; i < hmp->num_trks; ++i) {
			hmp_track *t = &hmp->trks[i];
			if (!t->left)
				continue;
			if (hmp->looping && hmp->loop_start && !t->loop_set)
				continue;
			unsigned dt, used;
			if (!hmp_number(t->cur, t->left, dt, used)) {
				result = HMP_INVALID_FILE;
				goto done;
			}
			if (t->left - used >= 2 && t->cur[used] == 0xff && t->cur[used + 1] == 0x2f) {
				t->left = 0;
				continue;
			}
			const unsigned advance =
				hmp->looping && t->loop_set && t->cur == t->loop ? t->loop_start - hmp->loop_start : dt;
			const unsigned rel = advance + t->cur_time - hmp->cur_time;
			if (rel < mindt) {
				mindt = rel;
				fnd = t;
				fnd_advance = advance;
				fnd_used = used;
			}
		}
		if (!fnd) {
			result = HMP_END_OF_SONG;
			goto done;
		}
		hmp_track *t = fnd;
		const uint8_t *event = t->cur;
		t->cur_time += fnd_advance;
		const uint8_t *msg = event + fnd_used;
		const unsigned msg_left = t->left - fnd_used;
		if (!msg_left) {
			result = HMP_INVALID_FILE;
			goto done;
		}
		const uint8_t status = msg[0];
		if ((status & 0xf0) == 0xb0 && msg_left >= 3) {
			// A file of exactly this size carries a stray loop start at tick 29; players of the
			// format ignore it, so looping that song starts from the top.
			if (!hmp->loop_start && msg[1] == 110 && !(hmp->filesize == 86949 && t->cur_time == 29))
				hmp->loop_start = t->cur_time;
			if (!hmp->loop_end && msg[1] == 111)
				hmp->loop_end = t->cur_time;
		}
		if (hmp->loop_start && !t->loop_set && t->cur_time >= hmp->loop_start) {
			t->loop_start = t->cur_time;
			t->loop = event;
			t->len = t->left;
			t->loop_set = 1;
		}
		// Times of a looping pass count from the loop start.
		if (hmp->loop_end && t->cur_time > hmp->loop_end - (hmp->looping ? hmp->loop_start : 0)) {
			result = HMP_END_OF_SONG;
			goto done;
		}
		const uint32_t delta = t->cur_time - hmp->cur_time;
		hmp->cur_time = t->cur_time;
		unsigned size;
		if (status == 0xff) {
			// Meta events keep only their time: none of them is a stream event.
			unsigned len, len_used;
			if (msg_left < 2 || !midi_number(msg + 2, msg_left - 2, len, len_used) || len > msg_left - 2 - len_used) {
				result = HMP_INVALID_FILE;
				goto done;
			}
			size = 2 + len_used + len;
			put_event(p, delta, midi_event_word(MEVT_NOP, 0));
		} else {
			const int n = data_bytes(status);
			if (n < 0 || msg_left < 1u + n || msg[1] >= 0x80 || (n == 2 && msg[2] >= 0x80)) {
				result = HMP_INVALID_FILE;
				goto done;
			}
			size = 1 + n;
			uint32_t message = status | msg[1] << 8 | (n == 2 ? msg[2] << 16 : 0);
			if ((status & 0xf0) == 0xb0 && msg[1] == 7) {
				channel_volume[status & 0x0f] = msg[2];
				message = status | 7 << 8 | (msg[2] * midi_volume / 128) << 16;
			}
			put_event(p, delta, midi_event_word(MEVT_SHORTMSG, message));
		}
		t->cur = msg + size;
		t->left = msg_left - size;
	}
done:
	hdr->bytes_recorded = static_cast<uint32_t>(p - hdr->data);
	return result;
}

// Fills a buffer for the stream: at the end of the song a looped one starts over from its loop,
// one that is not looped ends there. A pass from the loop that adds nothing ends the song too,
// so that a song without events cannot spin.
static int fill_for_stream(hmp_file *hmp, midi_hdr *hdr)
{
	bool rewound = false;
	for (;;) {
		const uint32_t before = hdr->bytes_recorded;
		const int rc = hmp_fill_buffer(hmp, hdr);
		if (rc != HMP_END_OF_SONG)
			return rc;
		// A pass that took no time would loop without end within one moment of the clock.
		if (!hmp->bLoop || (rewound && hdr->bytes_recorded == before) || !hmp->cur_time) {
			hmp->stop = 1;
			return 0;
		}
		hmp->looping = 1;
		hmp_rewind(hmp);
		rewound = true;
	}
}

static void midi_callback(midi_stream *stream, midi_hdr *hdr, void *user)
{
	hmp_file *hmp = static_cast<hmp_file *>(user);
	hdr->bytes_recorded = 0;
	hdr->next = hmp->evbuf;
	hmp->evbuf = hdr;
	--hmp->bufs_in_mm;
	if (hmp->stop)
		return;
	hmp->evbuf = hdr->next;
	// Errors while refilling end the music quietly.
	if (fill_for_stream(hmp, hdr) == HMP_INVALID_FILE)
		hmp->stop = 1;
	if (hdr->bytes_recorded && midi_stream_out(stream, hdr) == MIDI_OK) {
		++hmp->bufs_in_mm;
		return;
	}
	hmp->stop = 1;
	hdr->next = hmp->evbuf;
	hmp->evbuf = hdr;
}

static void free_buffers(hmp_file *hmp)
{
	hmp->buffer_bytes.clear();
	hmp->buffer_bytes.shrink_to_fit();
	hmp->evbuf = nullptr;
}

int hmp_play(hmp_file *hmp, int loop)
{
	hmp->bLoop = loop;
	hmp->loop_start = hmp->loop_end = 0;
	hmp->looping = 0;
	for (int i = 0; i < hmp->num_trks; ++i)
		hmp->trks[i].loop_set = 0;
	try {
		hmp->buffer_bytes.assign(HMP_BUFFERS * HMP_BUFFER_SIZE, 0);
	} catch (const std::bad_alloc &) {
		return -2;
	}
	hmp->evbuf = nullptr;
	for (int i = HMP_BUFFERS - 1; i >= 0; --i) {
		midi_hdr &h = hmp->headers[i];
		h = midi_hdr{};
		h.data = &hmp->buffer_bytes[static_cast<std::size_t>(i) * HMP_BUFFER_SIZE];
		h.buffer_length = HMP_BUFFER_SIZE;
		h.next = hmp->evbuf;
		hmp->evbuf = &h;
	}
	hmp->hmidi = midi_stream_open(midi_output(), midi_callback, hmp);
	if (!hmp->hmidi || midi_stream_set_division(hmp->hmidi, HMP_DIVISION) != MIDI_OK) {
		midi_stream_close(hmp->hmidi);
		hmp->hmidi = nullptr;
		free_buffers(hmp);
		return -3;
	}
	hmp_rewind(hmp);
	// 1000000 microseconds a quarter note at 120 ticks a quarter: 120 ticks a second.
	uint8_t *p = hmp->evbuf->data;
	put_event(p, 0, midi_event_word(MEVT_TEMPO, 1000000));
	hmp->evbuf->bytes_recorded = 12;
	hmp->stop = 0;
	hmp->bufs_in_mm = 0;
	while (hmp->evbuf && !hmp->stop) {
		midi_hdr *h = hmp->evbuf;
		const int rc = fill_for_stream(hmp, h);
		if (rc) {
			hmp_stop(hmp);
			return rc;
		}
		if (!h->bytes_recorded)
			break;
		hmp->evbuf = h->next;
		if (midi_stream_out(hmp->hmidi, h) != MIDI_OK) {
			h->next = hmp->evbuf;
			hmp->evbuf = h;
			hmp_stop(hmp);
			return -3;
		}
		++hmp->bufs_in_mm;
	}
	midi_stream_restart(hmp->hmidi);
	return 0;
}

void hmp_stop(hmp_file *hmp)
{
	if (!hmp || !hmp->hmidi)
		return;
	hmp->stop = 1;
	midi_stream_stop(hmp->hmidi);
	if (!midi_wait([hmp] { return hmp->bufs_in_mm <= 0; }, HMP_STOP_TIMEOUT_MS))
		con_printf(CON_DEBUG, "hmp_stop: the MIDI stream kept %d buffers\n", hmp->bufs_in_mm.load());
	midi_stream_close(hmp->hmidi);
	hmp->hmidi = nullptr;
	free_buffers(hmp);
}

void hmp_close(hmp_file *hmp)
{
	if (!hmp)
		return;
	hmp_stop(hmp);
	delete hmp;
}

void hmp_pause(hmp_file *hmp)
{
	if (hmp && hmp->hmidi)
		midi_stream_pause(hmp->hmidi);
}

void hmp_resume(hmp_file *hmp)
{
	if (hmp && hmp->hmidi)
		midi_stream_restart(hmp->hmidi);
}

static uint32_t controller(int channel, int number, int value)
{
	return static_cast<uint32_t>(0xb0 | channel | number << 8 | value << 16);
}

void hmp_setvolume(hmp_file *hmp, int volume)
{
	if (volume < 0)
		volume = 0;
	if (volume > 128)
		volume = 128;
	if (hmp && hmp->hmidi)
		for (int ch = 0; ch < 16; ++ch)
			midi_stream_short(hmp->hmidi, controller(ch, 7, volume * channel_volume[ch] / 128));
	midi_volume = volume;
}

void hmp_reset()
{
	midi_sink *out = midi_output();
	if (!out) {
		con_printf(CON_DEBUG, "midiOutOpen Error: no MIDI port was found.\n");
		return;
	}
	for (int ch = 0; ch < 16; ++ch) {
		out->short_message(0, controller(ch, 120, 0));
		out->short_message(0, controller(ch, 121, 0));
		out->short_message(0, controller(ch, 123, 0));
		out->short_message(0, controller(ch, 10, 64));
		out->short_message(0, controller(ch, 91, 40));
		out->short_message(0, controller(ch, 93, 0));
		out->short_message(0, controller(ch, 0, 0));
		out->short_message(0, controller(ch, 32, 0));
		out->short_message(0, static_cast<uint32_t>(0xc0 | ch));
		channel_volume[ch] = 100;
	}
	static const uint8_t gs_reset[] = {0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7};
	// Our outputs take a long message at once; the wait keeps the order a slow port needs.
	std::atomic<bool> done{false};
	out->long_message(0, gs_reset, sizeof gs_reset);
	done = true;
	if (!midi_wait([&done] { return done.load(); }, 1000))
		con_printf(CON_DEBUG, "hmp_reset: Timeout waiting for MHDR_DONE\n");
	if (out->settles_after_long_message())
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	for (int ch = 0; ch < 16; ++ch)
		out->short_message(0, controller(ch, 7, midi_volume * 100 / 128));
}

// The standard MIDI file.

static void put_be(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
	for (int k = bytes - 1; k >= 0; --k)
		out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

static void put_midi_number(std::vector<uint8_t> &out, uint32_t v)
{
	uint8_t groups[5];
	int n = 0;
	do {
		groups[n++] = v & 0x7f;
		v >>= 7;
	} while (v);
	while (n--)
		out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// One HMP track's events as standard MIDI events; false on a damaged event.
static bool convert_track(const hmp_track &t, std::vector<uint8_t> &out)
{
	const uint8_t *p = t.data;
	unsigned left = t.len;
	int last_status = -1;
	while (left) {
		unsigned dt, used;
		if (!hmp_number(p, left, dt, used))
			return false;
		p += used;
		left -= used;
		if (!left)
			return false;
		put_midi_number(out, dt);
		const uint8_t status = *p;
		if (status == 0xff) {
			unsigned len, len_used;
			if (left < 2 || !midi_number(p + 2, left - 2, len, len_used) || len > left - 2 - len_used)
				return false;
			const unsigned size = 2 + len_used + len;
			// The end of the track is written as the standard has it, whatever length it carried.
			if (p[1] == 0x2f) {
				out.insert(out.end(), {0xff, 0x2f, 0x00});
				return true;
			}
			out.insert(out.end(), p, p + size);
			// A meta event ends running status for the readers that expect it to.
			last_status = -1;
			p += size;
			left -= size;
			continue;
		}
		const int n = data_bytes(status);
		if (n < 0 || left < 1u + n || p[1] >= 0x80 || (n == 2 && p[2] >= 0x80))
			return false;
		if (status != last_status)
			out.push_back(status);
		last_status = status;
		out.insert(out.end(), p + 1, p + 1 + n);
		p += 1 + n;
		left -= 1 + n;
	}
	// The track's bytes ended without an end-of-track event: close it as a MIDI file must.
	out.insert(out.end(), {0x00, 0xff, 0x2f, 0x00});
	return true;
}

int hmp2mid(const char *hmp_name, std::vector<uint8_t> &out)
{
	hmp_file *hmp = hmp_open(hmp_name);
	if (!hmp)
		return 0;
	out.clear();
	const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
	out.insert(out.end(), header, header + sizeof header);
	put_be(out, static_cast<uint32_t>(hmp->num_trks), 2);
	put_be(out, 192, 2);
	const uint8_t tempo_track[] = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0xff, 0x51, 0x03, 0x18, 0x80, 0x00,
	                               0x00, 0xff, 0x2f, 0x00};
	out.insert(out.end(), tempo_track, tempo_track + sizeof tempo_track);
	for (int i = 1; i < hmp->num_trks; ++i) {
		const std::size_t head = out.size();
		out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
		if (!convert_track(hmp->trks[i], out)) {
			// Back to the track's head with an empty track, so the file stays well formed.
			out.resize(head + 8);
			out.insert(out.end(), {0x00, 0xff, 0x2f, 0x00});
		}
		const uint32_t len = static_cast<uint32_t>(out.size() - head - 8);
		for (int k = 0; k < 4; ++k)
			out[head + 4 + k] = static_cast<uint8_t>(len >> (24 - 8 * k));
	}
	hmp_close(hmp);
	return 1;
}

// The current song.

static hmp_file *cur_hmp = nullptr;
static int firstplay = 1;
int digi_win32_midi_song_playing = 0;

hmp_file *digi_win32_current_song()
{
	return cur_hmp;
}

int digi_win32_play_midi_song(const char *name, int loop)
{
	if (firstplay) {
		hmp_reset();
		firstplay = 0;
	}
	digi_win32_stop_midi_song();
	if (!name)
		return 0;
	// The first buffers are filled at the start: their channel volumes need the music volume now.
	midi_volume = std::min(GameCfg.MusicVolume * 16, 128);
	cur_hmp = hmp_open(name);
	if (!cur_hmp) {
		con_printf(CON_NORMAL, "Song %s is missing or not an HMP file\n", name);
		return 0;
	}
	if (const int rc = hmp_play(cur_hmp, loop)) {
		con_printf(CON_NORMAL, "Song %s could not be played (%d)\n", name, rc);
		hmp_close(cur_hmp);
		cur_hmp = nullptr;
		return 0;
	}
	digi_win32_midi_song_playing = 1;
	digi_win32_set_midi_volume(GameCfg.MusicVolume);
	return 1;
}

void digi_win32_stop_midi_song()
{
	if (!digi_win32_midi_song_playing)
		return;
	hmp_close(cur_hmp);
	cur_hmp = nullptr;
	digi_win32_midi_song_playing = 0;
	hmp_reset();
}

void digi_win32_set_midi_volume(int volume)
{
	hmp_setvolume(cur_hmp, volume * 16);
}

void digi_win32_pause_midi_song()
{
	hmp_pause(cur_hmp);
}

void digi_win32_resume_midi_song()
{
	hmp_resume(cur_hmp);
}
