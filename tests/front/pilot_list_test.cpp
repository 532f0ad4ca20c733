// The pilot list: which pilot files it lists and in what order, choosing, the refused close,
// Esc, deleting a pilot with its files, and the new-pilot name with its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "front/pilotlist.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "platform/window.h"
#include "menu_fixture.h"
#include "pilot_fixture.h"
#include "util/config.h"

namespace {

using namespace menu_test;
using namespace pilot_test;

// Texts given to pilot_message, in the order they came. The hook is a lambda without captures, so
// they are kept at namespace scope.
std::vector<std::string> shown_messages;

// Drives the list through keys and scripted answers, with neither a callsign nor a last player at
// the start. A test that needs a current pilot sets one before it opens the list.
class PilotList : public screen {
protected:
	void SetUp() override
	{
		screen::SetUp();
		for (int i : {31, 32, 33, 34, 40, 42, 441, 442, 443, 444}) {
			// All strings are made before any pointer to them is taken. A later push_back may move
			// the strings, and a short string keeps its characters inside the object, so a pointer
			// taken here could go stale.
			words_.push_back("text" + std::to_string(i));
		}
		int k = 0;
		for (int i : {31, 32, 33, 34, 40, 42, 441, 442, 443, 444})
			Text_string[i] = words_[k++].data();
		GameCfg.LastPlayer[0] = 0;
		Players[Player_num].callsign[0] = 0;
		shown_messages.clear();
		pilot_message = [](const char *, const char *, const char *text) { shown_messages.push_back(text); };
		// Gives the configuration the name it saves as LastPlayer. The cast makes the lambda
		// return const char *, where the array alone would give char *.
		config_hooks.current_callsign = [] { return static_cast<const char *>(Players[Player_num].callsign); };
	}
	void TearDown() override
	{
		// A list left open without a pilot to read would refuse to close.
		Quitting = 1;
		screen::TearDown();
		// Taken back only after the base fixture has closed the windows; left at 1 it would let
		// lists in later tests close without a pilot.
		Quitting = 0;
		pilot_message = nullptr;
		config_hooks.current_callsign = nullptr;
		Players[Player_num].callsign[0] = 0;
		GameCfg.LastPlayer[0] = 0;
	}

	static std::string callsign() { return Players[Player_num].callsign; }
	std::string last_player() const
	{
		const std::string cfg = get("quelvor.cfg");
		const std::size_t at = cfg.find("LastPlayer=");
		if (at == std::string::npos)
			return "<none>";
		const std::size_t v = at + std::strlen("LastPlayer=");
		return cfg.substr(v, cfg.find('\n', v) - v);
	}
	// Opens the list, draws it once and gives its window.
	window *open_list()
	{
		// The result 1 means that a list is open and the choice still to come. RegisterPlayer
		// gives 0 when the name question settled it without a list.
		EXPECT_EQ(RegisterPlayer(), 1);
		window *w = window_get_front();
		event_process();
		return w;
	}
	// The item n places below the new-pilot entry, chosen with Enter.
	static void choose(int n)
	{
		// Counts from the top, because the list opens at the current pilot. With n = 0 the
		// new-pilot entry itself is chosen.
		key(KEY_HOME);
		for (int i = 0; i < n; ++i)
			key(KEY_DOWN);
		key(KEY_ENTER);
	}

