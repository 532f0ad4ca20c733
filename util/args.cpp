/*
 * Builds one flat list of program arguments and turns it into the settings in GameArg. InitArgs
 * empties the list, copies in the command line, appends the words of q2k.ini and then lets a table
 * of options fill GameArg, in that order. Lookups return the first match, so the command line wins
 * over the ini file. The same table also prints the help. String settings taken from an option
 * point into the list instead of owning memory, so they last only until args_exit.
 */
#include "util/args.h"

#include <physfs.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"

char *Args[MAX_ARGS];
int Num_args;
game_args GameArg;

namespace {

// Decides how ReadCmdArgs fills a row's field. An absent option still writes `off` or the default,
// except with at_least, which then leaves the field alone so that two options can share it.
enum class opt_kind {
	help,      // any of its names sets 1
	on,        // present: on, absent: off
	at_least,  // present: the field becomes at least `on`
	integer,   // value after the option, default `off`
	string,    // value after the option, default `sdefault`
};

struct option_row {
	const char *heading;   // group heading printed before this row, or null
	const char *name;      // as matched on the command line
	const char *arg;       // shown after the name in the help, or null
	const char *help;      // first help line (a format taking help_int or help_str)
	const char *help2;     // second help line, or null
	opt_kind kind;
	// String rows set sfield and leave ifield null, the other kinds do the reverse: ReadCmdArgs
	// uses whichever the kind calls for without a check.
	int game_args::*ifield;
	const char *game_args::*sfield;
	int on, off;           // see opt_kind
	const char *sdefault;
	int lo, hi;            // integer bounds; outside them the value becomes `off`
	// Only for the help text: the value stored for an absent option comes from `off`, and changing
	// one does not change the other.
	int help_int;
	const char *help_str;
};

// Zero in both lo and hi turns the range check off; a single zero still counts as a bound.
constexpr int NB = 0; // no bound

// The values follow the member order of option_row, so a new member there means changing both
// macros and the rows written out in full.
#define FLAG(h, n, f, text) {h, n, nullptr, text, nullptr, opt_kind::on, &game_args::f, nullptr, 1, 0, nullptr, NB, NB, 0, nullptr}
// For fields that say what is enabled while the option disables it: `-nonicefps` stores 0 in
// SysNiceFps, its absence stores 1.
#define NOFLAG(h, n, f, text) {h, n, nullptr, text, nullptr, opt_kind::on, &game_args::f, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr}

// Row order is the order of the help. A heading belongs to the row that carries it, so a row
// inserted before that one lands in the previous group.
const option_row option_table[] = {
	NOFLAG("\n System Options:\n\n", "-nonicefps", SysNiceFps, "Don't free CPU-cycles"),
	{nullptr, "-maxfps", "<n>", "Set maximum framerate to <n>", "(default: %i, availble: 1-%i)", opt_kind::integer,
	 &game_args::SysMaxFps, nullptr, 0, 200, nullptr, 1, 200, 200, nullptr},
	{nullptr, "-hogdir", "<s>", "set shared data directory to <s>", nullptr, opt_kind::string, nullptr,
	 &game_args::SysDataDir, 0, 0, nullptr, NB, NB, 0, nullptr},
	FLAG(nullptr, "-nohogdir", SysNoDataDir, "don't try to use shared data directory"),
	FLAG(nullptr, "-use_players_dir", SysPlayersDir, "put player files and saved games in Players subdirectory"),
	{nullptr, "-lowmem", nullptr, "Lowers animation detail for better performance with", "low memory", opt_kind::on,
	 &game_args::SysLowMemory, nullptr, 1, 0, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-pilot", "<s>", "Select pilot <s> automatically", nullptr, opt_kind::string, nullptr,
	 &game_args::SysPilotName, 0, 0, nullptr, NB, NB, 0, nullptr},
	FLAG(nullptr, "-autodemo", SysAutoDemo, "Start in demo mode"),
	FLAG(nullptr, "-window", SysWindowed, "Run the game in a window"),
	FLAG(nullptr, "-noborders", SysNoBorders, "Do not show borders in window mode"),
	FLAG(nullptr, "-nomovies", SysNoMovies, "Don't play movies"),

	FLAG("\n Controls:\n\n", "-nomouse", CtrlNoMouse, "Deactivate mouse"),
	FLAG(nullptr, "-nojoystick", CtrlNoJoystick, "Deactivate joystick"),
	FLAG(nullptr, "-nostickykeys", CtrlNoStickyKeys, "Make CapsLock and NumLock non-sticky"),

	FLAG("\n Sound:\n\n", "-nosound", SoundDisabled, "Disables sound output"),
	FLAG(nullptr, "-nomusic", MusicDisabled, "Disables music output"),
	{nullptr, "-sound11k", nullptr, "Use 11KHz sounds", nullptr, opt_kind::on, &game_args::SoundSampleRate, nullptr,
	 11025, 22050, nullptr, NB, NB, 0, nullptr},
	FLAG(nullptr, "-nosdlmixer", SoundNoMixer, "Disable Sound output via SDL_mixer"),

	NOFLAG("\n Graphics:\n\n", "-lowresfont", GfxHiresFonts, "Force to use LowRes fonts"),
	NOFLAG(nullptr, "-lowresgraphics", GfxHiresGraphics, "Force to use LowRes graphics"),
	NOFLAG(nullptr, "-lowresmovies", GfxHiresMovies, "Play low resolution movies if available (for slow machines)"),
	FLAG(nullptr, "-gl_fixedfont", GfxFixedFont, "Do not scale fonts to current resolution"),

	{"\n Multiplayer:\n\n", "-udp_hostaddr", "<s>", "Use IP address/Hostname <s> for manual game joining",
	 "(default: %s)", opt_kind::string, nullptr, &game_args::NetJoinHost, 0, 0, "localhost", NB, NB, 0, "localhost"},
	{nullptr, "-udp_hostport", "<n>", "Use UDP port <n> for manual game joining (default: %i)", nullptr,
	 opt_kind::integer, &game_args::NetJoinPort, nullptr, 0, 0, nullptr, NB, NB, 42424, nullptr},
	{nullptr, "-udp_myport", "<n>", "Set my own UDP port to <n> (default: %i)", nullptr, opt_kind::integer,
	 &game_args::NetOwnPort, nullptr, 0, 0, nullptr, NB, NB, 42424, nullptr},
	{nullptr, "-tracker_hostaddr", "<n>", "Address of Tracker server to register/query games to/from",
	 "(default: %s)", opt_kind::string, nullptr, &game_args::NetTrackerHost, 0, 0, TRACKER_DEFAULT_HOST, NB, NB, 0,
	 TRACKER_DEFAULT_HOST},
	{nullptr, "-tracker_hostport", "<n>", "Port of Tracker server to register/query games to/from", "(default: %i)",
	 opt_kind::integer, &game_args::NetTrackerPort, nullptr, 0, 42420, nullptr, NB, NB, 42420, nullptr},

	{"\n Debug (use only if you know what you're doing):\n\n", "-debug", nullptr, "Enable debugging output.", nullptr,
	 opt_kind::at_least, &game_args::DbgVerbosity, nullptr, 2, 0, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-verbose", nullptr, "Enable verbose output.", nullptr, opt_kind::at_least, &game_args::DbgVerbosity,
	 nullptr, 1, 0, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-safelog", nullptr, "Write gamelog.txt unbuffered.",
	 "Use to keep helpful output to trace program crashes.", opt_kind::on, &game_args::DbgSafeLog, nullptr, 1, 0,
	 nullptr, NB, NB, 0, nullptr},
	FLAG(nullptr, "-norun", DbgNoRun, "Bail out after initialization"),
	FLAG(nullptr, "-renderstats", DbgRenderStats, "Enable renderstats info by default"),
	{nullptr, "-text", "<s>", "Specify alternate .tex file", nullptr, opt_kind::string, nullptr,
	 &game_args::DbgTextFile, 0, 0, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-tmap", "<s>", "Select texmapper <s> to use", "(default: c, available: c, fp, quad, i386)",
	 opt_kind::string, nullptr, &game_args::DbgTexMapper, 0, 0, nullptr, NB, NB, 0, nullptr},
	FLAG(nullptr, "-showmeminfo", DbgShowMemInfo, "Show memory statistics"),
	NOFLAG(nullptr, "-nodoublebuffer", DbgDoubleBuffer, "Disable Doublebuffering"),
	NOFLAG(nullptr, "-bigpig", DbgRleBitmaps, "Use uncompressed RLE bitmaps"),
	{nullptr, "-16bpp", nullptr, "Use 16Bpp instead of 32Bpp", nullptr, opt_kind::on, &game_args::DbgBitsPerPixel,
	 nullptr, 16, 32, nullptr, NB, NB, 0, nullptr},
	NOFLAG(nullptr, "-gl_oldtexmerge", DbgNewTexMerge, "Use old texmerge, uses more ram, but might be faster"),
	{nullptr, "-gl_intensity4_ok", "<n>", "Override DbgGlIntensity4Ok (default: 1)", nullptr, opt_kind::integer,
	 &game_args::DbgGlIntensity4Ok, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-gl_luminance4_alpha4_ok", "<n>", "Override DbgGlLuminance4Alpha4Ok (default: 1)", nullptr,
	 opt_kind::integer, &game_args::DbgGlLuminance4Alpha4Ok, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-gl_rgba2_ok", "<n>", "Override DbgGlRGBA2Ok (default: 1)", nullptr, opt_kind::integer,
	 &game_args::DbgGlRGBA2Ok, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-gl_readpixels_ok", "<n>", "Override DbgGlReadPixelsOk (default: 1)", nullptr, opt_kind::integer,
	 &game_args::DbgGlReadPixelsOk, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr},
	{nullptr, "-gl_gettexlevelparam_ok", "<n>", "Override DbgGlGetTexLevelParamOk (default: 1)", nullptr,
	 opt_kind::integer, &game_args::DbgGlGetTexLevelParamOk, nullptr, 0, 1, nullptr, NB, NB, 0, nullptr},

	{"\n Help:\n\n", "-help", nullptr, "View this help screen", nullptr, opt_kind::help, &game_args::SysShowHelp,
	 nullptr, 1, 0, nullptr, NB, NB, 0, nullptr},
};

#undef FLAG
#undef NOFLAG

// Each is compared with a whole argument. The help printout spells these names out separately and
// needs the same edit when one is added.
const char *const help_aliases[] = {"-help", "-h", "-?", "?"};

// The leading decimal number of a value, as the options read it; anything else gives 0.
int leading_int(const char *text)
{
	long v = std::strtol(text, nullptr, 10);
	// Where long is wider than int, a plain cast could turn a huge number into a small or negative
	// one. Where they are equally wide, strtol has already limited it.
	if (v > INT_MAX)
		return INT_MAX;
	if (v < INT_MIN)
		return INT_MIN;
	return static_cast<int>(v);
}

// Stores a copy; returns it, or null when the table is full or memory ran out.
char *add_arg(const char *text)
{
	if (Num_args >= MAX_ARGS)
		return nullptr;
	// The list owns this copy, so callers may free or reuse their text at once. AppendIniArgs
	// relies on that, since its tokens lie inside a line buffer.
	char *copy = d_strdup(text);
	// A failed copy takes no slot, so the entries below Num_args are never null and the searches
	// need no check.
	if (copy)
		Args[Num_args++] = copy;
	return copy;
}

// A missing file adds nothing, and a full table ends the reading. Quotes have no meaning here: a
// value with a space in it becomes two arguments.
void AppendIniArgs()
{
	PHYSFS_File *f = PHYSFSX_openReadBuffered("q2k.ini");
	if (!f)
		return;
	while (!PHYSFS_eof(f) && Num_args < MAX_ARGS) {
		PHYSFS_sint64 before = PHYSFS_tell(f);
		char *line = fgets_unlimited(f);
		if (!line)
			break;
		// A short file in a damaged archive never reaches its end: stop once reads give nothing.
		if (PHYSFS_tell(f) == before) {
			std::free(line);
			break;
		}
		// Tokens are separated by spaces only; tabs belong to the token.
		for (char *p = line; *p && Num_args < MAX_ARGS;) {
			// Runs of spaces give no empty tokens, and spaces at the end of a line give none
			// either.
			while (*p == ' ')
				++p;
			if (!*p)
				break;
			char *end = std::strchr(p, ' ');
			if (end)
				*end = 0;
			add_arg(p);
			if (!end)
				break;
			p = end + 1;
		}
		std::free(line);
	}
	PHYSFS_close(f);
}

void ReadCmdArgs()
{
	// Rows of kind at_least write only when their option is present, so without this reset a
	// second InitArgs would keep the old verbosity.
	GameArg = game_args{};
	for (const option_row &row : option_table) {
		switch (row.kind) {
		case opt_kind::help: {
			int found = 0;
			for (const char *alias : help_aliases)
				found |= FindArg(alias) != 0;
			GameArg.*row.ifield = found ? row.on : row.off;
			break;
		}
		case opt_kind::on:
			GameArg.*row.ifield = FindArg(row.name) ? row.on : row.off;
			break;
		case opt_kind::at_least:
			// With `-verbose` (1) and `-debug` (2) both given, the field ends at 2 whichever row
			// comes first.
			if (FindArg(row.name) && GameArg.*row.ifield < row.on)
				GameArg.*row.ifield = row.on;
			break;
		case opt_kind::integer: {
			int v = get_int_arg(row.name, row.off);
			// Out of range means the default, not the nearest bound: for `-maxfps`, with bounds 1
			// to 200, both 0 and 500 give 200.
			if (row.lo != NB || row.hi != NB)
				if (v < row.lo || v > row.hi)
					v = row.off;
			GameArg.*row.ifield = v;
			break;
		}
		case opt_kind::string:
			GameArg.*row.sfield = get_str_arg(row.name, row.sdefault);
			break;
		}
		// Tested after the switch, when the field holds its new value. SDL takes this variable
		// from the environment as it starts, so arguments have to be read before that. The last
		// argument makes setenv replace an inherited value.
		if (row.ifield == &game_args::CtrlNoStickyKeys)
			setenv("SDL_DISABLE_LOCK_KEYS", GameArg.CtrlNoStickyKeys ? "1" : "0", 1);
	}
	// "-nohogdir" only counts when no data directory was given.
	if (GameArg.SysDataDir)
		GameArg.SysNoDataDir = 0;
	// The pilot becomes a file name: a name that would reach another directory is not taken.
	if (GameArg.SysPilotName && !PHYSFSX_isPlainName(GameArg.SysPilotName)) {
		con_printf(CON_URGENT, "Ignoring pilot name %s: not a plain file name.\n", GameArg.SysPilotName);
		GameArg.SysPilotName = nullptr;
	}
}

} // namespace

