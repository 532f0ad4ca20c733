// The program on the demonstration data set, run as a user would: every file of the set is
// either needed (left out, start-up stops with its own message) or has a fallback that takes
// its place, and the whole start-up runs on it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demodata.h"
#include "harness.h"
#include "pilot_writer.h"

namespace {

using namespace std::chrono_literals;

const qtools::demo_manifest &manifest()
{
	static const qtools::demo_manifest m = qtools::make_demo_manifest();
	return m;
}

const std::vector<qtools::hog_file> &demo_files()
{
	static const std::vector<qtools::hog_file> files = qtools::demo_archive_files(manifest());
	return files;
}

// The files beside the archive in the data directory.
const std::vector<qtools::hog_file> &beside_files()
{
	static const std::vector<qtools::hog_file> files = qtools::demo_beside_files(manifest());
	return files;
}

const std::string &demo_file(const std::string &name)
{
	for (const auto *set : {&demo_files(), &beside_files()})
		for (const qtools::hog_file &f : *set)
			if (f.name == name)
				return f.data;
	throw std::invalid_argument("no such file in the set: " + name);
}

harness::run_options on_display(const harness::xvfb &server)
{
	harness::run_options options;
	options.display = server.display();
	options.timeout_seconds = 60;
	return options;
}

// A screenshot of the program: 640 x 480, 24 bits, rows from the top, 3 bytes a pixel (red,
// green, blue); empty when the file is not such a picture.
std::vector<uint8_t> read_screenshot(const std::string &path)
{
	const std::string tga = harness::read_file(path);
	constexpr int W = 640, H = 480;
	auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8; };
	if (tga.size() != 18 + W * H * 3 || tga[2] != 2 || u16(12) != W || u16(14) != H || tga[16] != 24)
		return {};
	const bool top_first = tga[17] & 0x20;
	std::vector<uint8_t> rgb(static_cast<std::size_t>(W * H * 3));
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			const std::size_t from = 18 + (static_cast<std::size_t>(top_first ? y : H - 1 - y) * W + x) * 3;
			const std::size_t to = (static_cast<std::size_t>(y) * W + x) * 3;
			rgb[to] = static_cast<uint8_t>(tga[from + 2]);
			rgb[to + 1] = static_cast<uint8_t>(tga[from + 1]);
			rgb[to + 2] = static_cast<uint8_t>(tga[from]);
		}
	return rgb;
}

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit = 20s)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < deadline) {
		if (done())
			return true;
		std::this_thread::sleep_for(20ms);
	}
	return done();
}

// The main menu is up once its window was activated after the start-up's last step.
bool menu_is_up(const std::string &log)
{
	const std::size_t running = log.find("Running game...");
	return running != std::string::npos && log.find("Sending event EVENT_WINDOW_ACTIVATED", running) != std::string::npos;
}

// The first half of a file, as a write cut short leaves it.
std::string half_of(const std::string &bytes)
{
	return bytes.substr(0, bytes.size() / 2);
}

struct removal_case {
	const char *name;
	std::vector<std::string> removed;                          // files of the set left out, in or beside the archive
	std::vector<std::pair<std::string, std::string>> added;   // fallbacks put in their place
	const char *message;                                       // on standard error when start-up stops
	std::string archive = "quelvor2.hog";
};

void PrintTo(const removal_case &c, std::ostream *os)
{
	*os << c.name;
}