	std::vector<std::string> words_;
};

key_press press(int sym, int ch)
{
	return {sym, ch};
}

// Turns text into key presses with both key and character. Capitals, "!" and "_" also carry the
// shift flag: 'C' gives the key SDLK_c, the character 'C' and true. A character without a branch
// here is left out, so a test that needs another one must add it first.
std::vector<key_press> typed(const std::string &text)
{
	std::vector<key_press> out;
	for (char c : text) {
		if (c >= 'A' && c <= 'Z')
			out.push_back({SDLK_a + (c - 'A'), c, true});
		else if (c >= 'a' && c <= 'z')
			out.push_back({SDLK_a + (c - 'a'), c});
		else if (c >= '0' && c <= '9')
			out.push_back({SDLK_0 + (c - '0'), c});
		else if (c == '!')
			out.push_back({SDLK_1, '!', true});
		else if (c == '_')
			out.push_back({SDLK_MINUS, '_', true});
		else if (c == '-')
			out.push_back({SDLK_MINUS, '-'});
		else if (c == ' ')
			out.push_back({SDLK_SPACE, ' '});
		else if (c == '.')
			out.push_back({SDLK_PERIOD, '.'});
	}
	return out;
}

std::vector<key_press> typed_then_enter(const std::string &text)
{
	std::vector<key_press> out = typed(text);
	out.push_back(press(SDLK_RETURN, '\r'));
	return out;
}

TEST_F(PilotList, WithoutPilotFilesTheNameIsAskedAtOnceStartingWithPlayerAndEscDoesNotLeave)
{
	// Esc at the first question brings the question back, and Return then takes the name offered.
	script = {{press(SDLK_ESCAPE, 27)}, {}, {press(SDLK_RETURN, '\r')}};
	EXPECT_EQ(RegisterPlayer(), 0);
	EXPECT_EQ(callsign(), "player");
	EXPECT_TRUE(has("player.plr"));
	EXPECT_TRUE(has("player.plx"));
	EXPECT_EQ(window_get_front(), nullptr);
	// An emptied script shows that the question was asked as often as planned; leftover keys would
	// mean it ended early.
	EXPECT_TRUE(script.empty());
}

TEST_F(PilotList, ANameTakesLettersDigitsUnderscoreAndHyphenOnlyAndIsStoredInLowerCase)
{
	// "!" and "." are dropped at the input and the A is lowered, so "Ab!c.9_-x" becomes "abc9_-x".
	script = {typed_then_enter("Ab!c.9_-x")};
	EXPECT_EQ(RegisterPlayer(), 0);
	EXPECT_EQ(callsign(), "abc9_-x");
	EXPECT_TRUE(has("abc9_-x.plr"));
	EXPECT_EQ(Newmenu_allowed_chars, nullptr) << "the allowed characters hold during the input only";
}

TEST_F(PilotList, ListsNamesOf5To12CharactersSortedWithoutCaseFromTheCurrentPilot)
{
	make_pilot("zed", 3);
	// The length counts the ending: "q.plr" has 5 characters and is listed, "ninechars.plr" has 13
	// and is not. Bob between ace and q shows the order without case, as plain byte order would
	// put the capital first.
	make_pilot("ace");
	make_pilot("q");
	put("Bob.plr", "not read");
	put("ninechars.plr", "left out");
	put("note.txt", "");
	set_callsign("zed");
	// New pilot, ace, Bob, q, zed: the list starts at the current pilot.
	window *w = open_list();
	ASSERT_NE(w, nullptr);
	// Enter without moving takes the item the list opened at. Difficulty 3 shows that zed's file
	// was read and not only the name set.
	key(KEY_ENTER);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(callsign(), "zed");
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 3);
	EXPECT_EQ(last_player(), "zed");

	w = open_list();
	choose(3);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(callsign(), "q");
	EXPECT_EQ(last_player(), "q");

	w = open_list();
	choose(2);
	EXPECT_EQ(callsign(), "bob") << "chosen names are lower case";
	EXPECT_TRUE(window_exists(w)) << "no bob.plr: the list stays";
}

TEST_F(PilotList, ThePilotsPlayersFolderHoldsTheList)
{
	// Set before make_pilot, so that the pilot's files are written into the Players folder as
	// well.
	GameArg.SysPlayersDir = 1;
	make_pilot("ace", 4);
	put("top.plr", "not listed");
	set_callsign("ace");
	window *w = open_list();
	choose(1);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 4);
}

TEST_F(PilotList, ThePilotFileThatCannotBeReadKeepsTheListOpen)
{
	put("ace.plr", "garbage");
	make_pilot("bob", 0);
	set_callsign("bob");
	window *w = open_list();
	// Item 1 is ace, whose file is no pilot file. One message appears and the same window is in
	// front again, so another pilot can be chosen.
	choose(1);
	EXPECT_TRUE(window_exists(w));
	EXPECT_EQ(window_get_front(), w);
	EXPECT_EQ(shown_messages, std::vector<std::string>{"Invalid player file"});
	choose(2);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(callsign(), "bob");
}

TEST_F(PilotList, EscLeavesOnlyWhenAPilotOrTheLastPilotStandsBehindIt)
{
	make_pilot("bob", 4);
	std::snprintf(GameCfg.LastPlayer, sizeof GameCfg.LastPlayer, "%s", "bob");
	window *w = open_list();
	// Without a callsign the list takes the last player from the configuration, and Esc then reads
	// that pilot's file: the difficulty is bob's 4.
	EXPECT_EQ(callsign(), "bob");
	key(KEY_ESC);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 4);

	GameCfg.LastPlayer[0] = 0;
	set_callsign("");
	w = open_list();
	// With neither name known the callsign becomes "player". No such pilot file exists, so Esc
	// finds nothing to read and the list stays.
	EXPECT_EQ(callsign(), "player");
	key(KEY_ESC);
	EXPECT_TRUE(window_exists(w));
	choose(1);
	EXPECT_FALSE(window_exists(w));
}