void InitArgs(int argc, char **argv)
{
	// Makes a repeated call start over instead of appending to the old list.
	args_exit();
	for (int i = 0; i < argc && Num_args < MAX_ARGS; ++i) {
		// Slot 0 gets the program name. Only the copy is lowered, not the caller's argv, and
		// values without a leading dash keep their case, which matters for paths.
		char *copy = add_arg(argv[i]);
		if (copy && copy[0] == '-')
			d_strlwr(copy);
	}
	AppendIniArgs();
	ReadCmdArgs();
}

// Returns an index, or 0, which can mean "not found" because the search starts behind the program
// name. Values are not told apart from options: after `-text -window`, the second word is both the
// file name and a match here.
int FindArg(const char *option)
{
	for (int i = 1; i < Num_args; ++i)
		if (!d_stricmp(Args[i], option))
			return i;
	return 0;
}

// The next argument is the value whatever it looks like: `-maxfps -window` reads as 0 here, which
// ReadCmdArgs then replaces with 200. An option that ends the list gives the default.
int get_int_arg(const char *option, int default_value)
{
	int i = FindArg(option);
	if (!i || i + 1 >= Num_args)
		return default_value;
	return leading_int(Args[i + 1]);
}

// The result points into Args or is default_value itself, so the caller must not free it.
const char *get_str_arg(const char *option, const char *default_value)
{
	int i = FindArg(option);
	if (!i || i + 1 >= Num_args)
		return default_value;
	return Args[i + 1];
}

