// The thief: the level's store, the candidate order of a theft under scripted draws, the
// repeated thefts and the store's step, its three modes and their timers, the drop at its death,
// its re-creation on secret levels, stores from saves and peers, and its AI state in a saved
// block.
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai_block_writer.h"
#include "ai_fixture.h"
#include "combat/aisave.h"
#include "combat/fireball.h"
#include "combat/powerup.h"
#include "combat/thief.h"
#include "combat/weapon.h"
#include "data/powerup_info.h"
#include "data/text.h"
#include "front/playsave.h"
#include "game/gamepal.h"
#include "graphics/palette.h"
#include "net/multi.h"
#include "util/physfsx.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/object_update.h"

namespace {

using namespace ai_test;

// Exercises the thief mostly by calling its functions directly, and in some tests through a
// collision, whole frames or a saved file. The fixture builds small corridors and catches sounds,
// HUD messages and network sends, so a theft can be read from the player, the store and the
// messages together. Chance is steered by script_draws(), which picks a seed whose next draws suit
// the case. It has to come after the setup and right before the code under test, because a draw in
// between would shift the whole script.
constexpr int THIEF = 35;
// Marks an empty slot of the store.
constexpr uint8_t E = 255;

// The range the next draw of d_rand falls in.
struct draw {
	// Both ends belong to the range.
	int lo, hi;
};
// An item is taken on a draw below 0x4000 and kept by the player from there up, so the chance is
// about one half.
constexpr draw PASS{0, 0x3FFF}, FAIL{0x4000, 0x7FFF};
// The store's extra step (above 20000) or none; a further theft (at most 10999) or the stop.
constexpr draw ONE_STEP{0, 20000}, TWO_STEPS{20001, 0x7FFF}, GO_ON{0, 10999}, STOP{11000, 0x7FFF};

// Seeds d_rand so that its next draws fall in the ranges, in order.
void script_draws(const std::vector<draw> &draws)
{
	// Tries seeds from 1 upwards and has no limit, so a range that d_rand cannot reach would loop
	// for ever. An empty list accepts seed 1 at once. Longer scripts need more tries: the eleven
	// draws of the four-theft case fit roughly one seed in 5,000 if the draws are evenly spread.
	for (unsigned seed = 1;; ++seed) {
		d_srand(seed);
		bool ok = true;
		for (const draw &d : draws) {
			const int v = d_rand();
			if (v < d.lo || v > d.hi) {
				ok = false;
				break;
			}
		}
		if (ok) {
			// Checking the draws used them up, so the generator is seeded again to hand the same
			// ones to the code under test.
			d_srand(seed);
			return;
		}
	}
}

// The network messages as text, in the order they were sent.
std::vector<std::string> Sent;

class thief : public ai {
public:
	// Text_string is made to point into this array, so the old pointers must be put back before
	// the fixture is destroyed.
	char names[20][4] = {};
	char *saved_text[N_TEXT_STRINGS] = {};
	// The thief's object index, -1 until a test has placed one.
	int t = -1;

	void SetUp() override
	{
		ai::SetUp();
		std::copy(std::begin(Text_string), std::end(Text_string), saved_text);
		for (int i = 0; i < 20; ++i) {
			// Gives P0 to P9 for the primary slots and S0 to S9 for the secondary ones, so the
			// messages expected below do not depend on the game's real weapon names. Slot 12 of
			// the loop, for example, becomes S2.
			std::snprintf(names[i], sizeof names[i], "%c%d", i < 10 ? 'P' : 'S', i % 10);
			Text_string[104 + i] = names[i];
		}
		Current_level_num = 1;
		PlayerCfg = {};
		InitWeaponOrdering();
		Primary_weapon = Secondary_weapon = 0;
		Sent.clear();
		multi_send_hook = [](const char *m) { Sent.emplace_back(m); };
	}
	void TearDown() override
	{
		multi_send_hook = nullptr;
		std::copy(std::begin(saved_text), std::end(saved_text), Text_string);
		Current_level_num = 0;
		// Re-creation and refill tests leave a time here, which would otherwise reach into the
		// next test.
		Re_init_thief_time = THIEF_NO_REINIT;
		ai::TearDown();
	}

	// A corridor with the thief in cell `at` and the ship in the cell after it.
	void corridor(int cells, int at)
	{
		// There must be at least at + 2 cells, or the ship has none to stand in.
		mine("cells 0.." + std::to_string(cells - 1) + " 0 0\n");
		t = robot(at, THIEF);
		ship_at(at + 1);
		// Stealing works in the attack mode alone, so the thief is put straight into it.
		Ai_local_info[t].mode = AIM_THIEF_ATTACK;
	}

