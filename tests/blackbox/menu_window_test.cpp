// A menu under a private X server: xdotool types into it and clicks it (tp_menu_window), the
// program reports the chosen item and the values, and the frame it showed is checked at chosen
// places and kept as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "font_file.h"
#include "harness.h"
#include "palette_file.h"
#include "pcx_file.h"

namespace {

using namespace std::chrono_literals;

// The box background's one colour: entry 100 of the cube palette, (25, 50, 50).
constexpr uint8_t PICTURE = 100;

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

struct rgb {
	int r, g, b;
};

// An uncompressed 24-bit TGA with its rows from the bottom, as the program writes it.
struct picture {
	int w = 0, h = 0;
	std::string data;
	explicit picture(const std::string &tga)
	{
		if (tga.size() < 18)
			return;
		w = static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8;
		h = static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8;
		data = tga.substr(18);
	}
	bool valid() const { return w > 0 && h > 0 && data.size() >= static_cast<std::size_t>(w) * h * 3; }
	rgb at(int x, int y) const
	{
		const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
		return {static_cast<uint8_t>(data[i + 2]), static_cast<uint8_t>(data[i + 1]), static_cast<uint8_t>(data[i])};
	}
};

// The menu items' fonts: the current item's glyphs run from yellow to orange, the others' from
// pink to purple.
bool current_font_colour(rgb c)
{
	return c.r > 120 && c.g > 140 && c.b < 120;
}
bool other_font_colour(rgb c)
{
	return c.r > 120 && c.g < 110 && c.b > 180;
}

struct region_colours {
	int current = 0, other = 0;
};

region_colours colours_in(const picture &p, int x, int y, int w, int h)
{
	region_colours n;
	for (int yy = y; yy < y + h; ++yy)
		for (int xx = x; xx < x + w; ++xx) {
			n.current += current_font_colour(p.at(xx, yy));
			n.other += other_font_colour(p.at(xx, yy));
		}
	return n;
}

std::string background_picture()
{
	qtools::pcx_picture p;
	p.width = 320;
	p.height = 200;
	p.pixels.assign(320 * 200, PICTURE);
	const qtools::palette_colors pal = qtools::cube_palette();
	for (int i = 0; i < 768; ++i)
		p.palette[i] = static_cast<uint8_t>(pal[i] * 4);
	return qtools::write_pcx(p);
}

class menu_program {
public:
	menu_program() : box_("menu")
	{
		const qtools::palette_colors pal = qtools::cube_palette();
		box_.write_file("default.256", qtools::write_palette_file(pal, qtools::build_fade_table(pal)));
		for (const auto &[name, bytes] : qtools::game_font_files())
			box_.write_file(name, bytes);
		box_.write_file("scores.pcx", background_picture());
		harness::run_options options;
		options.display = x_.display();
		options.timeout_seconds = 60;
		proc_ = std::make_unique<harness::process>(box_.dir(), harness::build_dir() + "/tests/programs/tp_menu_window",
		                                           std::vector<std::string>{}, options);
	}
	~menu_program()
	{
		if (proc_->running()) {
			proc_->signal(SIGTERM);
			proc_->wait();
		}
	}

	std::vector<std::string> log() const { return lines_of(harness::read_file(box_.path("menu.log"))); }

	int count(const std::string &prefix) const
	{
		int n = 0;
		for (const std::string &l : log())
			n += l.compare(0, prefix.size(), prefix) == 0;
		return n;
	}

	bool wait_for(const std::string &prefix, int n = 1, double seconds = 20)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (count(prefix) >= n)
				return true;
			if (!proc_->running())
				return count(prefix) >= n;
			std::this_thread::sleep_for(20ms);
		}
		return false;
	}

	bool xdo(const std::string &command)
	{
		std::vector<std::string> argv = {"xdotool"};
		std::istringstream in(command);
		for (std::string w; in >> w;)
			argv.push_back(w);
		std::string out;
		const int status = harness::run_command(argv, &out, {{"DISPLAY", x_.display()}}, 20);
		EXPECT_EQ(status, 0) << command << ": " << out;
		return status == 0;
	}

	std::string find_window()
	{
		std::string out;
		harness::run_command({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(proc_->pid())}, &out,
		                     {{"DISPLAY", x_.display()}}, 20);
		const std::vector<std::string> ids = lines_of(out);
		return ids.empty() ? "" : ids.front();
	}

	// Each item's place on the screen: x, y, w, h.
	std::map<int, std::vector<int>> items() const
	{
		std::map<int, std::vector<int>> out;
		for (const std::string &l : log()) {
			std::istringstream in(l);
			std::string word;
			int i, x, y, w, h;
			if (in >> word >> i >> x >> y >> w >> h && word == "item")
				out[i] = {x, y, w, h};
		}
		return out;
	}

	void signal(int sig) { proc_->signal(sig); }
	harness::run_result wait() { return proc_->wait(); }
	const harness::sandbox &box() const { return box_; }