std::vector<removal_case> removal_cases()
{
	const std::vector<std::string> all_fonts = {"font1-1.fnt", "font1-1h.fnt", "font2-1.fnt", "font2-1h.fnt", "font2-2.fnt",
	                                            "font2-2h.fnt", "font2-3.fnt", "font2-3h.fnt", "font3-1.fnt", "font3-1h.fnt"};
	const std::vector<std::string> hires_fonts = {"font1-1h.fnt", "font2-1h.fnt", "font2-2h.fnt", "font2-3h.fnt", "font3-1h.fnt"};
	const std::vector<std::string> lowres_fonts = {"font1-1.fnt", "font2-1.fnt", "font2-2.fnt", "font2-3.fnt", "font3-1.fnt"};
	std::vector<std::string> pictures;
	for (const qtools::demo_picture &p : manifest().pictures)
		pictures.push_back(p.name);
	std::vector<std::string> songs;
	for (const qtools::demo_song_file &s : manifest().songs)
		if (s.in_archive)
			songs.push_back(s.name);
	// Start-up reads no mission: the mission, its levels and the padding may all go.
	std::vector<std::string> mission = {qtools::DEMO_PADDING_FILE};
	for (const qtools::hog_file &f : qtools::demo_mission_files(manifest()))
		mission.push_back(f.name);
	return {
		{"text_table", {"quelvor.tex"}, {}, "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB"},
		{"text_table_scrambled", {"quelvor.tex"}, {{"quelvor.txb", qtools::demo_text_table(manifest(), true)}}, nullptr},
		{"palettes", {"default.256", "groupa.256"}, {},
		 "Error: Can open neither palette file <default.256> nor default palette file <groupa.256>.\n"},
		{"default_palette", {"default.256"}, {}, nullptr},
		{"other_palettes", {"groupa.256", "credits.256"}, {}, nullptr},
		{"fonts", all_fonts, {}, "Error: no gamefont found for 640x480\n"},
		{"hires_fonts", hires_fonts, {}, nullptr},
		{"lowres_fonts", lowres_fonts, {}, nullptr},
		// A half-written high-resolution font: its low-resolution file stands in.
		{"damaged_hires_font", {"font3-1h.fnt"}, {{"font3-1h.fnt", half_of(demo_file("font3-1h.fnt"))}}, nullptr},
		{"unloadable_font", {"font2-1h.fnt", "font2-1.fnt"}, {{"font2-1h.fnt", half_of(demo_file("font2-1h.fnt"))}},
		 "Error: Cannot load game font font2-1h.fnt or font2-1.fnt\n"},
		{"pictures", pictures, {}, nullptr},
		{"game_data", {"quelvor2.ham"}, {}, "Error: Cannot open ham file\n"},
		// The demo game data plays the 11 kHz sounds.
		{"demo_game_data", {"quelvor2.ham", "quelvor2.s22"}, {{"q2demo.ham", demo_file("quelvor2.ham")}}, nullptr},
		{"sounds", {"quelvor2.s22"}, {}, "Error: Cannot open sound file: quelvor2.s22\n"},
		{"low_rate_sounds", {"quelvor2.s11"}, {}, nullptr},
		{"mission", mission, {}, nullptr},
		{"bitmaps", {"groupa.pig"}, {}, "Error: Cannot load required file <groupa.pig>"},
		{"demo_bitmaps", {"groupa.pig"}, {{"q2demo.pig", demo_file("groupa.pig")}}, nullptr},
		{"main_archive", {}, {}, nullptr, "q2demo.hog"},
		// Without the list the built-in names find the same songs; without songs none plays.
		{"song_list", {"quelvor.sng"}, {}, nullptr},
		{"songs", songs, {}, nullptr},
	};
}

class DemoDataRemoved : public ::testing::TestWithParam<removal_case> {};

TEST_P(DemoDataRemoved, StopsWithItsMessageOrTakesTheFallback)
{
	const removal_case &c = GetParam();
	std::vector<qtools::hog_file> files;
	for (const qtools::hog_file &f : demo_files())
		if (std::find(c.removed.begin(), c.removed.end(), f.name) == c.removed.end())
			files.push_back(f);
	for (const auto &[name, bytes] : c.added)
		files.push_back({name, bytes});
	harness::sandbox box("demoremoved");
	box.write_file(c.archive, qtools::hog_archive(files));
	for (const qtools::hog_file &f : beside_files())
		if (std::find(c.removed.begin(), c.removed.end(), f.name) == c.removed.end())
			box.write_file(f.name, f.data);
	harness::xvfb screen;
	const std::vector<std::string> args = {"-window", "-debug", "-safelog"};
	harness::run_result r;
	if (c.message) {
		r = box.run(args, on_display(screen));
	} else {
		// Start-up that goes through ends at the main menu, which stays until a quit: it draws a
		// while first, as a quit request that comes along with the menu would close it unseen.
		std::unique_ptr<harness::process> p = box.start(args, on_display(screen));
		wait_until([&] { return !p->running() || menu_is_up(box.read_file("gamelog.txt")); }, 40s);
		std::this_thread::sleep_for(1s);
		while (p->running()) {
			p->signal(SIGTERM);
			wait_until([&] { return !p->running(); }, 5s);
		}
		r = p->wait();
	}
	ASSERT_FALSE(r.timed_out) << r.describe();
	if (c.message) {
		EXPECT_EQ(r.status, 1) << r.describe();
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.describe();
		EXPECT_EQ(r.log.find("Running game..."), std::string::npos) << r.log;
	} else {
		EXPECT_EQ(r.status, 0) << r.describe();
		EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.describe();
		EXPECT_TRUE(menu_is_up(r.log)) << r.log;
		// The texts are ours whichever files stood in.
		EXPECT_NE(r.log.find(manifest().texts[11]), std::string::npos) << r.log;
	}
}

