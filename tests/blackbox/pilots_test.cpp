// Pilots as a new player meets them, under a private X server with xdotool typing: the first
// start asks for a name and creates the pilot's files, the next start lists the last pilot as
// the current one, "Change pilot" switches pilots, Ctrl+D with the first answer deletes one, and
// "quelvor.cfg" names the last pilot. The list is kept as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

using namespace std::chrono_literals;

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

// One run of the program in the sandbox: its window found and focused.
class run {
public:
	run(const harness::sandbox &box, const harness::xvfb &screen) : box_(box), screen_(screen)
	{
		harness::run_options options;
		options.display = screen.display();
		options.timeout_seconds = 90;
		// The log of the run before would pass for this one's.
		std::filesystem::remove(box.path("gamelog.txt"));
		p_ = box.start({"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir()}, options);
	}

	// Waits until the start-up has ended and the first window in front of the main menu settled.
	::testing::AssertionResult started()
	{
		if (!wait_until([&] { return log().find("Running game...") != std::string::npos; }, 40s))
			return ::testing::AssertionFailure() << "no start\n" << log();
		std::string out;
		if (xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(p_->pid())}, &out) != 0)
			return ::testing::AssertionFailure() << out;
		wid_ = out.substr(0, out.find('\n'));
		if (xdo({"windowfocus", "--sync", wid_}) != 0)
			return ::testing::AssertionFailure() << "no focus";
		settle();
		return ::testing::AssertionSuccess();
	}

	// Waits until the log has stopped growing for a moment: the keys so far were handled.
	void settle()
	{
		std::size_t size = log().size();
		for (int quiet = 0; quiet < 5;) {
			std::this_thread::sleep_for(100ms);
			const std::size_t now = log().size();
			quiet = now == size ? quiet + 1 : 0;
			size = now;
		}
	}

	void keys(const std::vector<std::string> &names)
	{
		for (const std::string &k : names) {
			xdo({"key", k});
			std::this_thread::sleep_for(150ms);
		}
		settle();
	}
	void type(const std::string &text)
	{
		xdo({"type", "--delay", "120", text});
		settle();
	}

	// The screen as the program shows it, kept under the test output.
	void keep_picture(const std::string &name)
	{
		const std::string png = harness::build_dir() + "/test-output/" + name;
		std::filesystem::create_directories(std::filesystem::path(png).parent_path());
		EXPECT_EQ(harness::run_command({"import", "-window", wid_, png}, nullptr, {{"DISPLAY", screen_.display()}}), 0);
		EXPECT_TRUE(std::filesystem::exists(png));
	}

	harness::run_result quit()
	{
		for (int i = 0; i < 10 && p_->running(); ++i) {
			p_->signal(SIGTERM);
			wait_until([&] { return !p_->running(); }, 2s);
		}
		return p_->wait();
	}

	std::string log() const { return box_.read_file("gamelog.txt"); }

private:
	int xdo(const std::vector<std::string> &args, std::string *out = nullptr) const
	{
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string o;
		const int status = harness::run_command(argv, &o, {{"DISPLAY", screen_.display()}}, 20);
		if (out)
			*out = o;
		return status;
	}

	const harness::sandbox &box_;
	const harness::xvfb &screen_;
	std::unique_ptr<harness::process> p_;
	std::string wid_;
};

std::string last_player(const harness::sandbox &box)
{
	const std::string cfg = box.read_file("quelvor.cfg");
	const std::size_t at = cfg.find("\nLastPlayer=");
	if (at == std::string::npos)
		return "<none>";
	const std::size_t v = at + std::strlen("\nLastPlayer=");
	return cfg.substr(v, cfg.find('\n', v) - v);
}

TEST(Pilots, ANewPlayersFirstStartsCreateChooseSwitchAndDeletePilots)
{
	harness::sandbox box("pilots");
	harness::xvfb screen;

	// First start: no pilot, so the name is asked at once; the name is stored in lower case.
	{
		run r(box, screen);
		ASSERT_TRUE(r.started());
		EXPECT_FALSE(box.exists("player.plr"));
		r.keep_picture("pilots_first_start.png");
		r.type("Zulu");
		r.keys({"Return"});
		EXPECT_TRUE(wait_until([&] { return box.exists("zulu.plr") && box.exists("zulu.plx"); })) << r.log();
		const harness::run_result res = r.quit();
		EXPECT_EQ(res.status, 0) << res.describe();
		EXPECT_EQ(last_player(box), "zulu");
	}

	// Second start: the list opens at the last pilot. A new pilot from its first entry, then
	// "Change pilot" (the main menu's third item) back to the first one.
	{
		run r(box, screen);
		ASSERT_TRUE(r.started());
		r.keep_picture("pilots_list.png");
		r.keys({"Home", "Return"});
		r.type("alpha");
		r.keys({"Return"});
		EXPECT_TRUE(wait_until([&] { return box.exists("alpha.plr"); })) << r.log();
		EXPECT_EQ(last_player(box), "alpha");
		r.keys({"Down", "Down", "Return"});  // "Change pilot": the list [new pilot, alpha, zulu] at alpha
		r.keys({"Down", "Return"});
		const harness::run_result res = r.quit();
		EXPECT_EQ(res.status, 0) << res.describe();
		EXPECT_EQ(last_player(box), "zulu");
	}

	// Third start: the list is at zulu; Ctrl+D and the first answer delete it with its files.
	box.write_file("zulu.sg3", "saved");
	box.write_file("zulu.ngp", "game_name=x\n");
	{
		run r(box, screen);
		ASSERT_TRUE(r.started());
		r.keys({"ctrl+d"});
		r.keys({"Return"});
		EXPECT_TRUE(wait_until([&] { return !box.exists("zulu.plr"); })) << r.log();
		for (const char *f : {"zulu.plr", "zulu.plx", "zulu.sg3", "zulu.ngp"})
			EXPECT_FALSE(box.exists(f)) << f;
		EXPECT_TRUE(box.exists("alpha.plr"));
		// zulu is gone: the list cannot close on it, and alpha is chosen instead.
		r.keys({"Escape"});
		r.keys({"Home", "Down", "Return"});
		const harness::run_result res = r.quit();
		EXPECT_EQ(res.status, 0) << res.describe();
		EXPECT_EQ(last_player(box), "alpha");
	}
}

} // namespace
