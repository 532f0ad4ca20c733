#include "data/text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/args.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"

char *Text_string[N_TEXT_STRINGS];

// The constant our own writers scramble with; the data files may use another.
static constexpr unsigned char OUR_SCRAMBLE_KEY = 0x5B;
unsigned char Text_scramble_key = OUR_SCRAMBLE_KEY;

// Entries the table holds only when it is full.
static constexpr int N_FILE_STRINGS = 644;

// The file's text (malloc); the entries point into it.
static char *text = nullptr;
// Entry 350 with its suffix, in a buffer of its own (malloc).
static char *extended_350 = nullptr;

static char builtin_z1[] = "Z1";
static char builtin_un[] = "UN";
static char builtin_p1[] = "P1";
static char builtin_r1[] = "R1";
static char builtin_y1[] = "Y1";
static char windows_joystick[] = "Windows Joystick";

static const char suffix_350[] = "\n<Ctrl-C> converts format\nIntel <-> PowerPC";

// One edition's table has an entry fewer in the joystick group, at this exact file length.
static constexpr long SHORT_JOYSTICK_TABLE_LENGTH = 14677;

static unsigned char unscramble_with(unsigned char key, unsigned char c)
{
	auto rotl = [](unsigned char v) { return static_cast<unsigned char>(v << 1 | v >> 7); };
	return rotl(static_cast<unsigned char>(rotl(c) ^ key));
}

static unsigned char unscramble(unsigned char c)
{
	return unscramble_with(Text_scramble_key, c);
}

void decode_text_line(char *p)
{
	for (; *p; ++p)
		*p = static_cast<char>(unscramble(static_cast<unsigned char>(*p)));
}

void decode_text(char *buf, int len)
{
	for (int i = 0; i < len; ++i)
		if (buf[i] != '\n')
			buf[i] = static_cast<char>(unscramble(static_cast<unsigned char>(buf[i])));
}

void free_text()
{
	std::free(text);
	text = nullptr;
	std::free(extended_350);
	extended_350 = nullptr;
	Text_scramble_key = OUR_SCRAMBLE_KEY;
	for (char *&t : Text_string)
		t = nullptr;
}

// The whole file, as many bytes as a read gives (a truncated archive entry gives fewer than
// its stated length).
static std::vector<char> read_all(PHYSFS_File *f)
{
	std::vector<char> bytes;
	char chunk[65536];
	for (;;) {
		PHYSFS_sint64 got = PHYSFS_readBytes(f, chunk, sizeof chunk);
		if (got <= 0)
			break;
		bytes.insert(bytes.end(), chunk, chunk + got);
	}
	return bytes;
}

// Replaces "\n", "\t" and "\\" in place; any other sequence is fatal.
static void replace_sequences(char *line, int line_num, const char *filename)
{
	char *out = line;
	for (const char *in = line; *in;) {
		if (*in != '\\') {
			*out++ = *in++;
			continue;
		}
		switch (in[1]) {
		case 'n':
			*out++ = '\n';
			break;
		case 't':
			*out++ = '\t';
			break;
		case '\\':
			*out++ = '\\';
			break;
		default: {
			// A backslash that ends the line is shown as nothing between the brackets.
			const char seq[2] = {in[1], 0};
			Error("Unsupported key sequence <\\%s> on line %d of file <%s>", seq, line_num, filename);
		}
		}
		in += 2;
	}
	*out = 0;
}

// What a key makes of the table's lines (those that become entries, each up to a zero byte,
// where unscrambling stops).
struct key_fit {
	bool decodes = true;  // no byte comes out as a control byte other than a tab (a carriage
	                      // return may end a line)
	long text = 0;        // letters, digits and spaces: only the right key gives them throughout
	int broken = 0;       // backslash sequences other than "\n", "\t" and "\\"
};

