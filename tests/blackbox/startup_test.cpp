// The program's start-up paths, run as a user would: help, missing archive, empty archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "text_startup_data.h"

namespace {

const char *const expected_help =
	"\n System Options:\n\n"
	"  -nonicefps                    Don't free CPU-cycles\n"
	"  -maxfps <n>                   Set maximum framerate to <n>\n"
	"\t\t\t\t(default: 200, availble: 1-200)\n"
	"  -hogdir <s>                   set shared data directory to <s>\n"
	"  -nohogdir                     don't try to use shared data directory\n"
	"  -use_players_dir              put player files and saved games in Players subdirectory\n"
	"  -lowmem                       Lowers animation detail for better performance with\n"
	"\t\t\t\tlow memory\n"
	"  -pilot <s>                    Select pilot <s> automatically\n"
	"  -autodemo                     Start in demo mode\n"
	"  -window                       Run the game in a window\n"
	"  -noborders                    Do not show borders in window mode\n"
	"  -nomovies                     Don't play movies\n"
	"\n Controls:\n\n"
	"  -nomouse                      Deactivate mouse\n"
	"  -nojoystick                   Deactivate joystick\n"
	"  -nostickykeys                 Make CapsLock and NumLock non-sticky\n"
	"\n Sound:\n\n"
	"  -nosound                      Disables sound output\n"
	"  -nomusic                      Disables music output\n"
	"  -sound11k                     Use 11KHz sounds\n"
	"  -nosdlmixer                   Disable Sound output via SDL_mixer\n"
	"\n Graphics:\n\n"
	"  -lowresfont                   Force to use LowRes fonts\n"
	"  -lowresgraphics               Force to use LowRes graphics\n"
	"  -lowresmovies                 Play low resolution movies if available (for slow machines)\n"
	"  -gl_fixedfont                 Do not scale fonts to current resolution\n"
	"\n Multiplayer:\n\n"
	"  -udp_hostaddr <s>             Use IP address/Hostname <s> for manual game joining\n"
	"\t\t\t\t(default: localhost)\n"
	"  -udp_hostport <n>             Use UDP port <n> for manual game joining (default: 42424)\n"
	"  -udp_myport <n>               Set my own UDP port to <n> (default: 42424)\n"
	"  -tracker_hostaddr <n>         Address of Tracker server to register/query games to/from\n"
	"\t\t\t\t(default: localhost)\n"
	"  -tracker_hostport <n>         Port of Tracker server to register/query games to/from\n"
	"\t\t\t\t(default: 42420)\n"
	"\n Debug (use only if you know what you're doing):\n\n"
	"  -debug                        Enable debugging output.\n"
	"  -verbose                      Enable verbose output.\n"
	"  -safelog                      Write gamelog.txt unbuffered.\n"
	"\t\t\t\tUse to keep helpful output to trace program crashes.\n"
	"  -norun                        Bail out after initialization\n"
	"  -renderstats                  Enable renderstats info by default\n"
	"  -text <s>                     Specify alternate .tex file\n"
	"  -tmap <s>                     Select texmapper <s> to use\n"
	"\t\t\t\t(default: c, available: c, fp, quad, i386)\n"
	"  -showmeminfo                  Show memory statistics\n"
	"  -nodoublebuffer               Disable Doublebuffering\n"
	"  -bigpig                       Use uncompressed RLE bitmaps\n"
	"  -16bpp                        Use 16Bpp instead of 32Bpp\n"
	"  -gl_oldtexmerge               Use old texmerge, uses more ram, but might be faster\n"
	"  -gl_intensity4_ok <n>         Override DbgGlIntensity4Ok (default: 1)\n"
	"  -gl_luminance4_alpha4_ok <n>  Override DbgGlLuminance4Alpha4Ok (default: 1)\n"
	"  -gl_rgba2_ok <n>              Override DbgGlRGBA2Ok (default: 1)\n"
	"  -gl_readpixels_ok <n>         Override DbgGlReadPixelsOk (default: 1)\n"
	"  -gl_gettexlevelparam_ok <n>   Override DbgGlGetTexLevelParamOk (default: 1)\n"
	"\n Help:\n\n"
	"  -help, -h, -?, ?             View this help screen\n"
	"\n\n";

class HelpTest : public ::testing::TestWithParam<const char *> {};

TEST_P(HelpTest, PrintsTheWholeOptionListAndStartsNothingElse)
{
	harness::sandbox box("help");
	harness::run_result r = box.run({GetParam()});
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_EQ(r.out, expected_help);
	// Nothing past the help: no search path, no archive.
	EXPECT_EQ(r.log.find("PHYSFS"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Spellings, HelpTest, ::testing::Values("-help", "-h", "-?", "?", "-HELP"));

const char *const missing_hog_message =
	"Error: Could not find a valid hog file (quelvor2.hog or q2demo.hog)\nPossible locations are:\n"
	"\tDirectory containing Q2K\n\tIn a subdirectory called 'Data'\n"
	"Or use the -hogdir option to specify an alternate location.";

TEST(Startup, WithoutAnyArchiveEndsWithTheMissingArchiveMessage)
{
	harness::sandbox box("nohog");
	harness::run_result r = box.run({});
	ASSERT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find(missing_hog_message), std::string::npos) << r.describe();
	EXPECT_NE(r.out.find("\nType "), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(" -help' for a list of command-line options.\n\n"), std::string::npos) << r.out;
	// The critical line reaches the log, time-stamped, with its line feeds as CR LF at the end.
	std::string logged = std::string("\n") + missing_hog_message;
	std::size_t at = r.log.find(missing_hog_message);
	ASSERT_NE(at, std::string::npos) << r.log;
	EXPECT_EQ(r.log.substr(at + std::strlen(missing_hog_message), 2), "\r\n");
}

// A named pipe in the archive's place is no archive: opening it would wait for a writer forever.
TEST(Startup, ArchivesAreRegularFilesOnly)
{
	harness::sandbox box("fifohog");
	ASSERT_EQ(mkfifo(box.path("quelvor2.hog").c_str(), 0600), 0);
	ASSERT_EQ(mkfifo(box.path("extra.qka").c_str(), 0600), 0);
	harness::run_options options;
	options.timeout_seconds = 15;
	harness::run_result r = box.run({}, options);
	EXPECT_FALSE(r.timed_out) << r.describe();
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find(missing_hog_message), std::string::npos) << r.describe();

	// An add-on archive that is a pipe is passed over too: start-up goes on to the video mode.
	ASSERT_EQ(unlink(box.path("quelvor2.hog").c_str()), 0);
	put_startup_data(box);
	r = box.run({"-norun"}, options);
	EXPECT_FALSE(r.timed_out) << r.describe();
	EXPECT_NE(r.err.find("Error: Could not set 640x480x32 opengl video mode: "), std::string::npos) << r.describe();
}

TEST(Startup, DemoArchiveStandsInForTheMainArchive)
{
	harness::sandbox box("demohog");
	box.write_file("q2demo.hog", "DHF");
	harness::run_result r = box.run({"-debug"});
	EXPECT_EQ(r.err.find("Could not find a valid hog file"), std::string::npos) << r.describe();
	// The step after the archive: the (empty) archive holds no text table.
	EXPECT_NE(r.err.find(text_table_missing), std::string::npos) << r.describe();
}

TEST(Startup, ArchiveInDataDirectoryIsFoundWhateverItsCase)
{
	harness::sandbox box("datahog");
	box.write_file("Data/Quelvor2.HOG", "DHF");
	harness::run_result r = box.run({"-debug"});
	EXPECT_EQ(r.err.find("Could not find a valid hog file"), std::string::npos) << r.describe();
	EXPECT_NE(r.err.find(text_table_missing), std::string::npos) << r.describe();
	// "data" was found as "Data" and mounted behind the write directory.
	EXPECT_NE(r.log.find("/Data] is in the Search Path"), std::string::npos) << r.log;
}

TEST(Startup, EmptyArchiveGetsPastTheArchiveStep)
{
	harness::sandbox box("emptyhog");
	box.write_file("quelvor2.hog", "DHF");
	harness::run_result r = box.run({"-debug"});
	EXPECT_EQ(r.err.find("Could not find a valid hog file"), std::string::npos) << r.describe();
	// The text table follows the archive step, and an empty archive has none.
	EXPECT_NE(r.err.find(text_table_missing), std::string::npos) << r.describe();
	EXPECT_EQ(r.status, 1) << r.describe();
}

TEST(Startup, NorunStopsAfterTheGameData)
{
	harness::sandbox box("norun");
	put_startup_data(box);
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun", "-debug"}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Doing gamedata_init..."), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("Initializing texture caching system"), std::string::npos) << r.log;
}