TEST_F(PilotList, CtrlDAndTheFirstAnswerDeleteThePilotWithAllItsFiles)
{
	make_pilot("ace");
	make_pilot("aces");
	make_pilot("bob");
	// Together the two sets draw the border of a deletion: saved games end in a digit, so
	// "ace.sga" is kept, and "aces" only begins like "ace".
	const std::vector<std::string> gone = {"ace.plr", "ace.plx", "ace.eff", "ace.ngp", "ace.pr$",
	                                      "ace.pl$", "ace.sg0", "ace.sg9", "ace.mg3"};
	const std::vector<std::string> kept = {"ace.sga", "aces.plr", "aces.plx", "bob.plr", "bob.sg0"};
	// make_pilot has written some of these already; only the missing ones are filled in, so the
	// pilots stay readable.
	for (const std::string &f : gone)
		if (!has(f))
			put(f, "x");
	for (const std::string &f : kept)
		if (!has(f))
			put(f, "x");
	set_callsign("bob");
	window *w = open_list();

	// Item 0 and the second answer change nothing.
	key(KEY_HOME);
	// No script is set here, because on the new-pilot entry no question may come.
	key(KEY_CTRLED + KEY_D);
	key(KEY_DOWN);
	// Down moves to the second answer before Return, which declines. Return alone, further down,
	// takes the first answer and deletes.
	script = {{press(SDLK_DOWN, 0), press(SDLK_RETURN, '\r')}};
	key(KEY_CTRLED + KEY_D);
	for (const std::string &f : gone)
		EXPECT_TRUE(has(f)) << f;

	script = {{press(SDLK_RETURN, '\r')}};
	key(KEY_CTRLED + KEY_D);
	for (const std::string &f : gone)
		EXPECT_FALSE(has(f)) << f;
	for (const std::string &f : kept)
		EXPECT_TRUE(has(f)) << f;
	// The list now holds aces and bob.
	choose(1);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(callsign(), "aces");
}

TEST_F(PilotList, ANewPilotMayNotTakeAnExistingNameInAnyCase)
{
	make_pilot("ace");
	set_callsign("ace");
	window *w = open_list();
	// The name in capitals is refused, the question comes again, and Esc gives up.
	script = {typed_then_enter("ACE"), {press(SDLK_RETURN, '\r')}, {}, {press(SDLK_ESCAPE, 27)}};
	choose(0);
	EXPECT_TRUE(script.empty());
	EXPECT_TRUE(window_exists(w));
	// The refused name must not stay behind as the callsign.
	EXPECT_EQ(callsign(), "ace");

	script = {typed_then_enter("Newbie")};
	choose(0);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(callsign(), "newbie");
	EXPECT_TRUE(has("newbie.plr"));
	EXPECT_EQ(last_player(), "newbie");
}

// A quit request must be able to end the program however far the choice of a pilot got, and it
// leaves behind no pilot that was never chosen.
TEST_F(PilotList, AQuitRequestEndsTheQuestionAndTheListWithoutAPilot)
{
	Quitting = 1;
	// While quitting, Esc does end the question that otherwise comes back. The callsign stays
	// empty and no player.plr is made.
	script = {{press(SDLK_ESCAPE, 27)}};
	EXPECT_EQ(RegisterPlayer(), 0);
	EXPECT_EQ(callsign(), "");
	EXPECT_FALSE(has("player.plr"));

	// An unreadable file is enough to make the list open, but gives it no pilot to close with.
	put("ace.plr", "garbage");
	Quitting = 0;
	window *w = open_list();
	EXPECT_EQ(callsign(), "player");
	EXPECT_FALSE(window_close(w)) << "no pilot to read: the close is refused";
	Quitting = 1;
	EXPECT_TRUE(window_close(w));
	// The name "player" was only the list's stand-by and is taken back on the way out, also in the
	// saved configuration. Otherwise the next start would look for a pilot nobody chose.
	EXPECT_EQ(callsign(), "");
	EXPECT_EQ(last_player(), "");
	Quitting = 0;
}

} // namespace