// A positive decimal number of digits only; returns the character after it, or null.
static const char *positive_number(const char *p, int *out)
{
	// The limit is tested after each digit, so v is at most INT_MAX before the next multiplication
	// and cannot overflow. 2147483648 fails on its last digit.
	long long v = 0;
	const char *start = p;
	for (; *p >= '0' && *p <= '9'; ++p)
		if ((v = v * 10 + (*p - '0')) > INT_MAX)
			return nullptr;
	if (p == start || v == 0)
		return nullptr;
	*out = static_cast<int>(v);
	return p;
}

// Looks for a dash, the prefix, a width, an x and a height: with an empty prefix, `-1024x768`
// gives 1024 and 768. Returns the index of the first well-formed argument, or 0 with the outputs
// untouched.
int FindResArg(const char *prefix, int *width, int *height)
{
	std::size_t plen = std::strlen(prefix);
	for (int i = 1; i < Num_args; ++i) {
		const char *a = Args[i];
		if (a[0] != '-' || (plen && d_strnicmp(a + 1, prefix, plen) != 0))
			continue;
		int w, h;
		const char *p = positive_number(a + 1 + plen, &w);
		if (!p || (*p != 'x' && *p != 'X'))
			continue;
		p = positive_number(p + 1, &h);
		// The height must end the argument, so `-640x480x32` is passed over and the search goes
		// on.
		if (!p || *p)
			continue;
		*width = w;
		*height = h;
		return i;
	}
	return 0;
}