INSTANTIATE_TEST_SUITE_P(Files, DemoDataRemoved, ::testing::ValuesIn(removal_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DemoData, EveryFileOfTheSetIsLeftOutByARemovalCase)
{
	std::set<std::string> covered;
	for (const removal_case &c : removal_cases())
		covered.insert(c.removed.begin(), c.removed.end());
	for (const auto *set : {&demo_files(), &beside_files()})
		for (const qtools::hog_file &f : *set)
			EXPECT_TRUE(covered.count(f.name)) << f.name << " has no case";
}

// The program on the set, under its own X server, with its main menu up and its window focused.
class DemoAtMainMenu : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A pilot of its own, so that the main menu comes up without asking for one.
		box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
		std::vector<std::string> args = {"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir(),
		                                 "-pilot", "tester"};
		args.insert(args.end(), extra_args.begin(), extra_args.end());
		p = box.start(args, on_display(screen));
		ASSERT_TRUE(wait_until([&] { return menu_is_up(box.read_file("gamelog.txt")); }, 30s)) << box.read_file("gamelog.txt");
		std::string out;
		ASSERT_EQ(xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(p->pid())}, &out), 0) << out;
		wid = out.substr(0, out.find('\n'));
		ASSERT_EQ(xdo({"windowfocus", "--sync", wid}), 0);
	}

	int xdo(const std::vector<std::string> &args, std::string *out = nullptr) const
	{
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string o;
		const int status = harness::run_command(argv, &o, {{"DISPLAY", screen.display()}}, 20);
		if (out)
			*out = o;
		return status;
	}

	std::vector<std::string> extra_args;  // after the fixed ones, set before SetUp
	harness::sandbox box{"demostart"};
	harness::xvfb screen;
	std::unique_ptr<harness::process> p;
	std::string wid;  // the program's X window
};

