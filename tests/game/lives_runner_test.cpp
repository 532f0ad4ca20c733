// Lives, death and the new ship on the headless frame runner: a new game on a strip whose play
// lane is blocked at cell 5 (player starts 0 to 7 along it), frames of 1092 and a fixed seed.
// The scroll pushes the ship through the starts' cells into the block, which crushes it; keys
// come every ten frames, so the first one after the explosion ends the death.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "runner_mission.h"
#include "level_settle.h"
#include "mission_writer.h"

namespace {

constexpr int KEY_ENTER_CODE = 28, KEY_F5_CODE = 63, KEY_BACKSPACE_CODE = 14;
constexpr long long TWO_SECONDS = 2 * 65536;

std::string blocked_strip()
{
	std::string d = "cells 0 0 0..39\ncells 1 0 0..39\n";
	for (int p = 0; p < 8; ++p)
		d += "object 0 0 " + std::to_string(p) + " player id " + std::to_string(p) + "\n";
	d += "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	d += "wall 0 0 5 +z closed\n";
	qtools::grid_level g = qtools::parse_grid(d);
	qtools::settle_level(g.level, qtools::complete_ham());
	return g.write().bytes;
}

class LivesRunner : public ::testing::Test {
protected:
	harness::sandbox box{"livesrunner"};

	void SetUp() override
	{
		std::filesystem::create_directory(box.path("missions"));
		qtools::mission_package p;
		p.name = "blocked";
		p.mission.title = "Blocked";
		p.mission.levels = {"blocked.rl2"};
		p.archive = {{"blocked.rl2", blocked_strip()}};
		p.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	struct run_output {
		harness::run_result result;
		std::map<int, frame_runner::trace_line> lives, scroll;
		std::vector<std::pair<int, std::string>> hud;
		std::string trace;
	};

	run_output run(int frames) const
	{
		std::string script = "mission blocked\nlevel 1\nframes " + std::to_string(frames) +
		                     "\nframetime 0.0166626\nseed 5\n5 press " + std::to_string(KEY_BACKSPACE_CODE) + "\n";
		for (int f = 10; f < frames; f += 10)
			script += std::to_string(f) + " press " + std::to_string(f % 20 ? KEY_F5_CODE : KEY_ENTER_CODE) + "\n";
		harness::run_options o;
		o.timeout_seconds = 200;
		run_output r{runner_mission::run_script(box, script, o), {}, {}, {}, {}};
		for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.result.out)) {
			if (l.kind == "lives")
				r.lives[l.frame] = l;
			else if (l.kind == "scroll")
				r.scroll[l.frame] = l;
			else if (l.kind == "hud")
				r.hud.emplace_back(l.frame, l.fields.at("text"));
			else
				continue;
			r.trace += std::to_string(l.frame) + " " + l.kind;
			for (const auto &[k, v] : l.fields)
				r.trace += " " + k + "=" + v;
			r.trace += "\n";
		}
		return r;
	}
};

TEST_F(LivesRunner, ACrushedShipExplodesAfterTwoSecondsAndAKeyRestartsItAtTheCheckpoint)
{
	const run_output r = run(900);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	ASSERT_FALSE(r.lives.empty());
	EXPECT_EQ(r.lives.at(0).number("lives"), 3);
	EXPECT_EQ(r.lives.at(6).number("skarned"), 1) << "Backspace toggles at once";
	bool skarned_line = false;
	for (const auto &[f, text] : r.hud)
		skarned_line |= text.find("is_now_skarned") != std::string::npos;
	EXPECT_TRUE(skarned_line);

	int died = -1, exploded = -1, restarted = -1;
	for (const auto &[f, l] : r.lives) {
		if (died < 0 && l.number("dead"))
			died = f;
		if (died >= 0 && exploded < 0 && l.number("exploded"))
			exploded = f;
		if (exploded >= 0 && restarted < 0 && !l.number("dead"))
			restarted = f;
	}
	ASSERT_GT(died, 0) << r.trace.substr(0, 4000);
	ASSERT_GT(exploded, died);
	ASSERT_GT(restarted, exploded) << r.trace.substr(0, 20000);
	EXPECT_GT(r.lives.at(exploded).number("time_dead"), TWO_SECONDS);
	EXPECT_LE(r.lives.at(exploded - 1).number("time_dead"), TWO_SECONDS) << "the first frame past two seconds";
	for (int f = died; f < exploded; ++f)
		EXPECT_EQ(r.lives.at(f).number("aborted"), 0) << "frame " << f << ": a key before the explosion";
	// The first Enter after the explosion (F5 never ends it) ends the death in the next frame.
	int enter = exploded;
	while (enter % 20)
		++enter;
	EXPECT_EQ(restarted, enter) << "the key comes before the frame that ends the death";
	EXPECT_EQ(r.lives.at(died - 1).number("checkpoint"), 5) << "the starts of cells 1 to 5 were reached";
	const frame_runner::trace_line &back = r.lives.at(restarted);
	EXPECT_EQ(back.number("lives"), 2);
	EXPECT_EQ(back.number("skarned"), 0) << "a new ship starts unskarned";
	// The lives lines from the log: the trace shows a frame's newest HUD line only, and the new
	// ship's unskarning (it died skarned) or a pick-up of what the last ship dropped comes after.
	auto logged = [&](const std::string &text) {
		std::size_t n = 0;
		for (std::size_t at = r.result.out.find(text); at != std::string::npos; at = r.result.out.find(text, at + 1))
			n += r.result.out.compare(at, text.size() + 1, text + "\n") == 0;
		return n;
	};
	EXPECT_EQ(logged("] 1 lives remaining!"), 1u);
	EXPECT_EQ(logged("] 0 lives remaining!"), 1u) << "the second death";
	EXPECT_EQ(logged("]  is no longer skarned"), 1u) << "the first new ship starts unskarned";
	const frame_runner::trace_line &s = r.scroll.at(restarted);
	EXPECT_EQ(s.number("state"), 1) << "scrolling again";
	EXPECT_EQ(s.number("rate"), 20);
	EXPECT_LT(s.number("sz"), r.scroll.at(died).number("sz")) << "back at the checkpoint, behind the block";

	EXPECT_EQ(run(900).trace, r.trace) << "the same run twice";
}

TEST_F(LivesRunner, TheThirdDeathEndsTheGame)
{
	const run_output r = run(1500);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	std::vector<long long> lives_at_death;
	int last = -1;
	for (const auto &[f, l] : r.lives) {
		if (l.number("dead") && (last < 0 || !r.lives.at(last).number("dead")))
			lives_at_death.push_back(l.number("lives"));
		last = f;
	}
	EXPECT_EQ(lives_at_death, (std::vector<long long>{3, 2, 1}));
	int closed = 0;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.result.out))
		if (l.kind == "closed") {
			++closed;
			EXPECT_EQ(l.number("lives"), 0);
			EXPECT_EQ(l.frame, r.lives.rbegin()->first + 1) << "the run ends with the game";
		}
	EXPECT_EQ(closed, 1) << "game over closes the game window";
}

} // namespace