// Harmless to repeat, as a count of zero leaves nothing to free. GameArg is not cleared, so its
// string settings must not be read again before the next InitArgs.
void args_exit()
{
	for (int i = 0; i < Num_args; ++i) {
		std::free(Args[i]);
		Args[i] = nullptr;
	}
	Num_args = 0;
}

void print_commandline_help()
{
	for (const option_row &row : option_table) {
		if (row.heading)
			std::printf("%s", row.heading);
		char option[64];
		if (row.kind == opt_kind::help)
			std::snprintf(option, sizeof option, "-help, -h, -?, ?");
		else if (row.arg)
			std::snprintf(option, sizeof option, "%s %s", row.name, row.arg);
		else
			std::snprintf(option, sizeof option, "%s", row.name);
		// The help line has always been one column narrower than the others.
		int width = row.kind == opt_kind::help ? 29 : 30;
		// Two spaces and 30 columns put the text at column 32, where the four tabs before a second
		// help line also end with tab stops of 8.
		std::printf("  %-*s", width, option);
		// Help texts are printf formats, so a literal percent sign has to be doubled. Arguments a
		// format does not use are ignored, which lets plain texts through. A row uses either its
		// string or its two integers, never both.
		auto print_text = [&row](const char *text) {
			if (row.help_str)
				std::printf(text, row.help_str);
			else
				std::printf(text, row.help_int, row.hi);
		};
		print_text(row.help);
		std::printf("\n");
		if (row.help2) {
			std::printf("\t\t\t\t");
			print_text(row.help2);
			std::printf("\n");
		}
	}
	std::printf("\n\n");
}