TEST_F(DemoAtMainMenu, ItsWindowTakesScreenshotsOpensTheConsoleAndQuitsOnRequest)
{
	std::string out;
	ASSERT_EQ(xdo({"getwindowgeometry", wid}, &out), 0) << out;
	EXPECT_NE(out.find("Geometry: 640x480"), std::string::npos) << out;

	// Print Screen saves the frame as it is shown.
	auto shot = [&](int n) {
		char name[32];
		std::snprintf(name, sizeof name, "screenshots/scrn%04d.tga", n);
		EXPECT_EQ(xdo({"key", "Print"}), 0);
		std::vector<uint8_t> picture;
		wait_until([&] { return !(picture = read_screenshot(box.path(name))).empty(); });
		return picture;
	};
	const std::vector<uint8_t> menu = shot(0);
	ASSERT_FALSE(menu.empty()) << "no 640x480 24-bit screenshot";
	EXPECT_NE(box.read_file("gamelog.txt").find(manifest().texts[204] + " 'scrn0000.tga'"), std::string::npos)
	    << "the player is told the file's name\n" << box.read_file("gamelog.txt");
	const std::string png = harness::build_dir() + "/test-output/demo_main_menu.png";
	std::filesystem::create_directories(std::filesystem::path(png).parent_path());
	EXPECT_EQ(harness::run_command({"convert", box.path("screenshots/scrn0000.tga"), "-auto-orient", png}), 0);

	// Away from the items and the lines under them, the screen shows the background picture.
	const qtools::demo_picture *background = nullptr;
	for (const qtools::demo_picture &pic : manifest().pictures)
		if (pic.name == "menub.pcx")
			background = &pic;
	ASSERT_NE(background, nullptr);
	const qtools::pcx_picture picture = qtools::demo_picture_image(manifest(), *background);
	const int corners[4][2] = {{0, 0}, {600, 0}, {0, 440}, {600, 440}};
	for (const auto &[cx, cy] : corners)
		for (int y = cy; y < cy + 40; ++y)
			for (int x0 = cx; x0 < cx + 40; ++x0) {
				const uint8_t index = picture.pixels[static_cast<std::size_t>(y * 640 + x0)];
				const uint8_t *shown = &menu[(static_cast<std::size_t>(y) * 640 + x0) * 3];
				for (int k = 0; k < 3; ++k)
					ASSERT_EQ(shown[k], manifest().default_palette[index * 3u + k] * 4) << x0 << "," << y;
			}

	// Shift+Esc opens the console over the top of the menu (it takes every key while it is open,
	// Print Screen too: the window's own picture shows it) and closes it again.
	auto count = [&](const std::string &text) {
		const std::string log = box.read_file("gamelog.txt");
		int n = 0;
		for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
			++n;
		return n;
	};
	auto window_picture = [&] {
		std::string shown;
		harness::run_command({"import", "-window", wid, "-depth", "8", "rgb:-"}, &shown, {{"DISPLAY", screen.display()}});
		return std::vector<uint8_t>(shown.begin(), shown.end());
	};
	ASSERT_TRUE(window_picture() == menu) << "the window's picture is not the screenshot";
	const std::string full_screen_window = "to window of dimensions 640x480";
	const int opened = count("EVENT_WINDOW_ACTIVATED " + full_screen_window);
	ASSERT_EQ(xdo({"key", "shift+Escape"}), 0);
	ASSERT_TRUE(wait_until([&] { return count("EVENT_WINDOW_ACTIVATED " + full_screen_window) == opened + 1; }))
		<< box.read_file("gamelog.txt");
	EXPECT_TRUE(wait_until([&] {
		const std::vector<uint8_t> shown = window_picture();
		return shown.size() == menu.size() && !std::equal(menu.begin(), menu.begin() + 640 * 3 * 40, shown.begin());
	})) << "the console did not show";
	const int closed = count("EVENT_WINDOW_CLOSE " + full_screen_window);
	ASSERT_EQ(xdo({"key", "shift+Escape"}), 0);
	ASSERT_TRUE(wait_until([&] { return count("EVENT_WINDOW_CLOSE " + full_screen_window) == closed + 1; }))
		<< box.read_file("gamelog.txt");
	EXPECT_TRUE(shot(1) == menu) << "the menu after the console differs from the menu before";

	// A quit request closes the windows and ends the program regularly.
	p->signal(SIGTERM);
	harness::run_result r = p->wait();
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_FALSE(r.timed_out);

	const std::vector<std::string> in_order = {
		"PHYSFS: Listing contents of Search Path.", "Quelvor Skarnation v0.0.3", manifest().texts[11], manifest().texts[532],
		"Using SDL_mixer library", "sdl-joystick: found 0 joysticks", "Going into graphics mode...",
		"OpenGL: renderer: llvmpipe", "Initializing palette system...", "Initializing font system...",
		"Initializing movie libraries...", "Can't open movielib <other-h.mvl>", "Movie <intro.mve>: 45 frames shown",
		"Playing title song...", "Showing logo screen...", "Doing gamedata_init...", "loading ham: quelvor2.ham",
		"Initializing texture caching system...", "Running game...", "Cleanup..."};
	std::size_t at = 0;
	for (const std::string &line : in_order) {
		const std::size_t found = r.log.find(line, at);
		ASSERT_NE(found, std::string::npos) << "\"" << line << "\" not found after position " << at << "\n" << r.log;
		at = found + line.size();
	}

	// The configuration, all 29 keys of it.
	std::istringstream cfg(box.read_file("quelvor.cfg"));
	std::set<std::string> keys;
	for (std::string line; std::getline(cfg, line);) {
		if (line.empty() || line == "\r")
			continue;
		const std::size_t eq = line.find('=');
		ASSERT_NE(eq, std::string::npos) << line;
		keys.insert(line.substr(0, eq));
	}
	EXPECT_EQ(keys.size(), 29u) << box.read_file("quelvor.cfg");
	EXPECT_NE(box.read_file("quelvor.cfg").find("ResolutionX=640"), std::string::npos);
}