private:
	harness::xvfb x_;
	harness::sandbox box_;
	std::unique_ptr<harness::process> proc_;
};

TEST(menu_window, keys_and_a_click_choose_an_item_and_the_frame_shows_the_current_one)
{
	menu_program p;
	ASSERT_TRUE(p.wait_for("ready")) << harness::read_file(p.box().path("menu.log"));
	const std::string wid = p.find_window();
	ASSERT_FALSE(wid.empty());
	ASSERT_TRUE(p.xdo("windowfocus --sync " + wid));

	// Down to the check box and clear it, the slider up by two, the name typed afresh, then back
	// up to the second entry.
	p.xdo("key Down Down space Down Right Right Down");
	p.xdo("type Ace");
	p.xdo("key Up Up Up");
	ASSERT_TRUE(p.wait_for("current ", 8)) << harness::read_file(p.box().path("menu.log"));
	std::vector<std::string> currents;
	for (const std::string &l : p.log())
		if (l.compare(0, 8, "current ") == 0)
			currents.push_back(l.substr(8));
	EXPECT_EQ(currents, (std::vector<std::string>{"0", "1", "2", "3", "4", "3", "2", "1"}));

	p.signal(SIGUSR1);
	ASSERT_TRUE(p.wait_for("screenshot"));
	const std::map<int, std::vector<int>> items = p.items();
	ASSERT_EQ(items.size(), 6u);
	const std::vector<int> &entry = items.at(0), &options = items.at(1), &name = items.at(4);

	// A click on the second entry chooses it.
	p.xdo("mousemove --window " + wid + " " + std::to_string(options[0] + 4) + " " + std::to_string(options[1] + 4));
	p.xdo("click 1");
	const harness::run_result r = p.wait();
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_EQ(p.log().back(), "result 1 check 0 slider 6 name Ace");

	const picture shot(p.box().read_file("menu.tga"));
	ASSERT_TRUE(shot.valid());
	const std::string dir = harness::build_dir() + "/test-output/";
	std::filesystem::create_directories(dir);
	std::filesystem::copy_file(p.box().path("menu.tga"), dir + "menu_window.tga",
	                           std::filesystem::copy_options::overwrite_existing);
	// ImageMagick keeps the file's bottom-left origin as an orientation unless told to apply it.
	EXPECT_EQ(harness::run_command({"convert", dir + "menu_window.tga", "-auto-orient", dir + "menu_window.png"}), 0);
	std::filesystem::remove(dir + "menu_window.tga");

	const rgb bg = shot.at(entry[0] - 4, entry[1] + entry[3] / 2);
	// Texels carry the 6-bit components times four.
	EXPECT_EQ(std::vector<int>({bg.r, bg.g, bg.b}), std::vector<int>({100, 200, 200})) << "the box background";
	const region_colours first = colours_in(shot, entry[0], entry[1], entry[2], entry[3]);
	const region_colours current = colours_in(shot, options[0], options[1], options[2], options[3]);
	EXPECT_GT(first.other, 20) << "the first entry's text";
	EXPECT_EQ(first.current, 0);
	EXPECT_GT(current.current, 20) << "the current entry in the current item's font";
	EXPECT_EQ(current.other, 0);
	const rgb field = shot.at(name[0] + name[2] - 8, name[1] + 2);
	EXPECT_EQ(std::vector<int>({field.r, field.g, field.b}), std::vector<int>({0, 0, 0})) << "the input field";
	EXPECT_GT(colours_in(shot, name[0], name[1], 40, name[3]).other, 10) << "the typed name";
}

} // namespace