TEST(Startup, WithoutADisplayTheVideoModeIsFatal)
{
	harness::sandbox box("nodisplay");
	put_startup_data(box);
	harness::run_result r = box.run({"-norun", "-verbose"});
	EXPECT_EQ(r.status, 1) << r.describe();
	// The library loads without a display; the window cannot be opened.
	EXPECT_NE(r.err.find("Error: Could not set 640x480x32 opengl video mode: "), std::string::npos) << r.describe();
	EXPECT_NE(r.log.find("Going into graphics mode..."), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("Doing gamedata_init"), std::string::npos) << r.log;
}

// A user starting the game from a desktop sees the fatal text in a box that waits for them.
TEST(Startup, FatalErrorIsShownInABoxOnTheDisplay)
{
	harness::sandbox box("dialog");
	// An "xmessage" that notes its arguments, and that it was waited for.
	box.write_file("bin/xmessage", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.args\"\nsleep 0.5\necho waited > \"$0.end\"\n");
	ASSERT_EQ(chmod(box.path("bin/xmessage").c_str(), 0755), 0);
	harness::run_options options;
	options.env = {{"DISPLAY", ":98"}, {"QUELVOR_NO_DIALOG", ""},
	               {"PATH", box.path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")}};
	harness::run_result r = box.run({}, options);
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_EQ(box.read_file("bin/xmessage.args"),
	          std::string("[-center][-title][Sorry, a critical error has occurred.][") + missing_hog_message + "]");
	EXPECT_EQ(box.read_file("bin/xmessage.end"), "waited\n") << "the program ends once the box is closed";
	EXPECT_NE(r.err.find(missing_hog_message), std::string::npos) << r.describe();

	// Tests and CI ask for no box; without a display there is none either.
	for (const auto &[name, value] : {std::pair{"QUELVOR_NO_DIALOG", "1"}, std::pair{"DISPLAY", ""}}) {
		std::filesystem::remove(box.path("bin/xmessage.args"));
		harness::run_options quiet = options;
		quiet.env[name] = value;
		r = box.run({}, quiet);
		EXPECT_EQ(r.status, 1) << r.describe();
		EXPECT_FALSE(box.exists("bin/xmessage.args")) << name;
		EXPECT_NE(r.err.find(missing_hog_message), std::string::npos) << r.describe();
	}
}

// On a text terminal SDL can take a text-mode video driver that draws over the terminal and
// gives it back at the end: the fatal text must be on the terminal once the program is gone.
TEST(Startup, OnATextTerminalTheFatalTextStaysOnTheScreen)
{
	harness::sandbox box("terminal");
	put_startup_data(box);
	const std::vector<std::string> tmux = {"tmux", "-L", "quelvor-" + std::to_string(getpid())};
	auto tmux_command = [&](std::vector<std::string> args, std::string *out = nullptr) {
		args.insert(args.begin(), tmux.begin(), tmux.end());
		return harness::run_command(args, out);
	};
	const std::string run = "cd '" + box.dir() + "' && env -u DISPLAY -u SDL_VIDEODRIVER HOME=. QUELVOR_NO_DIALOG=1 "
	                        "SDL_AUDIODRIVER=dummy ./quelvor -norun; echo \"status=$?\"; sleep 60";
	ASSERT_EQ(tmux_command({"new-session", "-d", "-x", "120", "-y", "40", run}), 0);
	std::string screen;
	for (int i = 0; i < 300 && screen.find("status=") == std::string::npos; ++i) {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		tmux_command({"capture-pane", "-p"}, &screen);
	}
	tmux_command({"kill-server"});
	EXPECT_NE(screen.find("status=1"), std::string::npos) << screen;
	EXPECT_NE(screen.find("Error: Could not set 640x480x32 opengl video mode"), std::string::npos) << screen;
}

// The memory report is the last exit-time step: after the log is closed, so it reaches the
// program's output but not "gamelog.txt".
TEST(Startup, MemoryReportComesLastAndStaysOutOfTheLog)
{
	harness::sandbox box("meminfo");
	put_startup_data(box);
	harness::run_result r = box.run({"-norun", "-showmeminfo"});
	EXPECT_EQ(r.status, 1) << r.describe();
	const std::size_t at = r.out.find("\n\nMEMORY USAGE:\n");
	ASSERT_NE(at, std::string::npos) << r.describe();
	EXPECT_TRUE(std::regex_match(r.out.substr(at), std::regex("\n\nMEMORY USAGE:\n  \\d+ Kbytes dynamic data\n"
	                                                          "  \\d+ Kbytes code/static data\\.\n"
	                                                          "  -+\n  \\d+ Kbytes required\\.\n")))
		<< r.out.substr(at);
	EXPECT_NE(r.log.find("Error: Could not set 640x480x32 opengl video mode"), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("MEMORY USAGE"), std::string::npos) << r.log;
	EXPECT_EQ(r.err.find("MEMORY USAGE"), std::string::npos) << r.err;
}

// A resolution in "quelvor.cfg" that no display can set: the default mode stands in, the log
// names the file, and the file then records the mode that was set, so the next start is plain.
TEST(Startup, ConfiguredModeThatCannotBeSetFallsBackTo640By480)
{
	harness::sandbox box("badmode");
	put_startup_data(box);
	box.write_file("quelvor.cfg", "ResolutionX=20000\nResolutionY=20000\nWindowMode=1\n");
	harness::xvfb screen;
	harness::run_result r = box.run({}, to_main_menu(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Cannot set the 20000x20000 of quelvor.cfg ("), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("): trying 640x480"), std::string::npos) << r.log;
	const std::string cfg = box.read_file("quelvor.cfg");
	EXPECT_NE(cfg.find("\nResolutionX=640\nResolutionY=480\n"), std::string::npos) << cfg;
}

struct pilot_case {
	const char *name;
	std::vector<std::string> args;
	const char *pilot_file;   // in the write directory
	const char *last_player;  // as the configuration file records it
};

void PrintTo(const pilot_case &c, std::ostream *os)
{
	*os << c.name;
}

class PilotOption : public ::testing::TestWithParam<pilot_case> {};

// The pilot that "-pilot" selected is the one the configuration file records as the last one.
TEST_P(PilotOption, SelectsThePilotFileItNames)
{
	const pilot_case &c = GetParam();
	harness::sandbox box("pilot");
	put_startup_data(box);
	box.write_file(c.pilot_file, "pilot");
	harness::xvfb screen;
	harness::run_result r = box.run(c.args, to_main_menu(screen));
	ASSERT_EQ(r.status, 0) << r.describe();
	const std::string cfg = box.read_file("quelvor.cfg");
	const std::size_t at = cfg.find("\nLastPlayer=");
	ASSERT_NE(at, std::string::npos) << cfg;
	const std::size_t value = at + std::strlen("\nLastPlayer=");
	EXPECT_EQ(cfg.substr(value, cfg.find('\n', value) - value), c.last_player) << cfg;
}

INSTANTIATE_TEST_SUITE_P(
	Names, PilotOption,
	::testing::Values(pilot_case{"first_word", {"-pilot", "ace of spades"}, "ace.plr", "ace"},
	                  pilot_case{"with_ending", {"-pilot", "ace.plr"}, "ace.plr", "ace"},
	                  pilot_case{"players_dir", {"-use_players_dir", "-pilot", "ace"}, "Players/ace.plr", "ace"},
	                  pilot_case{"players_dir_not_used", {"-pilot", "ace"}, "Players/ace.plr", ""},
	                  pilot_case{"missing", {"-pilot", "ghost"}, "ace.plr", ""},
	                  // Longer than a callsign: no pilot could be named so, and a shorter one must not stand in.
	                  pilot_case{"longer_than_a_callsign", {"-pilot", "acesandeights"}, "acesandeight.plr", ""}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(Startup, OpensTheWindowAndLogsTheDriver)
{
	harness::sandbox box("window");
	put_startup_data(box);
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun", "-verbose", "-window"}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("OpenGL: renderer: llvmpipe"), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("OpenGL: vendor: "), std::string::npos) << r.log;
}

} // namespace