class DemoWithoutReadingPixels : public DemoAtMainMenu {
protected:
	void SetUp() override
	{
		extra_args = {"-gl_readpixels_ok", "0"};
		DemoAtMainMenu::SetUp();
	}
};

TEST_F(DemoWithoutReadingPixels, PrintScreenTellsThePlayerAndSavesNothing)
{
	const std::string told = "glReadPixels not supported on your configuration";
	ASSERT_EQ(xdo({"key", "Print"}), 0);
	EXPECT_TRUE(wait_until([&] { return box.read_file("gamelog.txt").find(told) != std::string::npos; }))
	    << box.read_file("gamelog.txt");
	p->signal(SIGTERM);
	harness::run_result r = p->wait();
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_FALSE(box.exists("screenshots/scrn0000.tga"));
}

TEST_F(DemoAtMainMenu, ChoosingQuitEndsTheProgram)
{
	// Up from the first item wraps to the last one, Quit.
	ASSERT_EQ(xdo({"key", "Up", "Return"}), 0);
	harness::run_result r = p->wait();
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_FALSE(r.timed_out);
	EXPECT_NE(r.log.find("Cleanup..."), std::string::npos) << r.log;
	EXPECT_TRUE(box.exists("quelvor.cfg"));
}

TEST(DemoData, NorunStopsAfterTheGameDataOnTheBuiltSet)
{
	harness::sandbox box("demonorun");
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun", "-debug", "-window", "-hogdir", harness::demo_data_dir()}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Doing gamedata_init..."), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("Initializing texture caching system"), std::string::npos) << r.log;
	EXPECT_FALSE(box.exists("quelvor.cfg"));
}

// The set's title song plays out of the box: the capture of SDL's disk driver carries it while
// the main menu is up. With "-nomusic" nothing sounds, and the configuration keeps its music type.
TEST(DemoData, TheTitleSongPlaysAndNoMusicSilencesItForOneRun)
{
	for (const bool nomusic : {false, true}) {
		harness::sandbox box(nomusic ? "demonomusic" : "demomusic");
		box.write_file("quelvor.cfg", "MusicType=1\nMusicVolume=8\n");
		harness::xvfb screen;
		harness::run_options options = on_display(screen);
		options.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", box.path("capture.raw")},
		               {"SDL_DISKAUDIODELAY", "20"}};
		// The title movie has sound of its own.
		std::vector<std::string> args = {"-window", "-debug", "-safelog", "-nomovies", "-hogdir", harness::demo_data_dir()};
		if (nomusic)
			args.push_back("-nomusic");
		std::unique_ptr<harness::process> p = box.start(args, options);
		ASSERT_TRUE(wait_until([&] { return menu_is_up(box.read_file("gamelog.txt")); }, 40s)) << box.read_file("gamelog.txt");
		// Two seconds of sound, at 44100 stereo frames of 16 bits.
		ASSERT_TRUE(wait_until([&] { return box.read_file("capture.raw").size() > 2 * 44100 * 4; }, 30s));
		// The menu's first input may flush a request that came too early: ask again until it goes.
		for (int i = 0; i < 10 && p->running(); ++i) {
			p->signal(SIGTERM);
			wait_until([&] { return !p->running(); }, 3s);
		}
		harness::run_result r = p->wait();
		EXPECT_EQ(r.status, 0) << r.describe();
		const std::string raw = box.read_file("capture.raw");
		int peak = 0;
		for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
			peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8))));
		if (nomusic) {
			EXPECT_EQ(peak, 0);
		} else {
			EXPECT_GT(peak, 1000) << r.log;
			EXPECT_NE(r.log.find("HMP music: FluidSynth with "), std::string::npos) << r.log;
		}
		EXPECT_NE(box.read_file("quelvor.cfg").find("MusicType=1\n"), std::string::npos) << box.read_file("quelvor.cfg");
	}
}

} // namespace