static key_fit fit_of(unsigned char key, const char *text, std::size_t len)
{
	key_fit fit;
	int lines = 0;
	for (const char *p = text, *end = text + len; p < end && lines < N_TEXT_STRINGS; ++lines) {
		const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
		if (!lf)
			break;
		const char *stop = static_cast<const char *>(std::memchr(p, 0, static_cast<std::size_t>(lf - p)));
		if (!stop)
			stop = lf;
		bool escaped = false;
		for (const char *q = p; q < stop; ++q) {
			const unsigned char c = unscramble_with(key, static_cast<unsigned char>(*q));
			if (c < 0x20 && c != '\t' && !(c == '\r' && q + 1 == stop)) {
				fit.decodes = false;
				return fit;
			}
			if (escaped) {
				fit.broken += c != 'n' && c != 't' && c != '\\';
				escaped = false;
			} else if (c == '\\') {
				escaped = true;
			}
			fit.text += std::isalnum(c) || c == ' ';
		}
		fit.broken += escaped;
		p = lf + 1;
	}
	return fit;
}

// The scrambling constant of a scrambled table: of those under which every line decodes, the one
// that gives the most text, then the fewest broken sequences, then ours; -1 when none decodes.
// A broken sequence does not rule a key out: the right key shows it at its line.
static int detect_scramble_key(const char *text, std::size_t len)
{
	int best = -1;
	key_fit best_fit;
	for (int i = 0; i < 256; ++i) {
		const auto key = static_cast<unsigned char>(OUR_SCRAMBLE_KEY + i);
		const key_fit fit = fit_of(key, text, len);
		if (!fit.decodes)
			continue;
		if (best < 0 || fit.text > best_fit.text || (fit.text == best_fit.text && fit.broken < best_fit.broken)) {
			best = key;
			best_fit = fit;
		}
	}
	return best;
}

static void extend_350(char *line)
{
	std::size_t len = std::strlen(line);
	char *buf = static_cast<char *>(std::malloc(len + sizeof suffix_350));
	if (!buf)
		return;
	std::memcpy(buf, line, len);
	std::memcpy(buf + len, suffix_350, sizeof suffix_350);
	extended_350 = buf;
	Text_string[350] = buf;
}

void load_text()
{
	free_text();
	const char *filename = GameArg.DbgTextFile ? GameArg.DbgTextFile : "quelvor.tex";
	bool scrambled = false;
	PHYSFS_File *f = PHYSFSX_openReadBuffered(filename);
	if (!f) {
		filename = "quelvor.txb";
		f = PHYSFSX_openReadBuffered(filename);
		if (!f)
			Error("Cannot open file QUELVOR.TEX or QUELVOR.TXB");
		scrambled = true;
	}
	std::vector<char> bytes = read_all(f);
	PHYSFS_close(f);
	const long file_length = static_cast<long>(bytes.size());

	text = static_cast<char *>(std::malloc(bytes.size() + 1));
	if (!text)
		Error("Not enough memory for the text table (%ld bytes)", file_length);
	std::size_t len = 0;
	for (char c : bytes)
		if (scrambled || c != '\r')
			text[len++] = c;
	text[len] = 0;
	bytes = {};

	Text_scramble_key = OUR_SCRAMBLE_KEY;
	if (scrambled) {
		const int key = detect_scramble_key(text, len);
		if (key < 0)
			Error("Cannot unscramble text file <%s>: no scrambling constant decodes it", filename);
		Text_scramble_key = static_cast<unsigned char>(key);
		con_printf(CON_NORMAL, "Text file %s is scrambled with the constant 0x%02X\n", filename, key);
	}

	int lines = 0;
	char *p = text;
	const char *const end = text + len;
	while (char *lf = static_cast<char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
		*lf = 0;
		Text_string[lines] = p;
		if (scrambled)
			decode_text_line(p);
		replace_sequences(p, lines + 1, filename);
		if (lines == 350)
			extend_350(p);
		p = lf + 1;
		if (++lines == N_TEXT_STRINGS)
			return;
	}

	if (lines != N_FILE_STRINGS)
		Error("Not enough strings in text file - expecting %d, found %d\n", N_TEXT_STRINGS, lines);

	if (file_length == SHORT_JOYSTICK_TABLE_LENGTH) {
		for (int i = 173; i > 169; --i)
			Text_string[i] = Text_string[i - 1];
		Text_string[169] = windows_joystick;
	}

	Text_string[644] = builtin_z1;
	Text_string[645] = builtin_un;
	Text_string[646] = builtin_p1;
	Text_string[647] = builtin_r1;
	Text_string[648] = builtin_y1;
}
