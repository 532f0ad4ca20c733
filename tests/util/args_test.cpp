/*
 * These tests drive the option parser the way a program start does: they build an argument list,
 * optionally place a q2k.ini in the test's file system, call InitArgs, and then check what it left
 * in the globals Args, Num_args and GameArg. Because those globals are shared by the whole
 * process, a test that parses more than once calls args_exit between runs, and the fixture calls
 * it again at the end. Most of the option coverage is in tables of arguments and expected fields,
 * while the remaining tests look at how tokens are stored, limited and looked up.
 */
#include "util/args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "hog_writer.h"
#include "vfs_fixture.h"

namespace {

// Every field, for comparing whole option records.
std::string describe(const game_args &a)
{
	// The macros print the field's name beside its value, so a failed comparison shows which
	// option differs. Null strings are replaced by a marker because streaming a null char pointer
	// is undefined. A field missing from this list is invisible to the comparisons, so a new
	// option has to be added here too.
	std::ostringstream s;
#define I(f) s << #f "=" << a.f << "\n";
#define S(f) s << #f "=" << (a.f ? a.f : "(null)") << "\n";
	I(SysShowHelp) I(SysNiceFps) I(SysMaxFps) S(SysDataDir) I(SysNoDataDir) I(SysPlayersDir) I(SysLowMemory)
	S(SysPilotName) I(SysWindowed) I(SysNoBorders) I(SysAutoDemo) I(SysNoMovies) I(CtrlNoMouse)
	I(CtrlNoJoystick) I(CtrlNoStickyKeys) I(SoundDisabled) I(MusicDisabled) I(SoundSampleRate) I(SoundNoMixer)
	I(GfxHiresGraphics) I(GfxHiresFonts) I(GfxHiresMovies) I(GfxFixedFont) S(NetJoinHost) I(NetJoinPort)
	I(NetOwnPort) S(NetTrackerHost) I(NetTrackerPort) I(SpareInt[0]) I(SpareInt[1]) I(SpareInt[2])
	I(DbgVerbosity) I(DbgSafeLog) I(DbgNoRun) I(DbgRenderStats) S(DbgTextFile) S(DbgTexMapper)
	I(DbgShowMemInfo) I(DbgDoubleBuffer) I(DbgRleBitmaps) I(DbgBitsPerPixel) I(DbgNewTexMerge)
	I(DbgGlIntensity4Ok) I(DbgGlLuminance4Alpha4Ok) I(DbgGlRGBA2Ok) I(DbgGlReadPixelsOk)
	I(DbgGlGetTexLevelParamOk)
#undef I
#undef S
	return s.str();
}

class ArgsTest : public vfs_test::vfs {
protected:
	// Cleanup is here as well as in the tests because a failed ASSERT leaves a test early. After a
	// test that already cleaned up, args_exit runs twice in a row and has to tolerate that.
	void TearDown() override
	{
		args_exit();
		vfs::TearDown();
	}

	// InitArgs with the program name and these arguments.
	static void init(std::vector<std::string> args)
	{
		// The name goes in before any pointer is taken, since inserting moves the strings. The
		// strings die when this function returns, yet tests read the options afterwards, so the
		// parser must not keep pointers into them. No null follows the last pointer; the count
		// alone marks the end.
		args.insert(args.begin(), "prog");
		std::vector<char *> argv;
		for (std::string &a : args)
			argv.push_back(a.data());
		InitArgs(static_cast<int>(argv.size()), argv.data());
	}

