/*
 * Loads a movie's subtitle file into a table and draws the lines that belong to the frame being
 * shown. init_subtitles keeps the file's text in one buffer, cuts it into strings in place and
 * points the table entries into it, so the entries are good until close_subtitles frees that
 * buffer. draw_subtitles then moves a window over the table: a cursor takes in entries as their
 * first frame comes, and a small active list holds those not yet over. The cursor runs forward
 * until frame 0 resets it, so frames must be drawn in rising order.
 */
#include "movie/subtitles.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/gamefont.h"
#include "data/text.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "util/config.h"
#include "util/error.h"
#include "util/physfsx.h"

subtitle Subtitles[MAX_SUBTITLES];
int Num_subtitles = 0;

namespace {

// The file's text with every line end made a terminator; Subtitles point into it.
std::vector<char> subtitle_raw_data;

// Holds indexes into Subtitles, oldest first; entries from next_subtitle on have not been taken in
// yet.
constexpr int MAX_ACTIVE_SUBTITLES = 3;
int active_subtitles[MAX_ACTIVE_SUBTITLES];
int num_active_subtitles = 0;
int next_subtitle = 0;

// A subtitle file is text: far smaller than this.
constexpr std::size_t MAX_SUBTITLE_FILE = 1 << 20;

bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

// "FIRST LAST TEXT": false when a number or the text is missing.
bool parse_line(char *line, subtitle &entry)
{
	char *p = line;
	long numbers[2];
	for (long &n : numbers) {
		while (is_blank(*p))
			++p;
		// A sign counts when a digit follows it, so "-5" passes and "- 5" fails. Without this test
		// strtol would turn a missing number into 0.
		if (!std::isdigit(static_cast<unsigned char>(*p)) && !((*p == '-' || *p == '+') && std::isdigit(static_cast<unsigned char>(p[1]))))
			return false;
		n = std::strtol(p, &p, 10);
	}
	while (is_blank(*p))
		++p;
	if (!*p)
		return false;
	entry.first_frame = static_cast<int16_t>(numbers[0]);
	entry.last_frame = static_cast<int16_t>(numbers[1]);
	entry.text = p;
	return true;
}

} // namespace

int init_subtitles(const char *filename)
{
	close_subtitles();
	if (!GameCfg.MovieSubtitles || !filename)
		return 0;
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	bool scrambled = false;
	if (!f) {
		std::string txb = filename;
		// A dot with a slash after it belongs to a directory: "a.b/intro" becomes "a.b/intro.txb",
		// not "a.txb".
		const std::size_t dot = txb.rfind('.');
		if (dot != std::string::npos && txb.find('/', dot) == std::string::npos)
			txb.erase(dot);
		txb += ".txb";
		f.reset(PHYSFSX_openReadBuffered(txb.c_str()));
		scrambled = true;
	}
	if (!f)
		return 0;
	std::vector<uint8_t> bytes = PHYSFSX_readUpTo(f.get(), MAX_SUBTITLE_FILE);
	subtitle_raw_data.assign(bytes.begin(), bytes.end());
	// Ends a last line that has no newline. It must come before pointers into the buffer are
	// taken, as growing the vector can move it.
	subtitle_raw_data.push_back('\0');

	char *p = subtitle_raw_data.data();
	char *const end = p + bytes.size();
	while (p < end && Num_subtitles < MAX_SUBTITLES) {
		char *eol = static_cast<char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
		char *next = eol ? eol + 1 : end;
		if (eol)
			*eol = '\0';
		if (scrambled)
			decode_text_line(p);
		if (const std::size_t n = std::strlen(p); n && p[n - 1] == '\r')
			p[n - 1] = '\0';
		// A line that does not parse, an empty one included, ends the load; the entries before it
		// are kept.
		if (*p != ';') {
			if (!parse_line(p, Subtitles[Num_subtitles]))
				break;
			++Num_subtitles;
		}
		p = next;
	}
	if (!Num_subtitles) {
		close_subtitles();
		return 0;
	}
	return 1;
}

void close_subtitles()
{
	subtitle_raw_data.clear();
	subtitle_raw_data.shrink_to_fit();
	Num_subtitles = 0;
	num_active_subtitles = 0;
	next_subtitle = 0;
}

void draw_subtitles(int frame_num)
{
	const grs_font *small = Gamefonts[GFONT_SMALL];
	if (!Num_subtitles || !small)
		return;
	if (frame_num == 0) {
		num_active_subtitles = 0;
		next_subtitle = 0;
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
		gr_set_fontcolor(255, -1);
	}

	bool must_erase = false;
	// The last frame is inclusive: an entry ending at 20 goes at frame 21. After a removal t
	// stays, as the next entry has moved into its place.
	for (int t = 0; t < num_active_subtitles;)
		if (Subtitles[active_subtitles[t]].last_frame < frame_num) {
			for (int k = t; k < num_active_subtitles - 1; ++k)
				active_subtitles[k] = active_subtitles[k + 1];
			--num_active_subtitles;
			must_erase = true;
		} else {
			++t;
		}

	// Stops at the first entry that is still to come, so an entry placed after a later-starting
	// one waits for it.
	while (next_subtitle < Num_subtitles && Subtitles[next_subtitle].first_frame <= frame_num) {
		// The bottom of the screen has room for three lines: a file that overlaps a fourth is
		// broken, and the game has always stopped on it rather than draw over the picture.
		if (num_active_subtitles >= MAX_ACTIVE_SUBTITLES)
			Error("Too many active subtitles!");
		active_subtitles[num_active_subtitles++] = next_subtitle++;
	}

	const grs_font *current = grd_curcanv->cv_font ? grd_curcanv->cv_font : small;
	// With both fonts 10 high and a scale of 1, the spacing is 10 / 5 + 10 = 12, and the text
	// starts 60 above the bottom.
	const int line_spacing = static_cast<int>(FNTScaleY * static_cast<float>(small->ft_h / 5 + current->ft_h));
	int y = GHEIGHT - 5 * line_spacing;
	if (must_erase) {
		gr_setcolor(0);
		gr_rect(0, y, GWIDTH - 1, GHEIGHT - 1);
	}
	for (int t = 0; t < num_active_subtitles; ++t) {
		gr_string(0x8000, y, Subtitles[active_subtitles[t]].text);
		y += line_spacing;
	}
}