	int sounds_244() const
	{
		int n = 0;
		// The backend logs translated sound numbers, so the constant is translated too before the
		// two are compared.
		for (const auto &c : sound.calls)
			n += c.op == "start_sound" && !c.args.empty() && c.args[0] == digi_xlat_sound(SOUND_WEAPON_STOLEN);
		return n;
	}
	static std::string last_hud() { return HUD_nmessages ? HUD_messages[HUD_nmessages - 1].message : ""; }
	// The newest of the thief's messages (a weapon selected after a theft may follow it).
	static std::string thief_hud()
	{
		// Searches from the newest message backwards and gives an empty string when the thief has
		// said nothing.
		for (int i = HUD_nmessages - 1; i >= 0; --i)
			if (std::strstr(HUD_messages[i].message, "THIEF:"))
				return HUD_messages[i].message;
		return "";
	}
	static void empty_store() { std::fill(std::begin(Stolen_items), std::end(Stolen_items), E); }
	// A copy as std::array, so that a test can compare the whole store at once and keep it for
	// later.
	static std::array<uint8_t, MAX_STOLEN_ITEMS> store()
	{
		std::array<uint8_t, MAX_STOLEN_ITEMS> s{};
		std::copy(std::begin(Stolen_items), std::end(Stolen_items), s.begin());
		return s;
	}
	// The points of the thief's path.
	std::vector<int> path_segments() const
	{
		// The path is a run of path_length points in the shared array Point_segs, beginning at
		// hide_index.
		const ai_static &ai = Objects[t].ctype.ai_info;
		std::vector<int> out;
		for (int i = 0; i < ai.path_length; ++i)
			out.push_back(Point_segs[ai.hide_index + i].segnum);
		return out;
	}
};

// ---- the store at level start ----

struct seed_case {
	const char *name;
	int game_mode;
	std::array<uint8_t, MAX_STOLEN_ITEMS> store;
};

class seeded : public thief, public ::testing::WithParamInterface<seed_case> {};

TEST_P(seeded, store_at_level_start)
{
	const seed_case &c = GetParam();
	empty_store();
	// The stray item, the index and the time are set to values that a level start must replace; if
	// one survived, the checks below would show it.
	Stolen_items[9] = POW_CLOAK;
	Stolen_item_index = 7;
	Re_init_thief_time = 5 * F1_0;
	Game_mode = c.game_mode;
	init_thief_for_level();
	EXPECT_EQ(store(), c.store);
	EXPECT_EQ(Stolen_item_index, 0);
	EXPECT_EQ(Re_init_thief_time, THIEF_NO_REINIT);
}

// Game mode 0 alone gets the three pairs of 2 and 1. The other modes here start with ten empty
// slots, the stray item in slot 9 included.
INSTANTIATE_TEST_SUITE_P(
    thief, seeded,
    ::testing::Values(seed_case{"single_player", 0, {2, 1, 2, 1, 2, 1, E, E, E, E}},
                      seed_case{"network", GAME_MODE_NETWORK, {E, E, E, E, E, E, E, E, E, E}},
                      seed_case{"serial", 0x2, {E, E, E, E, E, E, E, E, E, E}},
                      seed_case{"modem", 0x20, {E, E, E, E, E, E, E, E, E, E}}),
    [](const auto &i) { return std::string(i.param.name); });

// ---- one theft: the candidate order ----

struct loadout {
	uint32_t flags = 0;
	int laser_level = 0;
	// Bit 0 of the primaries is the laser, so a default loadout owns that and no secondary weapon.
	uint16_t primaries = 1, secondaries = 0;
	std::array<uint16_t, 10> primary_ammo{}, secondary_ammo{};
	int primary = 0, secondary = 0;
};

struct order_case {
	const char *name;
	loadout have;
	std::vector<draw> draws;
	int taken;             // result of the theft
	// An item can be taken and still leave this slot empty, as bombs and mines do.
	uint8_t recorded;      // slot 0 of the store afterwards
	const char *message;   // the message's text after the thief's name, "" none
	uint32_t flags_after;
	int laser_after;
	uint16_t primaries_after;
	// For rows that are not about a secondary weapon this is slot 0 with no ammunition.
	int secondary_slot, secondary_ammo_after;  // one secondary slot to look at
};

loadout with(uint32_t flags, int laser, int primary = 0)
{
	loadout l;
	l.flags = flags;
	l.laser_level = laser;
	l.primary = primary;
	return l;
}

// Ownership and rounds are set apart, so 0 rounds gives a weapon that is owned and selected but
// not worth stealing. That row scripts no draws at all, since nothing in it can be taken.
loadout vulcan(int rounds)
{
	loadout l = with(0, 0, VULCAN_INDEX);
	l.primaries |= HAS_PRIMARY_FLAG(VULCAN_INDEX);
	l.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(rounds);
	return l;
}

// The weapon is selected as well as owned, so it is tried first as the selected weapon and again
// in the walk through the slots. The proximity row shows both tries: the first passes its half but
// fails the quarter (a draw above 0x2000), the second passes both, and 3 bombs become 2.
loadout secondary(int slot, int count, int laser = 0)
{
	loadout l = with(0, laser);
	l.secondaries = HAS_SECONDARY_FLAG(slot);
	l.secondary_ammo[static_cast<std::size_t>(slot)] = static_cast<uint16_t>(count);
	l.secondary = slot;
	return l;
}

// The selected weapon is not owned, so it costs no draw and the walk down the slots decides. Two
// failures use up omega and the missile, and the third draw takes helix. With a laser level of 1,
// a third failure spares helix, gauss has no rounds and is passed over without a draw, and the
// fourth draw lowers the laser to 0.
loadout high_slots(int laser = 0)
{
	loadout l = with(0, laser, PLASMA_INDEX);  // plasma selected but not owned
	l.primaries |= HAS_PRIMARY_FLAG(OMEGA_INDEX) | HAS_PRIMARY_FLAG(HELIX_INDEX) | HAS_PRIMARY_FLAG(GAUSS_INDEX);
	l.secondaries = HAS_SECONDARY_FLAG(SMISSILE5_INDEX);
	l.secondary_ammo[SMISSILE5_INDEX] = 1;
	return l;
}

constexpr uint32_t INV = PLAYER_FLAGS_INVULNERABLE, QUAD = PLAYER_FLAGS_QUAD_LASERS, CLOAK = PLAYER_FLAGS_CLOAKED,
                   BURNER = PLAYER_FLAGS_AFTERBURNER, MAP = PLAYER_FLAGS_MAP_ALL, LIGHT = PLAYER_FLAGS_HEADLIGHT,
                   LIGHT_ON = PLAYER_FLAGS_HEADLIGHT_ON;
constexpr uint16_t LASER_ONLY = 1;

class order : public thief, public ::testing::WithParamInterface<order_case> {};

TEST_P(order, candidates_in_turn)
{
	const order_case &c = GetParam();
	corridor(4, 1);
	empty_store();
	player &p = Players[0];
	p.flags = c.have.flags;
	p.laser_level = static_cast<uint8_t>(c.have.laser_level);
	p.primary_weapons = c.have.primaries;
	p.secondary_weapons = c.have.secondaries;
	std::copy(c.have.primary_ammo.begin(), c.have.primary_ammo.end(), p.primary_ammo);
	std::copy(c.have.secondary_ammo.begin(), c.have.secondary_ammo.end(), p.secondary_ammo);
	Primary_weapon = c.have.primary;
	Secondary_weapon = c.have.secondary;
	// Seeded last, because building the mine and its objects may draw numbers too.
	script_draws(c.draws);

	// This is a single try on player 0; it writes to the store's current slot, while the repeats
	// and the flight belong to attempt_to_steal_item().
	EXPECT_EQ(attempt_to_steal_item_3(&Objects[t], 0), c.taken);
	EXPECT_EQ(Stolen_items[0], c.recorded);
	EXPECT_EQ(p.flags, c.flags_after);
	EXPECT_EQ(p.laser_level, c.laser_after);
	EXPECT_EQ(p.primary_weapons, c.primaries_after);
	EXPECT_EQ(p.secondary_ammo[c.secondary_slot], c.secondary_ammo_after);
	const std::string hud = thief_hud();
	if (*c.message) {
		// Guards the subtraction in the next line, which would wrap round for a shorter message.
		ASSERT_GT(hud.size(), std::strlen(c.message));
		EXPECT_EQ(hud.substr(hud.size() - std::strlen(c.message)), c.message) << hud;
	} else
		EXPECT_EQ(hud, "");
	// One sound for a theft and none for a failed try.
	EXPECT_EQ(sounds_244(), c.taken);
}

// Order matters in these rows: a candidate is listed beside later ones that must stay untouched.
// Invulnerability goes before the quad lasers, and those before the cloak, but only while the
// laser is selected. A selected weapon has two chances, which is why the level 4 laser and the
// vulcan can fail once and still be taken. The laser loses one level at a time, and the item
// recorded depends on the level lost: 4 to 3 stores a super laser, 3 to 2 a plain one.
INSTANTIATE_TEST_SUITE_P(
    thief, order,
    ::testing::Values(
        order_case{"invulnerability_first", with(INV | QUAD | CLOAK, 2), {PASS}, 1, POW_INVULNERABILITY,
                   " Invulnerability stolen!", QUAD | CLOAK, 2, LASER_ONLY, 0, 0},
        order_case{"quad_lasers_while_the_laser_is_selected", with(QUAD | CLOAK, 2), {PASS}, 1, POW_QUAD_FIRE,
                   " Quad lasers stolen!", CLOAK, 2, LASER_ONLY, 0, 0},
        order_case{"quad_lasers_wait_while_another_is_selected", with(QUAD | CLOAK, 2, SPREADFIRE_INDEX), {PASS}, 1,
                   POW_CLOAK, " Cloak stolen!", QUAD, 2, LASER_ONLY, 0, 0},
        order_case{"laser_level_4_comes_back_as_the_super_laser", with(0, 4), {FAIL, PASS}, 1, POW_SUPER_LASER,
                   " P0 level decreased!", 0, 3, LASER_ONLY, 0, 0},
        order_case{"laser_level_3_comes_back_as_a_laser", with(0, 3), {PASS}, 1, POW_LASER, " P0 level decreased!", 0, 2,
                   LASER_ONLY, 0, 0},
        order_case{"laser_level_0_cannot_be_taken", secondary(CONCUSSION_INDEX, 4), {PASS}, 1, POW_MISSILE_1,
                   " S0 stolen!", 0, 0, LASER_ONLY, CONCUSSION_INDEX, 3},
        order_case{"vulcan_with_rounds", vulcan(100), {FAIL, PASS}, 1, POW_VULCAN_WEAPON, " P1 stolen!", 0, 0, LASER_ONLY,
                   0, 0},
        order_case{"vulcan_without_rounds_stays", vulcan(0), {}, 0, E, "", 0, 0,
                   LASER_ONLY | HAS_PRIMARY_FLAG(VULCAN_INDEX), 0, 0},
        order_case{"flags_in_their_order", with(CLOAK | BURNER | MAP, 0, SPREADFIRE_INDEX), {FAIL, FAIL, PASS}, 1,
                   POW_FULL_MAP, " Full map stolen!", CLOAK | BURNER, 0, LASER_ONLY, 0, 0},
        order_case{"headlight_switched_off", with(LIGHT | LIGHT_ON, 0), {PASS}, 1, POW_HEADLIGHT, " Headlight stolen!", 0,
                   0, LASER_ONLY, 0, 0},
        order_case{"slots_from_nine_down", high_slots(), {FAIL, FAIL, PASS}, 1, POW_HELIX_WEAPON, " P7 stolen!", 0, 0,
                   LASER_ONLY | HAS_PRIMARY_FLAG(OMEGA_INDEX) | HAS_PRIMARY_FLAG(GAUSS_INDEX), SMISSILE5_INDEX, 1},
        order_case{"gauss_without_rounds_is_passed_over", high_slots(1), {FAIL, FAIL, FAIL, PASS}, 1, POW_LASER,
                   " P0 level decreased!", 0, 0,
                   LASER_ONLY | HAS_PRIMARY_FLAG(OMEGA_INDEX) | HAS_PRIMARY_FLAG(HELIX_INDEX) |
                       HAS_PRIMARY_FLAG(GAUSS_INDEX),
                   SMISSILE5_INDEX, 1},
        order_case{"proximity_bombs_a_quarter_of_the_time_and_never_back", secondary(PROXIMITY_INDEX, 3),
                   {PASS, {0x2001, 0x7FFF}, PASS, {0, 0x2000}}, 1, E, " S2 stolen!", 0, 0, LASER_ONLY, PROXIMITY_INDEX,
                   2},
        order_case{"smart_mines_never_back", secondary(SMART_MINE_INDEX, 1), {PASS}, 1, E, " S7 stolen!", 0, 0,
                   LASER_ONLY, SMART_MINE_INDEX, 0},
        order_case{"every_draw_fails", with(INV, 1), {FAIL, FAIL, FAIL, FAIL, FAIL, FAIL}, 0, E, "", INV, 1, LASER_ONLY,
                   0, 0}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(thief, steals_only_in_attack_mode_and_not_while_dying)
{
	corridor(4, 1);
	Players[0].flags = INV;
	for (const int mode : {AIM_THIEF_WAIT, AIM_THIEF_RETREAT, AIM_FOLLOW_PATH}) {
		Ai_local_info[t].mode = mode;
		// The draw would take the invulnerability in attack mode, so the mode alone must prevent
		// it.
		script_draws({PASS});
		EXPECT_EQ(attempt_to_steal_item_3(&Objects[t], 0), 0) << mode;
	}
	Ai_local_info[t].mode = AIM_THIEF_ATTACK;
	// A non-zero starting time marks the robot as dying.
	Objects[t].ctype.ai_info.dying_start_time = F1_0;
	script_draws({PASS, PASS, PASS, PASS});
	EXPECT_EQ(attempt_to_steal_item(&Objects[t], 0), 0);
	EXPECT_EQ(Players[0].flags, INV);
	// The dying thief does not switch to its retreat either, though a contact otherwise causes one
	// even when nothing is taken.
	EXPECT_EQ(Ai_local_info[t].mode, AIM_THIEF_ATTACK);
}

// ---- a contact: up to four thefts, the store's step, then away ----

struct contact_case {
	const char *name;
	uint32_t flags;
	int index_before;
	// After a successful theft come the store's step and then the choice to go on or stop. A
	// failed try goes straight to the next one.
	std::vector<draw> draws;
	int taken;
	std::array<uint8_t, MAX_STOLEN_ITEMS> store;
	int index_after;
};

class contact : public thief, public ::testing::WithParamInterface<contact_case> {};

TEST_P(contact, thefts_and_the_store)
{
	const contact_case &c = GetParam();
	Difficulty_level = 0;
	// With the ship in cell 10, nine free cells lie on the thief's other side, enough for a path
	// away from it.
	corridor(20, 9);
	empty_store();
	Stolen_item_index = c.index_before;
	Players[0].flags = c.flags;
	script_draws(c.draws);
	EXPECT_EQ(attempt_to_steal_item(&Objects[t], 0), c.taken);
	EXPECT_EQ(store(), c.store);
	EXPECT_EQ(Stolen_item_index, c.index_after);
	// Whatever it took, it runs for half the hiding time along a path that avoids the ship.
	const ai_local &ail = Ai_local_info[t];
	EXPECT_EQ(ail.mode, AIM_THIEF_RETREAT);
	// At difficulty 0 it hides for 30 seconds, so the flight lasts 15.
	EXPECT_EQ(ail.next_action_time, 15 * F1_0);
	const std::vector<int> path = path_segments();
	EXPECT_GE(path.size(), 2u);
	EXPECT_EQ(std::count(path.begin(), path.end(), ConsoleObject->segnum), 0);
	if (c.taken) {
		EXPECT_EQ(PaletteRedAdd, 30);
		EXPECT_EQ(PaletteGreenAdd, 15);
		EXPECT_EQ(PaletteBlueAdd, -20);
	} else
		EXPECT_EQ(PaletteRedAdd | PaletteGreenAdd | PaletteBlueAdd, 0);
}

// In the four-theft row the items land in slots 0 and 1, two steps jump over slot 2, and the rest
// land in 3 and 4, leaving the index at 5. No draw to go on follows the fourth theft. In the
// wrapping row the item goes to slot 9 and the index becomes (9 + 2) mod 10 = 1.
INSTANTIATE_TEST_SUITE_P(
    thief, contact,
    ::testing::Values(
        contact_case{"one_then_stop", INV | CLOAK, 0, {PASS, ONE_STEP, STOP}, 1, {25, E, E, E, E, E, E, E, E, E}, 1},
        contact_case{"four_at_most_the_store_skips_a_slot",
                     INV | CLOAK | BURNER | PLAYER_FLAGS_CONVERTER | MAP,
                     0,
                     {PASS, ONE_STEP, GO_ON, PASS, TWO_STEPS, GO_ON, PASS, ONE_STEP, GO_ON, PASS, ONE_STEP},
                     4,
                     {25, 23, E, 36, 34, E, E, E, E, E},
                     5},
        contact_case{"failed_tries_draw_no_stop", MAP, 0, {FAIL, FAIL, FAIL, PASS, ONE_STEP}, 1,
                     {33, E, E, E, E, E, E, E, E, E}, 1},
        contact_case{"the_eleventh_overwrites_and_the_index_wraps", INV, 9, {PASS, TWO_STEPS, STOP}, 1,
                     {E, E, E, E, E, E, E, E, E, 25}, 1},
        contact_case{"nothing_taken_still_runs_untinted", 0, 3, {}, 0, {E, E, E, E, E, E, E, E, E, E}, 3}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(thief, a_network_theft_sends_the_store)
{
	corridor(6, 2);
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_ROBOTS;
	// A network game begins with an empty store, so the stolen cloak is the one item in the
	// message.
	init_thief_for_level();
	Players[0].flags = CLOAK;
	script_draws({PASS, ONE_STEP, STOP});
	ASSERT_EQ(attempt_to_steal_item(&Objects[t], 0), 1);
	// One message goes out for the contact, carrying all ten slots.
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_EQ(Sent[0], "multi_send_stolen_items 23 255 255 255 255 255 255 255 255 255");
}

// The collision with the ship in attack mode is what steals: message, sound, tint, flight.
TEST_F(thief, contact_through_the_collision)
{
	corridor(20, 9);
	// With a single thing to take, the first passing draw settles what is stolen.
	Players[0].flags = BURNER;
	script_draws({PASS, ONE_STEP, STOP});
	vms_vector point = Objects[t].pos;
	collide_two_objects(&Objects[t], ConsoleObject, point);
	EXPECT_EQ(Players[0].flags, 0u);
	EXPECT_EQ(Stolen_items[0], POW_AFTERBURNER);
	EXPECT_EQ(sounds_244(), 1);
	const std::string hud = last_hud();
	// The checks below index up to character 9, so a shorter message has to stop the test here.
	ASSERT_GE(hud.size(), 10u);
	// The character 1 announces a colour and the byte after it is the palette index. The name
	// therefore fills places 2 to 7, the second colour 8 and 9, and the plain text begins at 10.
	EXPECT_EQ(hud[0], '\1');
	// The palette index may be above 127, where a signed char would compare as negative, hence the
	// cast.
	EXPECT_EQ(static_cast<uint8_t>(hud[1]), gr_find_closest_color(56, 0, 0));
	EXPECT_EQ(hud.substr(2, 6), "THIEF:");
	EXPECT_EQ(hud[8], '\1');
	EXPECT_EQ(static_cast<uint8_t>(hud[9]), gr_find_closest_color(0, 62, 0));
	EXPECT_EQ(hud.substr(10), " Afterburner stolen!");
	EXPECT_EQ(Ai_local_info[t].mode, AIM_THIEF_RETREAT);
	EXPECT_EQ(PaletteRedAdd, 30);
}

TEST_F(thief, messages_are_cut_and_data_is_no_format)
{
	thief_message("%s", std::string(300, 'x').c_str());
	const std::string hud = last_hud();
	// Everything up to the first blank is the name and its colours; of the 300 characters after it
	// 127 remain.
	EXPECT_EQ(hud.substr(hud.find(' ') + 1), std::string(127, 'x'));
	// The percent signs arrive as data. If the finished text went through a format again, they
	// would ask for arguments that do not exist.
	thief_message("%s", "100%s sure %n");
	EXPECT_NE(last_hud().find(" 100"), std::string::npos);
}

// ---- the modes ----

struct timer_case {
	int difficulty;
	fix hide, away;
};

class timers : public thief, public ::testing::WithParamInterface<timer_case> {};

TEST_P(timers, hiding_and_running_by_difficulty)
{
	const timer_case &c = GetParam();
	Difficulty_level = c.difficulty;
	corridor(20, 9);
	ai_local &ail = Ai_local_info[t];
	ail.mode = AIM_THIEF_RETREAT;
	// A negative timer has run out, so this frame ends the retreat and starts the hiding.
	ail.next_action_time = -1;
	do_thief_frame(&Objects[t], 40 * F1_0, 0, {F1_0, 0, 0});
	EXPECT_EQ(ail.mode, AIM_THIEF_WAIT);
	EXPECT_EQ(ail.next_action_time, c.hide);
	// The frame above left it waiting, and a waiting thief neither steals nor flees from a
	// contact.
	ail.mode = AIM_THIEF_ATTACK;
	script_draws({PASS, ONE_STEP, STOP});
	attempt_to_steal_item(&Objects[t], 0);
	EXPECT_EQ(ail.next_action_time, c.away);
}

// The hiding time is 30 seconds less 5 for each step of difficulty, and running takes half of it:
// at difficulty 2 that is 20 and 10.
INSTANTIATE_TEST_SUITE_P(thief, timers,
                         ::testing::Values(timer_case{0, 30 * F1_0, 15 * F1_0}, timer_case{2, 20 * F1_0, 10 * F1_0},
                                           timer_case{4, 10 * F1_0, 5 * F1_0}));

// Hidden and out of reach of the 50.0 rule, it waits its whole time, then comes for the ship.
TEST_P(timers, hides_for_its_time_in_play)
{
	const timer_case &c = GetParam();
	Difficulty_level = c.difficulty;
	// The closed wall lies between the thief in cell 2 and the ship in cell 8, so the thief is not
	// seen and its timer alone ends the wait.
	mine("cells 0..9 0 0\nwall 5 0 0 +x closed\n");
	t = robot(2, THIEF);
	ship_at(8);
	ai_local &ail = Ai_local_info[t];
	ail.mode = AIM_THIEF_RETREAT;
	ail.next_action_time = -1;
	int frames = 0;
	frame(false);
	ASSERT_EQ(ail.mode, AIM_THIEF_WAIT);
	// The cap of 1,800 frames is 60 seconds, twice the longest hiding time, so a thief that never
	// comes out fails the test instead of hanging it.
	while (ail.mode == AIM_THIEF_WAIT && frames < 30 * 60) {
		frame(false);
		++frames;
	}
	EXPECT_NEAR(frames / 30.0, flight_test::to_units(c.hide), 1.1);
	EXPECT_EQ(ail.mode, AIM_THIEF_ATTACK);
	EXPECT_GE(Objects[t].ctype.ai_info.path_length, 2) << "a path to the player";
}

struct far_case {
	fix dist, timer;
	bool acts;
};

class far_away : public thief, public ::testing::WithParamInterface<far_case> {};

// Two things must hold together for a frame to be skipped: the ship is more than 500 units off and
// the timer is still running.
TEST_P(far_away, does_nothing_while_its_timer_runs)
{
	const far_case &c = GetParam();
	corridor(10, 3);
	ai_local &ail = Ai_local_info[t];
	ail.mode = AIM_THIEF_WAIT;
	// Serves as a marker: a frame that acts clears it, a skipped one leaves it alone.
	ail.player_awareness_type = AWARENESS_WEAPON_ROBOT;
	ail.next_action_time = c.timer;
	const int path = Objects[t].ctype.ai_info.path_length;
	do_thief_frame(&Objects[t], c.dist, 0, {F1_0, 0, 0});
	EXPECT_EQ(ail.player_awareness_type, c.acts ? 0 : AWARENESS_WEAPON_ROBOT);
	EXPECT_EQ(ail.mode, c.acts ? AIM_THIEF_ATTACK : AIM_THIEF_WAIT);
	if (!c.acts)
		EXPECT_EQ(Objects[t].ctype.ai_info.path_length, path);
	else
		EXPECT_EQ(ail.next_action_time, 5 * F1_0);
}

// The last row sits exactly on the limit: 500 units is not yet too far, so the thief acts although
// its timer has a second left.
INSTANTIATE_TEST_SUITE_P(thief, far_away,
                         ::testing::Values(far_case{501 * F1_0, F1_0, false}, far_case{501 * F1_0, -1, true},
                                           far_case{500 * F1_0, F1_0, true}));

TEST_F(thief, seen_while_hiding_it_slips_away_from_the_ship)
{
	corridor(20, 9);
	ai_local &ail = Ai_local_info[t];
	ail.mode = AIM_THIEF_WAIT;
	// Ten seconds remain, so it is being seen, not the timer, that ends the hiding.
	ail.next_action_time = 10 * F1_0;
	do_thief_frame(&Objects[t], 20 * F1_0, 2, {F1_0, 0, 0});
	EXPECT_EQ(ail.mode, AIM_THIEF_RETREAT);
	const std::vector<int> path = path_segments();
	ASSERT_GE(path.size(), 3u);
	EXPECT_EQ(std::count(path.begin(), path.end(), ConsoleObject->segnum), 0);
	// It starts in cell 9 with the ship in 10, so getting away means a lower cell.
	EXPECT_LT(path.back(), 9) << "away from the ship";
}

struct attack_case {
	const char *name;
	int awareness;
	// Rows without a hit allow the full range, since the outcome there must not depend on the
	// draw.
	draw roll;
	int vis;
	fix dist;
	bool facing;
	int mode_after;
};

class attack : public thief, public ::testing::WithParamInterface<attack_case> {};

TEST_P(attack, when_it_thinks_better_of_it)
{
	const attack_case &c = GetParam();
	corridor(20, 9);
	// The ship faces -x; the thief lies along +x from it or behind it.
	ConsoleObject->orient = {{0, 0, F1_0}, {0, F1_0, 0}, {-F1_0, 0, 0}};
	ai_local &ail = Ai_local_info[t];
	ail.player_awareness_type = c.awareness;
	ail.next_action_time = 3 * F1_0;
	script_draws({c.roll});
	// The vector runs from the thief to the ship. The ship looks along -x, so +x means the thief
	// is in front of it and -x that it is behind.
	const vms_vector to_player = c.facing ? vms_vector{F1_0, 0, 0} : vms_vector{-F1_0, 0, 0};
	do_thief_frame(&Objects[t], c.dist, c.vis, to_player);
	EXPECT_EQ(ail.mode, c.mode_after);
	// Turning away sets a fresh timer of 10 seconds; a thief that carries on keeps its 3.
	EXPECT_EQ(ail.next_action_time, c.mode_after == AIM_THIEF_RETREAT ? 10 * F1_0 : 3 * F1_0);
	// A hit is used up by the frame that reacts to it, whether the thief ran or stayed, so it
	// cannot cause a second roll in the next one.
	if (c.awareness > 2) {
		EXPECT_EQ(ail.player_awareness_type, 0);
	}
}

// After a hit, draws up to 0x2000, about a quarter, keep it attacking. Without one it turns away
// only if the ship sees it, faces it and is far enough: 80 units is, 50 is not, and 80 from behind
// does not count.
INSTANTIATE_TEST_SUITE_P(
    thief, attack,
    ::testing::Values(attack_case{"hit_three_in_four_runs", 4, {0x2001, 0x7FFF}, 0, 80 * F1_0, false, AIM_THIEF_RETREAT},
                      attack_case{"hit_one_in_four_stays", 3, {0, 0x2000}, 0, 80 * F1_0, false, AIM_THIEF_ATTACK},
                      attack_case{"faced_from_80_runs", 0, {0, 0x7FFF}, 2, 80 * F1_0, true, AIM_THIEF_RETREAT},
                      attack_case{"faced_from_50_comes_on", 0, {0, 0x7FFF}, 2, 50 * F1_0, true, AIM_THIEF_ATTACK},
                      attack_case{"seen_from_behind_comes_on", 0, {0, 0x7FFF}, 2, 80 * F1_0, false, AIM_THIEF_ATTACK}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(thief, a_dead_player_sends_it_away_and_strange_modes_attack)
{
	corridor(20, 9);
	ai_local &ail = Ai_local_info[t];
	ail.mode = AIM_THIEF_WAIT;
	ail.next_action_time = -1;
	// The death turns waiting into a retreat, and because the timer has already run out the same
	// frame turns that back into waiting with a new time.
	Player_is_dead = 1;
	do_thief_frame(&Objects[t], 20 * F1_0, 0, {F1_0, 0, 0});
	EXPECT_EQ(ail.mode, AIM_THIEF_WAIT) << "the retreat's timer ran out: it hides";
	EXPECT_EQ(ail.next_action_time, 20 * F1_0);
	Player_is_dead = 0;
	// This mode is not one of the thief's own three; it falls back to attacking and its timer is
	// set to one second.
	ail.mode = AIM_CHASE_OBJECT;
	ail.next_action_time = 7 * F1_0;
	do_thief_frame(&Objects[t], 20 * F1_0, 0, {F1_0, 0, 0});
	EXPECT_EQ(ail.mode, AIM_THIEF_ATTACK);
	EXPECT_EQ(ail.next_action_time, F1_0);
}

// ---- its death and its return ----

TEST_F(thief, its_death_drops_every_slot)
{
	corridor(6, 2);
	// Slots 6 and 7 stay empty before this one, so the drop has to go past a gap instead of
	// stopping at the first empty slot.
	Stolen_items[8] = POW_VULCAN_WEAPON;
	Stolen_item_index = 4;
	// Without this the robot's own contents could add powerups to the count.
	Objects[t].contains_count = 0;
	std::vector<int> before;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP)
			before.push_back(i);
	ASSERT_TRUE(before.empty());
	// The ship is frozen so that stepping the objects does not fly it about.
	ConsoleObject->control_type = CT_NONE;
	ConsoleObject->movement_type = MT_NONE;
	explode_object(&Objects[t], 1);
	// The drop belongs to the explosion as it runs, so the objects are stepped a few times before
	// the powerups are counted.
	for (int k = 0; k < 3; ++k) {
		GameTime64 += FrameTime;
		object_move_all();
	}
	std::vector<int> ids;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP) {
			ids.push_back(Objects[i].id);
			EXPECT_LE(std::abs(Objects[i].segnum - 2), 1);
		}
	// Read by object index, which here gives the order of the slots: the six seeded boosts, then
	// slot 8.
	EXPECT_EQ(ids, (std::vector<int>{2, 1, 2, 1, 2, 1, POW_VULCAN_WEAPON}));
	EXPECT_EQ(store(), (std::array<uint8_t, MAX_STOLEN_ITEMS>{E, E, E, E, E, E, E, E, E, E}));
	// Dropping empties the slots but leaves the place for the next theft where it was.
	EXPECT_EQ(Stolen_item_index, 4);
}

struct recreate_case {
	const char *name;
	int reactor_segment;  // -1 none
	int expected;
};

class recreation : public thief, public ::testing::WithParamInterface<recreate_case> {};

TEST_P(recreation, eleven_to_twenty_steps_away_not_the_reactor)
{
	const recreate_case &c = GetParam();
	mine("cells 0..29 0 0\n");  // the ship in cell 29
	// Negative numbers are the secret levels.
	Current_level_num = -1;
	if (c.reactor_segment >= 0)
		Segment2s[c.reactor_segment].special = SEGMENT_IS_CONTROLCEN;
	t = robot(27, THIEF);
	GameTime64 = 40 * F1_0;
	recreate_thief(&Objects[t]);
	int made = -1;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (i != t && Objects[i].type == OBJ_ROBOT && Objects[i].id == THIEF)
			made = i;
	ASSERT_GE(made, 0);
	EXPECT_EQ(Objects[made].segnum, c.expected);
	EXPECT_EQ(Objects[made].ctype.ai_info.behavior, AIB_SNIPE);
	EXPECT_EQ(Objects[made].ctype.ai_info.hide_segment, -1);
	EXPECT_EQ(Ai_local_info[made].mode, AIM_THIEF_WAIT);
	// The refill is set for ten seconds after the re-creation at 40.
	EXPECT_EQ(Re_init_thief_time, 50 * F1_0);
}

// Twenty steps back from cell 29 is cell 9. With the reactor there, the choice falls on cell 10,
// nineteen steps away.
INSTANTIATE_TEST_SUITE_P(thief, recreation,
                         ::testing::Values(recreate_case{"twenty_steps", -1, 9},
                                           recreate_case{"past_the_reactor", 9, 10}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(thief, without_a_far_segment_it_comes_back_anywhere)
{
	// The longest way here is five steps, short of the eleven that are asked for, so the choice
	// falls back to chance.
	mine("cells 0..5 0 0\n");
	for (unsigned seed = 1; seed < 40; ++seed) {
		d_srand(seed);
		const int s = choose_thief_recreation_segment();
		EXPECT_GE(s, 0);
		// The highest index is 5, so cells 0 to 4 are accepted.
		EXPECT_LT(s, Highest_segment_index);
	}
}

struct refill_case {
	const char *name;
	int level;
	// Counted from second 40, while the refill is due at second 50.
	fix after;  // game time of the first thief frame after the re-creation
	bool refilled;
};

class refill : public thief, public ::testing::WithParamInterface<refill_case> {};

TEST_P(refill, store_refills_ten_seconds_on)
{
	const refill_case &c = GetParam();
	corridor(30, 5);
	Current_level_num = c.level;
	empty_store();
	GameTime64 = 40 * F1_0;
	Re_init_thief_time = GameTime64 + 10 * F1_0;
	GameTime64 += c.after;
	do_thief_frame(&Objects[t], 20 * F1_0, 0, {F1_0, 0, 0});
	// A refilled store has 2 in its first slot, as at the start of a level.
	EXPECT_EQ(Stolen_items[0], c.refilled ? 2 : E);
	// On a secret level the time is cleared once it has passed, even when the frame came too late
	// to refill: 10.5 seconds refills, 12.5 only clears. Before that moment, and on a regular
	// level, it stays at 50.
	EXPECT_EQ(Re_init_thief_time, c.level < 0 && c.after > 10 * F1_0 ? THIEF_NO_REINIT : 50 * F1_0);
}

INSTANTIATE_TEST_SUITE_P(thief, refill,
                         ::testing::Values(refill_case{"secret_level_on_time", -1, 10 * F1_0 + F1_0 / 2, true},
                                           refill_case{"secret_level_not_yet", -1, 9 * F1_0, false},
                                           refill_case{"secret_level_too_late", -1, 12 * F1_0 + F1_0 / 2, false},
                                           refill_case{"regular_level", 2, 10 * F1_0 + F1_0 / 2, false}),
                         [](const auto &i) { return std::string(i.param.name); });

// ---- stores from outside ----

class outside : public thief {
public:
	void SetUp() override
	{
		thief::SetUp();
		mine("cells 0..9 0 0\n");
	}
};

TEST_F(outside, entries_past_the_powerup_table_become_empty)
{
	// The valid ids are therefore 0 to 49, and the list below has entries on both sides of that
	// limit.
	ASSERT_EQ(N_powerup_types, 50);
	const uint8_t in[MAX_STOLEN_ITEMS] = {3, 49, 50, 254, 255, 0, 37, 200, 1, 2};
	const std::array<uint8_t, MAX_STOLEN_ITEMS> want = {3, 49, E, E, E, 0, 37, E, 1, 2};
	set_stolen_items(in);
	EXPECT_EQ(store(), want);

	// A peer's message: the type byte, then the ten bytes; a short one changes nothing.
	uint8_t msg[1 + MAX_STOLEN_ITEMS] = {MULTI_STOLEN_ITEMS, 60, 4, 4, 4, 4, 4, 4, 4, 4, 4};
	// Ten bytes hold the type and nine slots, one too few, so the store must stay as it was.
	multi_do_stolen_items(msg, 10);
	EXPECT_EQ(store(), want);
	multi_do_stolen_items(msg, 11);
	// The peer's 60 passes through the same check and becomes an empty slot.
	EXPECT_EQ(store(), (std::array<uint8_t, MAX_STOLEN_ITEMS>{E, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
}

TEST_F(outside, saved_block_round_trip_with_a_live_thief)
{
	t = robot(3, THIEF);
	ship_at(5);
	Players[0].flags = CLOAK | MAP;
	Ai_local_info[t].mode = AIM_THIEF_ATTACK;
	script_draws({PASS, ONE_STEP, STOP});
	ASSERT_EQ(attempt_to_steal_item(&Objects[t], 0), 1);
	// Lets the robot's state move on from its starting values before it is saved.
	for (int i = 0; i < 20; ++i)
		frame();
	const ai_local live = Ai_local_info[t];
	const auto live_store = store();
	// The store is seeded afresh before the restore and then begins with 2, so a different first
	// item proves that the contents came from the file.
	ASSERT_NE(live_store[0], 2);
	std::string bytes;
	{
		// The scope closes the file before it is read back; the later blocks do the same.
		PHYSFSX_file f(PHYSFS_openWrite("thief.sav"));
		ASSERT_TRUE(f);
		ASSERT_EQ(ai_save_state(f.get()), 1);
	}
	bytes = get("thief.sav");
	// Wiped so that the values compared after the restore can come only from the saved block.
	std::memset(Ai_local_info, 0, sizeof Ai_local_info);
	init_thief_for_level();
	GameTime64 = 0;  // the restored game's time
	{
		PHYSFSX_file f(PHYSFS_openRead("thief.sav"));
		ASSERT_EQ(ai_restore_state(f.get(), 22, 0), 1);
	}
	EXPECT_EQ(store(), live_store);
	EXPECT_EQ(Ai_local_info[t].mode, live.mode);
	EXPECT_EQ(Ai_local_info[t].next_action_time, live.next_action_time);
	EXPECT_EQ(Ai_local_info[t].player_awareness_type, live.player_awareness_type);
	{
		PHYSFSX_file f(PHYSFS_openWrite("again.sav"));
		ASSERT_EQ(ai_save_state(f.get()), 1);
	}
	const std::string again = get("again.sav");
	ASSERT_EQ(again.size(), bytes.size());
	// Gives the place of the first differing byte, which tells more in a failure than a plain
	// comparison; without a difference it equals the size.
	EXPECT_EQ(std::mismatch(again.begin(), again.end(), bytes.begin()).first - again.begin(),
	          static_cast<std::ptrdiff_t>(again.size()));

	// A corrupt store entry in a saved game reads back empty.
	qtools::ai_block_values v = qtools::sample_ai_block();
	// Fifty is the first id past the table and 49 the last inside it, so the 50 and the 200 must
	// read back empty while 3 and 49 survive.
	v.stolen = {3, 200, 50, 255, 255, 255, 255, 255, 255, 49};
	put("bad.sav", qtools::write_ai_block(v, 22));
	{
		PHYSFSX_file f(PHYSFS_openRead("bad.sav"));
		ASSERT_EQ(ai_restore_state(f.get(), 22, 0), 1);
	}
	EXPECT_EQ(store(), (std::array<uint8_t, MAX_STOLEN_ITEMS>{3, E, E, E, E, E, E, E, E, 49}));
}

} // namespace