	static std::vector<std::string> stored()
	{
		// The two pointers form an iterator range, so the entries are copied into strings and the
		// result stays valid after args_exit.
		return {Args + 0, Args + Num_args};
	}
};

TEST_F(ArgsTest, ArgumentFileOnTwoLinesEqualsTheSameCommandLine)
{
	init({"-window", "-nosound", "-pilot", "Bob"});
	// Taken as text before args_exit, so the comparison does not depend on strings the first run
	// owned.
	std::string typed = describe(GameArg);
	args_exit();
	put("q2k.ini", "-window -nosound\n-pilot Bob\n");
	init({});
	EXPECT_EQ(describe(GameArg), typed);
	// Checked by value too, since two runs that both ignored the options would also compare equal.
	EXPECT_EQ(GameArg.SysWindowed, 1);
	EXPECT_EQ(GameArg.SoundDisabled, 1);
	EXPECT_STREQ(GameArg.SysPilotName, "Bob");
}

// One parser run: the arguments after the program name, and the integer field to read through a
// member pointer.
struct int_row {
	std::vector<std::string> args;
	int game_args::*field;
	int expected;
};

TEST_F(ArgsTest, EachOptionSetsItsFieldWithItsDefaultAndBounds)
{
	using g = game_args;
	// A row with no arguments pins a default. An out-of-range -maxfps falls back to 200 instead of
	// moving to the nearest bound: 0 gives 200, not 1. Leading digits are enough, so 60fps gives
	// 60, and of a repeated option the first wins, so 30 then 60 gives 30.
	const int_row rows[] = {
		{{}, &g::SysShowHelp, 0},
		{{"?"}, &g::SysShowHelp, 1},
		{{"-h"}, &g::SysShowHelp, 1},
		{{"-?"}, &g::SysShowHelp, 1},
		{{"-HELP"}, &g::SysShowHelp, 1},
		{{}, &g::SysNiceFps, 1},
		{{"-nonicefps"}, &g::SysNiceFps, 0},
		{{}, &g::SysMaxFps, 200},
		{{"-maxfps", "60"}, &g::SysMaxFps, 60},
		{{"-MAXFPS", "60"}, &g::SysMaxFps, 60},
		{{"-maxfps", "1"}, &g::SysMaxFps, 1},
		{{"-maxfps", "200"}, &g::SysMaxFps, 200},
		{{"-maxfps", "0"}, &g::SysMaxFps, 200},
		{{"-maxfps", "500"}, &g::SysMaxFps, 200},
		{{"-maxfps", "-5"}, &g::SysMaxFps, 200},
		{{"-maxfps", "99999999999"}, &g::SysMaxFps, 200},
		{{"-maxfps", "abc"}, &g::SysMaxFps, 200},
		{{"-maxfps", "60fps"}, &g::SysMaxFps, 60},
		{{"-maxfps"}, &g::SysMaxFps, 200},  // no value after it
		{{"-maxfps", "30", "-maxfps", "60"}, &g::SysMaxFps, 30},
		{{"-nohogdir"}, &g::SysNoDataDir, 1},
		{{"-nohogdir", "-hogdir", "x"}, &g::SysNoDataDir, 0},
		{{"-use_players_dir"}, &g::SysPlayersDir, 1},
		{{"-lowmem"}, &g::SysLowMemory, 1},
		{{"-window"}, &g::SysWindowed, 1},
		{{"-noborders"}, &g::SysNoBorders, 1},
		{{"-autodemo"}, &g::SysAutoDemo, 1},
		{{"-nomovies"}, &g::SysNoMovies, 1},
		{{"-nomouse"}, &g::CtrlNoMouse, 1},
		{{"-nojoystick"}, &g::CtrlNoJoystick, 1},
		{{"-nostickykeys"}, &g::CtrlNoStickyKeys, 1},
		{{"-nosound"}, &g::SoundDisabled, 1},
		{{"-nomusic"}, &g::MusicDisabled, 1},
		{{}, &g::SoundSampleRate, 22050},
		{{"-sound11k"}, &g::SoundSampleRate, 11025},
		{{"-nosdlmixer"}, &g::SoundNoMixer, 1},
		{{}, &g::GfxHiresGraphics, 1},
		{{"-lowresgraphics"}, &g::GfxHiresGraphics, 0},
		{{}, &g::GfxHiresFonts, 1},
		{{"-lowresfont"}, &g::GfxHiresFonts, 0},
		{{}, &g::GfxHiresMovies, 1},
		{{"-lowresmovies"}, &g::GfxHiresMovies, 0},
		{{"-gl_fixedfont"}, &g::GfxFixedFont, 1},
		{{}, &g::NetJoinPort, 0},
		{{"-udp_hostport", "5000"}, &g::NetJoinPort, 5000},
		{{}, &g::NetOwnPort, 0},
		{{"-udp_myport", "6000"}, &g::NetOwnPort, 6000},
		{{}, &g::NetTrackerPort, 42420},
		{{"-tracker_hostport", "1234"}, &g::NetTrackerPort, 1234},
		{{}, &g::DbgVerbosity, 0},
		{{"-verbose"}, &g::DbgVerbosity, 1},
		{{"-debug"}, &g::DbgVerbosity, 2},
		{{"-debug", "-verbose"}, &g::DbgVerbosity, 2},
		{{"-verbose", "-debug"}, &g::DbgVerbosity, 2},
		{{"-safelog"}, &g::DbgSafeLog, 1},
		{{"-norun"}, &g::DbgNoRun, 1},
		{{"-renderstats"}, &g::DbgRenderStats, 1},
		{{"-showmeminfo"}, &g::DbgShowMemInfo, 1},
		{{}, &g::DbgDoubleBuffer, 1},
		{{"-nodoublebuffer"}, &g::DbgDoubleBuffer, 0},
		{{}, &g::DbgRleBitmaps, 1},
		{{"-bigpig"}, &g::DbgRleBitmaps, 0},
		{{}, &g::DbgBitsPerPixel, 32},
		{{"-16bpp"}, &g::DbgBitsPerPixel, 16},
		{{}, &g::DbgNewTexMerge, 1},
		{{"-gl_oldtexmerge"}, &g::DbgNewTexMerge, 0},
		{{}, &g::DbgGlIntensity4Ok, 1},
		{{"-gl_intensity4_ok", "0"}, &g::DbgGlIntensity4Ok, 0},
		{{}, &g::DbgGlLuminance4Alpha4Ok, 1},
		{{"-gl_luminance4_alpha4_ok", "0"}, &g::DbgGlLuminance4Alpha4Ok, 0},
		{{}, &g::DbgGlRGBA2Ok, 1},
		{{"-gl_rgba2_ok", "0"}, &g::DbgGlRGBA2Ok, 0},
		{{}, &g::DbgGlReadPixelsOk, 1},
		{{"-gl_readpixels_ok", "0"}, &g::DbgGlReadPixelsOk, 0},
		{{}, &g::DbgGlGetTexLevelParamOk, 1},
		{{"-gl_gettexlevelparam_ok", "0"}, &g::DbgGlGetTexLevelParamOk, 0},
	};
	// EXPECT is used so that one bad row neither hides the later ones nor skips args_exit, which
	// keeps a row's options out of the next run.
	for (const int_row &r : rows) {
		init(r.args);
		std::string shown;
		for (const std::string &a : r.args)
			shown += a + " ";
		EXPECT_EQ(GameArg.*r.field, r.expected) << "with: " << shown;
		args_exit();
	}
}

struct string_row {
	std::vector<std::string> args;
	const char *game_args::*field;
	const char *expected;  // null: not given
};

TEST_F(ArgsTest, StringOptionsPointAtTheirValue)
{
	using g = game_args;
	const string_row rows[] = {
		{{}, &g::SysDataDir, nullptr},
		{{"-hogdir", "/srv/Shared Data"}, &g::SysDataDir, "/srv/Shared Data"},
		{{}, &g::SysPilotName, nullptr},
		{{"-pilot", "MiXed"}, &g::SysPilotName, "MiXed"},  // values keep their case
		{{"-pilot"}, &g::SysPilotName, nullptr},
		// The pilot becomes a file name: names that reach other directories are not taken.
		{{"-pilot", "../../etc/x"}, &g::SysPilotName, nullptr},
		{{"-pilot", "sub/x"}, &g::SysPilotName, nullptr},
		{{"-pilot", ".."}, &g::SysPilotName, nullptr},
		{{}, &g::NetJoinHost, "localhost"},
		{{"-udp_hostaddr", "10.0.0.1"}, &g::NetJoinHost, "10.0.0.1"},
		{{}, &g::NetTrackerHost, TRACKER_DEFAULT_HOST},
		{{"-tracker_hostaddr", "tracker.example"}, &g::NetTrackerHost, "tracker.example"},
		{{"-text", "other.tex"}, &g::DbgTextFile, "other.tex"},
		{{"-tmap", "fp"}, &g::DbgTexMapper, "fp"},
	};
	for (const string_row &r : rows) {
		init(r.args);
		// A missing option must be a null pointer, not an empty string, so that case compares the
		// pointer and the other compares characters.
		if (r.expected)
			EXPECT_STREQ(GameArg.*r.field, r.expected) << (r.args.empty() ? "defaults" : r.args[0]);
		else
			EXPECT_EQ(GameArg.*r.field, nullptr) << (r.args.empty() ? "defaults" : r.args[0]);
		args_exit();
	}
}

TEST_F(ArgsTest, OptionNamesMatchInAnyCaseAndValuesKeepTheirs)
{
	put("q2k.ini", "-Pilot IniName -MaxFps 50\n");
	init({"-WINDOW", "MixedValue"});
	// Command-line options are stored in lower case, while tokens from the file follow them
	// exactly as written. Lookup therefore has to ignore case itself, as the search for -MAXFPS
	// finding -MaxFps at index 5 shows.
	EXPECT_EQ(stored(), (std::vector<std::string>{"prog", "-window", "MixedValue", "-Pilot", "IniName", "-MaxFps", "50"}));
	EXPECT_EQ(GameArg.SysWindowed, 1);
	EXPECT_STREQ(GameArg.SysPilotName, "IniName");
	EXPECT_EQ(GameArg.SysMaxFps, 50);
	EXPECT_EQ(FindArg("-MAXFPS"), 5);
	EXPECT_EQ(FindArg("-nosound"), 0);
	EXPECT_EQ(FindArg("prog"), 0);  // entry 0 is the program, never an option
}

TEST_F(ArgsTest, ArgumentFileTokensAreSplitAtSpacesOnly)
{
	std::string long_value(300, 'v');
	// Line ends separate tokens as well as spaces, whether \n, \r\n or a lone \r, but a tab does
	// not. Runs of separators and blank lines yield no empty tokens, the last token needs no line
	// end, and the 300-character value must arrive whole.
	put("q2k.ini", "-pilot\tTabbed   -window\r\n-nosound\r\n\n-text " + long_value + "\rlast");
	init({});
	EXPECT_EQ(stored(), (std::vector<std::string>{"prog", "-pilot\tTabbed", "-window", "-nosound", "-text",
	                                               long_value, "last"}));
	EXPECT_STREQ(GameArg.DbgTextFile, long_value.c_str());
}

TEST_F(ArgsTest, ArgumentFileCutShortInADamagedArchiveEndsWhereItsBytesDo)
{
	// The entry declares 46 bytes but the archive holds only the first 12: reads stop short of
	// the declared end, which the file never reaches.
	std::string hog = qtools::hog_archive({{"q2k.ini", "-window -nosound -pilot Bob\n-nomusic -nomovies"}});
	// Removing 34 of the 46 content bytes leaves "-window -nos". The cut works because this single
	// entry's data ends the archive.
	put("cut.hog", hog.substr(0, hog.size() - 34));
	ASSERT_TRUE(PHYSFS_mount((root + "cut.hog").c_str(), nullptr, 1));
	init({});
	// The token interrupted by the cut is kept as far as it was read.
	EXPECT_EQ(stored(), (std::vector<std::string>{"prog", "-window", "-nos"}));
}

TEST_F(ArgsTest, TokensBeyond1000AreDropped)
{
	put("q2k.ini", "i0 i1 i2 i3 i4 i5 i6 i7 i8 i9\n");
	// The 995 entries leave five free slots, so i0 to i4 fill indexes 995 to 999 and i5 to i9 are
	// dropped.
	init(std::vector<std::string>(994, "a"));  // 995 with the program's name
	ASSERT_EQ(Num_args, MAX_ARGS);
	EXPECT_STREQ(Args[MAX_ARGS - 1], "i4");
	args_exit();
	// Here the command line alone exceeds the limit, without help from the file.
	init(std::vector<std::string>(1200, "b"));
	EXPECT_EQ(Num_args, MAX_ARGS);
	args_exit();
	EXPECT_EQ(Num_args, 0);
	EXPECT_EQ(Args[0], nullptr);
}

TEST_F(ArgsTest, ValuesOfAbsentOrLastOptionsAreTheDefaults)
{
	// The default is returned only when the option is absent or has nothing after it. A value that
	// is present but not numeric gives 0, and 12x gives 12.
	init({"-a", "12x", "-b", "word", "-last"});
	EXPECT_EQ(get_int_arg("-a", 5), 12);
	EXPECT_EQ(get_int_arg("-b", 5), 0);  // not a number
	EXPECT_EQ(get_int_arg("-missing", 5), 5);
	EXPECT_EQ(get_int_arg("-last", 5), 5);
	EXPECT_STREQ(get_str_arg("-B", "d"), "word");
	EXPECT_STREQ(get_str_arg("-last", "d"), "d");
	EXPECT_EQ(get_str_arg("-missing", nullptr), nullptr);
}

TEST_F(ArgsTest, ResolutionArgumentNeedsTwoPositiveNumbersAndNothingAfter)
{
	// The rejected rows each break one part of the form: text after the height, a zero or missing
	// number, a sign before a number, an incomplete prefix, or no leading dash.
	struct row {
		const char *arg;
		int w, h;  // 0: not found
	} rows[] = {
		{"-res800x600", 800, 600}, {"-RES1024X768", 1024, 768}, {"-res800x600x", 0, 0}, {"-res0x600", 0, 0},
		{"-res800x", 0, 0},        {"-resx600", 0, 0},           {"-res+800x600", 0, 0}, {"-res800x-6", 0, 0},
		{"-re800x600", 0, 0},      {"res800x600", 0, 0},
	};
	for (const row &r : rows) {
		// With -window in front, a match is at index 2, so a plain true result of 1 would not
		// pass.
		init({"-window", r.arg});
		// Starting at -1 reveals whether a failed search wrote to the width.
		int w = -1, h = -1;
		int found = FindResArg("res", &w, &h);
		if (r.w) {
			EXPECT_EQ(found, 2) << r.arg;
			EXPECT_EQ(w, r.w) << r.arg;
			EXPECT_EQ(h, r.h) << r.arg;
		} else {
			EXPECT_EQ(found, 0) << r.arg;
			EXPECT_EQ(w, -1) << r.arg;
		}
		args_exit();
	}
	init({"-640x480"});
	int w = 0, h = 0;
	EXPECT_EQ(FindResArg("", &w, &h), 1);
	// Both numbers are checked at once: 640 * 10000 + 480 is 6400480.
	EXPECT_EQ(w * 10000 + h, 6400480);
}

TEST_F(ArgsTest, StickyKeysSettingReachesTheEnvironment)
{
	init({"-nostickykeys"});
	EXPECT_STREQ(std::getenv("SDL_DISABLE_LOCK_KEYS"), "1");
	args_exit();
	init({});
	// The variable must be set to "0" explicitly, since the environment belongs to the process and
	// could still hold the "1" from the first run.
	EXPECT_STREQ(std::getenv("SDL_DISABLE_LOCK_KEYS"), "0");
}

std::string help_text()
{
	// Capture has to start before the help is printed and be collected afterwards, which also ends
	// it.
	testing::internal::CaptureStdout();
	print_commandline_help();
	return testing::internal::GetCapturedStdout();
}

// The help's exact text is checked from the outside (blackbox); here, that it lists what the
// parser knows.
TEST_F(ArgsTest, EveryOptionInTheHelpChangesTheOptions)
{
	init({});
	const std::string defaults = describe(GameArg);
	args_exit();
	std::istringstream help(help_text());
	int options = 0;
	for (std::string line; std::getline(help, line);) {
		if (!line.starts_with("  -") || line.starts_with("  -help"))
			continue;
		std::istringstream words(line);
		std::string option, arg;
		// The second word is either a value placeholder or the start of the description; in the
		// latter case the option is passed alone.
		words >> option >> arg;
		std::vector<std::string> args = {option};
		// The sample values must be accepted and differ from the defaults. 7 is within the -maxfps
		// range and is not 200, 42420, 0 or 1; "value" has no slash, so -pilot takes it.
		if (arg == "<n>")
			args.push_back("7");
		else if (arg == "<s>")
			args.push_back("value");
		init(args);
		EXPECT_NE(describe(GameArg), defaults) << option << " is in the help but sets nothing";
		args_exit();
		++options;
	}
	// The count also proves that the loop recognised the rows: if the help's layout changed, they
	// would all be skipped and nothing would be tested. Adding an option to the help means raising
	// it.
	EXPECT_EQ(options, 44);  // the option rows of the help, less the help line itself
}

} // namespace
