// Title pictures at start-up and the closing picture: which pictures show, in what order, how
// long each holds the screen, and what closes one early.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fatal.h"
#include "front/titles.h"
#include "menu_fixture.h"
#include "mve_writer.h"
#include "sound_recording.h"

namespace {

using namespace menu_test;

class Titles : public screen {
protected:
	sound_test::recording_backend rec;

	void SetUp() override
	{
		screen::SetUp();
		digi_select_backend(&rec);
		GameArg.GfxHiresGraphics = 1;
		// Each flip is a fifth of a second later: a picture holds for five or six of them.
		on_flip = [this] {
			const uint8_t shown = at(0, 0);
			if (frames_.empty() || frames_.back().first != shown)
				frames_.push_back({shown, 0});
			++frames_.back().second;
			ticks += 200;
		};
	}

	// The pictures shown, one colour each, in order.
	std::vector<uint8_t> shown() const
	{
		std::vector<uint8_t> colours;
		for (const auto &[colour, flips] : frames_)
			colours.push_back(colour);
		return colours;
	}

	std::vector<std::pair<uint8_t, int>> frames_;  // colour and the flips it lasted
};

// The title movie stands in for the logos; the pictures after it still show.
TEST_F(Titles, ATitleMovieTakesThePlaceOfTheLogos)
{
	qtools::mve_movie m;
	m.width = 16;
	m.height = 8;
	m.palette.assign(768, 0);
	m.timer_rate = 1000;
	m.frames.assign(3, {16, 8, std::vector<uint16_t>(128, 5)});
	put("intro.mve", qtools::write_mve(m).bytes);
	put("publogo.pcx", picture(SW, SH, 13));
	put("devalt.pcx", picture(SW, SH, 14));
	put("oem1b.pcx", picture(SW, SH, 15));
	put("quelvorb.pcx", picture(SW, SH, 16));
	intro_played = 0;
	show_titles();
	EXPECT_EQ(intro_played, 1);
	EXPECT_EQ(shown(), (std::vector<uint8_t>{0, 15, 16}));
}

TEST_F(Titles, OpeningShowsStillsLogosAndTheTitleWithTheirFallbacksEachForASecond)
{
	put("pubst1b.pcx", picture(SW, SH, 11));
	put("pubst2b.pcx", picture(SW, SH, 12));
	put("pubst4b.pcx", picture(SW, SH, 99));  // after a gap: never reached
	put("publogo.pcx", picture(SW, SH, 13));  // no "b" variant: the plain name
	put("pubalt.pcx", picture(SW, SH, 98));   // the publisher's fallback, not needed
	put("devalt.pcx", picture(SW, SH, 14));   // neither developer logo: its fallback
	put("oem1b.pcx", picture(SW, SH, 15));
	put("quelvor.pcx", picture(SW, SH, 97));  // the title's low-resolution name, not used here
	put("quelvorb.pcx", picture(SW, SH, 16));
	show_titles();
	EXPECT_EQ(shown(), (std::vector<uint8_t>{11, 12, 13, 14, 15, 16}));
	for (const auto &[colour, flips] : frames_)
		EXPECT_TRUE(flips >= 5 && flips <= 7) << int(colour) << " held " << flips << " flips";
	EXPECT_EQ(window_get_front(), nullptr);
}

TEST_F(Titles, LowResolutionGraphicsTakeThePlainNames)
{
	GameArg.GfxHiresGraphics = 0;
	put("pubst1b.pcx", picture(SW, SH, 99));
	put("pubst1.pcx", picture(SW, SH, 11));
	put("logob.pcx", picture(SW, SH, 98));
	put("logo.pcx", picture(SW, SH, 12));
	put("quelvor.pcx", picture(SW, SH, 13));
	show_titles();
	EXPECT_EQ(shown(), (std::vector<uint8_t>{11, 12, 13}));
}

TEST_F(Titles, AKeyClosesAPictureEarlyAndNothingShowsWithoutPictures)
{
	show_titles();
	EXPECT_TRUE(frames_.empty());
	put("quelvorb.pcx", picture(SW, SH, 16));
	script.push_back({{SDLK_SPACE}});
	show_titles();
	ASSERT_EQ(shown(), (std::vector<uint8_t>{16}));
	EXPECT_LE(frames_[0].second, 2);
}

TEST_F(Titles, APictureThatCannotBeReadIsFatal)
{
	put("quelvorb.pcx", std::string(1000, 'x'));  // a header of the wrong kind
	const std::string message = fatal_message_of([] { show_titles(); });
	EXPECT_EQ(message.rfind("Error: Error loading briefing screen <quelvorb.pcx>, PCX load error: ", 0), 0u) << "[" << message << "]";
}

// What reaches a picture window while it shows, and whether it may be skipped.
enum class poke { left_click, right_click, key, key_the_default_handler_takes };

struct skip_case {
	const char *name;
	poke input;
	int allow_keys;
	bool closes_early;
};

void PrintTo(const skip_case &c, std::ostream *os)
{
	*os << c.name;
}

class PictureWindow : public Titles, public ::testing::WithParamInterface<skip_case> {};

TEST_P(PictureWindow, ClosesEarlyOnAKeyOrALeftClickWhenSkippingIsAllowed)
{
	const skip_case &c = GetParam();
	put("picture.pcx", picture(SW, SH, 16));
	// A screenshot key stands for the keys the default handler takes.
	set_default_handler([](const event_record *ev) {
		return int{ev->type == EVENT_KEY_COMMAND && event_key_get(ev) == KEY_PRINT_SCREEN};
	});
	const std::function<void()> record = on_flip;
	bool sent = false;
	on_flip = [&] {
		record();
		if (std::exchange(sent, true))
			return;
		switch (c.input) {
		case poke::left_click:
			button(EVENT_MOUSE_BUTTON_DOWN, MBTN_LEFT);
			break;
		case poke::right_click:
			button(EVENT_MOUSE_BUTTON_DOWN, MBTN_RIGHT);
			break;
		case poke::key:
			key(KEY_SPACEBAR);
			break;
		case poke::key_the_default_handler_takes:
			key(KEY_PRINT_SCREEN);
			break;
		}
	};
	show_title_screen("picture.pcx", c.allow_keys, 0);
	ASSERT_EQ(shown(), std::vector<uint8_t>{16});
	if (c.closes_early)
		EXPECT_EQ(frames_[0].second, 1);
	else
		EXPECT_GE(frames_[0].second, 5) << "held its second";
	EXPECT_EQ(window_get_front(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
	Inputs, PictureWindow,
	::testing::Values(skip_case{"left_click", poke::left_click, 1, true},
	                  skip_case{"right_click", poke::right_click, 1, false},
	                  skip_case{"key", poke::key, 1, true},
	                  skip_case{"key_the_default_handler_takes", poke::key_the_default_handler_takes, 1, false},
	                  skip_case{"left_click_without_skipping", poke::left_click, 0, false},
	                  skip_case{"key_without_skipping", poke::key, 0, false}),
	[](const auto &info) { return std::string(info.param.name); });

struct order_case {
	const char *name;
	bool hires_graphics;
	std::vector<std::string> files;  // pictures present
	const char *shown;               // the one shown, or null
};

void PrintTo(const order_case &c, std::ostream *os)
{
	*os << c.name;
}

class OrderForm : public Titles, public ::testing::WithParamInterface<order_case> {};

TEST_P(OrderForm, ShowsTheFirstPictureThatExists)
{
	const order_case &c = GetParam();
	const std::vector<std::string> all = {"ordrq2ob.pcx", "ordrq2o.pcx", "orderq2b.pcx", "orderq2.pcx", "warningb.pcx", "warning.pcx"};
	auto colour_of = [&](const std::string &name) {
		return static_cast<uint8_t>(20 + (std::find(all.begin(), all.end(), name) - all.begin()));
	};
	GameArg.GfxHiresGraphics = c.hires_graphics;
	for (const std::string &f : c.files)
		put(f, picture(SW, SH, colour_of(f)));
	show_order_form();
	if (c.shown)
		EXPECT_EQ(shown(), std::vector<uint8_t>{colour_of(c.shown)});
	else
		EXPECT_TRUE(frames_.empty());
}

INSTANTIATE_TEST_SUITE_P(
	Pictures, OrderForm,
	::testing::Values(order_case{"other_order_first", true, {"ordrq2ob.pcx", "ordrq2o.pcx", "orderq2b.pcx"}, "ordrq2ob.pcx"},
	                  order_case{"other_order_low_resolution", false, {"ordrq2ob.pcx", "ordrq2o.pcx"}, "ordrq2o.pcx"},
	                  order_case{"order_by_resolution", true, {"orderq2b.pcx", "orderq2.pcx"}, "orderq2b.pcx"},
	                  order_case{"order_the_other_one", false, {"orderq2b.pcx", "warning.pcx"}, "orderq2b.pcx"},
	                  order_case{"warning_last", true, {"warning.pcx", "warningb.pcx"}, "warningb.pcx"},
	                  order_case{"a_missing_variant_is_not_replaced", true, {"ordrq2o.pcx", "warning.pcx"}, nullptr},
	                  order_case{"none", true, {}, nullptr}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
