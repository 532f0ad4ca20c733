// Game messages: the table against our writer's, the checks on sending, the splitting of
// received payloads, the exit-sequence filter, who may send what, and the numbers a message
// names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "data/gamedata.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "fatal.h"
#include "game/lives.h"
#include "game_message_writer.h"
#include "net/messages.h"
#include "util/args.h"
#include "util/console.h"
#include "world/demo_hooks.h"
#include "world/fuelcen.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

using namespace combat_test;
using qtools::game_message;

// Four cells in a row: a door between the first two, triggers on two sides, a robot maker.
constexpr const char *LEVEL = "size 20\ncells 0..3 0 0\ndoor 0 0 0 +x\ntrigger 1 0 0 +y open_door\n"
                              "trigger 2 0 0 +y open_door\nmatcen 3 0 0\n";

// One call seen at the send seam. The defaulted comparison covers the bytes, the receiver and the
// priority, so a test can compare the whole list of sends at once.
struct sent_message {
	std::string bytes;
	int to, priority;
	bool operator==(const sent_message &) const = default;
};
// Shared by all tests here and cleared in SetUp. The seam calls a free function, so what it
// records has to live outside the fixture.
std::vector<sent_message> sent;

// Stands in for the transport. It copies the bytes with their explicit length, so zero bytes
// inside a message survive and a later reuse of multibuf does not change what was recorded.
void record(const uint8_t *buf, int len, int to, int priority)
{
	sent.push_back({std::string(reinterpret_cast<const char *>(buf), static_cast<std::size_t>(len)), to, priority});
}

// The pointer is into the string itself, so the string must outlive the call that reads it. A
// temporary passed inside a call's argument lasts until that call returns.
const uint8_t *data_of(const std::string &s)
{
	return reinterpret_cast<const uint8_t *>(s.data());
}

// A network game of three players seen from player 2. Player 0 is the host, players 0 to 2 are
// playing, and player 3 is the first one outside the game; many expected results below rest on
// these numbers.
class Messages : public combat {
protected:
	// The base fixture comes first, then the level, then the multiplayer state on top of it.
	void SetUp() override
	{
		combat::SetUp();
		arm(LEVEL);
		Game_mode = GAME_MODE_NETWORK;
		N_players = 3;
		// The local player is a client. That makes a direct send to player 1 a client-to-client
		// send, and lets messages from players 0 and 1 arrive as those of others.
		Player_num = 2;
		// Runs over every slot and not just the three in use, so nothing a previous test left in a
		// player's fields can pass for the effect of a message.
		for (int i = 0; i < MAX_PLAYERS; ++i) {
			Players[i].connection_state = i < N_players ? CONNECT_PLAYING : 0;
			Players[i].skarned_bits = 0;
			Players[i].flags = 0;
			multi_sending_message[i] = 0;
		}
		std::strcpy(Players[1].callsign, "bravo");
		Players[2].lives = 3;
		// A clock value that no heartbeat in these tests carries, so a handled heartbeat always
		// shows as a change.
		ThisLevelTime = 77 * F1_0;
		sent.clear();
		Multi_send_data_seam = record;
		// The tests read the handlers' console lines back from con_buffer, so the verbosity is
		// raised to the debug level.
		GameArg.DbgVerbosity = CON_DEBUG;
		// An emptied buffer has only blank lines, which match none of the searches, so each test
		// sees just its own output.
		std::memset(con_buffer, 0, sizeof con_buffer);
	}
	// Puts back the globals that single cases change and SetUp does not set, such as the protocol
	// and the exit sequence. Without this a case that picks another transport would make the sends
	// of later tests fail.
	void TearDown() override
	{
		Multi_send_data_seam = nullptr;
		multi_protocol = MULTI_PROTOCOL_UDP;
		Endlevel_sequence = 0;
		combat::TearDown();
	}

	// Returns the whole lines that contain the text, in buffer order. Callers compare the full
	// list, which checks the exact wording and also that no second line was written.
	static std::vector<std::string> console_lines(const std::string &text)
	{
		std::vector<std::string> out;
		for (const console_buffer &b : con_buffer)
			if (std::string(b.line).find(text) != std::string::npos)
				out.push_back(b.line);
		return out;
	}
	static bool logged(const std::string &text) { return !console_lines(text).empty(); }
	// The types that reached a handler not yet built, in order.
	static std::vector<int> refused_types()
	{
		std::vector<int> out;
		for (const console_buffer &b : con_buffer) {
			int type, end = 0;
			// The return value alone is not enough: a line such as "type 46 names trigger 2" also
			// converts the number and returns 1 before the mismatch. Only when the text up to "is
			// not handled" matches does %n store a nonzero end.
			if (std::sscanf(b.line, "multi_process_data: type %d (%*[^)]) is not handled%n", &type, &end) == 1 && end)
				out.push_back(type);
		}
		return out;
	}
};

TEST(MessageTable, LengthsAgreeWithOurWriter)
{
	// Goes through every type number, those without a length included, so the table and the test
	// writer must also agree on which types have none.
	for (int type = 0; type < MULTI_MESSAGE_TYPES; ++type)
		EXPECT_EQ(message_length[type], qtools::game_message_length(type)) << "type " << type;
}

// -- Sending --

struct fatal_case {
	// One send that must end the program. The call runs inside the test body, after SetUp, so it
	// can change the game state first. The message leaves out the "Error: " prefix and the
	// newline, which the test adds.
	const char *name;
	std::function<void()> call;
	const char *message;
};
// Makes the test framework print the case's name where it would otherwise dump the bytes of the
// struct. The other case types below have the same helper.
void PrintTo(const fatal_case &c, std::ostream *os)
{
	*os << c.name;
}


class SendingFatal : public Messages, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(SendingFatal, StopsTheProgramNamingTheFault)
{
	// Runs the call and gives back the text of the fatal error in place of ending the test
	// program.
	const std::string message = fatal_message_of(GetParam().call);
	EXPECT_EQ(message, std::string("Error: ") + GetParam().message + "\n");
	// The check has to come before the transport, so nothing may have reached the seam by then.
	EXPECT_TRUE(sent.empty());
}

// Sets only the type byte; the rest of multibuf keeps what it held. That is enough here, since the
// checks look at the type and the stated length.
void send(int type, int len, int priority = 2)
{
	multibuf[0] = static_cast<uint8_t>(type);
	net::multi_send_data(multibuf, len, priority);
}

// The counterpart of send for a message to one player, with the priority fixed at 2.
void direct(int type, int len, int player)
{
	multibuf[0] = static_cast<uint8_t>(type);
	multi_send_data_direct(multibuf, len, player, 2);
}

// Most of the direct cases first make the local player the host. As player 2 they could stop on
// the rule that a client may send only to the host, which the last case tests on its own. Type 35
// lies inside the table with a length of -1, so it fails as a wrong length, while 88 is refused as
// an illegal type. A wrong length is fatal even with Game_mode 0, where a correct message would
// just not be sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendingFatal,
    ::testing::Values(
        fatal_case{"length_one_short", [] { send(MULTI_MESSAGE, 36); },
                   "multi_send_data: Packet type 6 length: 36, expected: 37"},
        fatal_case{"length_checked_outside_a_network_game", [] { Game_mode = 0; send(MULTI_QUIT, 3); },
                   "multi_send_data: Packet type 7 length: 3, expected: 2"},
        fatal_case{"type_past_the_table", [] { send(88, 1); }, "multi_send_data: Illegal packet type 88"},
        fatal_case{"type_without_a_length", [] { send(35, 1); },
                   "multi_send_data: Packet type 35 length: 1, expected: -1"},
        fatal_case{"another_transport", [] { multi_protocol = 2; send(MULTI_QUIT, 2); },
                   "Protocol handling missing in multi_send_data"},
        fatal_case{"direct_length", [] { Player_num = 0; direct(MULTI_MSGSEND_STATE, 2, 1); },
                   "multi_send_data_direct: Packet type 65 length: 2, expected: 3"},
        fatal_case{"direct_type", [] { Player_num = 0; direct(200, 1, 1); },
                   "multi_send_data_direct: Illegal packet type 200"},
        fatal_case{"direct_to_player_8", [] { Player_num = 0; direct(MULTI_QUIT, 2, 8); },
                   "multi_send_data_direct: Illegal player num: 8"},
        fatal_case{"direct_to_a_negative_player", [] { Player_num = 0; direct(MULTI_QUIT, 2, -1); },
                   "multi_send_data_direct: Illegal player num: -1"},
        fatal_case{"direct_another_transport", [] { Player_num = 0; multi_protocol = 0; direct(MULTI_QUIT, 2, 1); },
                   "Protocol handling missing in multi_send_data_direct"},
        fatal_case{"client_direct_to_a_client", [] { direct(MULTI_QUIT, 2, 1); },
                   "Client sent direct data to non-Host in net_udp_send_mdata_direct()!"}),
    [](const auto &info) { return std::string(info.param.name); });

// One combination of game mode, exit sequence and sender, with whether the message should reach
// the seam.
struct send_case {
	const char *name;
	int game_mode;
	int endlevel;
	int local_player;
	int to;  // -1: multi_send_data, else multi_send_data_direct to that player
	bool leaves;
};
void PrintTo(const send_case &c, std::ostream *os)
{
	*os << c.name;
}


class Sending : public Messages, public ::testing::WithParamInterface<send_case> {};

TEST_P(Sending, LeavesInANetworkGameOnly)
{
	const send_case &c = GetParam();
	Game_mode = c.game_mode;
	Endlevel_sequence = c.endlevel;
	Player_num = c.local_player;
	// A well-formed message is needed, since a wrong length would end the program before the game
	// mode matters.
	const std::string msg = game_message(MULTI_FLAGS).u8(1, c.local_player).le32(2, 0x10).bytes();
	std::memcpy(multibuf, msg.data(), msg.size());
	if (c.to < 0)
		net::multi_send_data(multibuf, static_cast<int>(msg.size()), 1);
	else
		multi_send_data_direct(multibuf, static_cast<int>(msg.size()), c.to, 1);
	// The -1 that selects multi_send_data is also the receiver the seam reports for a message to
	// all, so c.to serves as the expected value in both branches.
	if (c.leaves)
		EXPECT_EQ(sent, (std::vector<sent_message>{{msg, c.to, 1}}));
	else
		EXPECT_TRUE(sent.empty());
}

// The exit sequence holds back only what goes to all; a direct message still leaves. Outside a
// network game neither kind does.
INSTANTIATE_TEST_SUITE_P(Cases, Sending,
                         ::testing::Values(send_case{"to_all", GAME_MODE_NETWORK, 0, 2, -1, true},
                                           send_case{"to_all_single_player", 0, 0, 0, -1, false},
                                           send_case{"to_all_during_the_exit", GAME_MODE_NETWORK, 1, 2, -1, false},
                                           send_case{"client_to_host", GAME_MODE_NETWORK, 0, 2, 0, true},
                                           send_case{"host_to_client", GAME_MODE_NETWORK, 0, 0, 2, true},
                                           send_case{"direct_during_the_exit", GAME_MODE_NETWORK, 1, 0, 1, true},
                                           send_case{"direct_single_player", 0, 0, 0, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The message is the type byte followed by the local player's lives, the 3 from SetUp, and goes to
// all players. The send starts in the game code and not in a test helper, so it also shows that
// the hook is connected.
TEST_F(Messages, TheWorldsSendsReachTheSeamThroughTheHookTable)
{
	send_lives_count();
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (sent_message{std::string{char(MULTI_LIVES_COUNT), char(3)}, -1, LIVES_MESSAGE_PRIORITY}));
}

// -- Splitting a payload --

std::string position(int player)
{
	// Fields that are not set stay zero, so these three helpers give messages of full length that
	// differ only in the type and the player named.
	return game_message(MULTI_POSITION).u8(1, player).bytes();
}
std::string fire(int player)
{
	return game_message(MULTI_FIRE).u8(1, player).bytes();
}
std::string sound(int player)
{
	return game_message(MULTI_PLAY_SOUND).u8(1, player).bytes();
}

// One payload with the types that must be dispatched from it, in order.
struct split_case {
	const char *name;
	std::function<std::string()> payload;
	// Dispatch is seen through the "is not handled" lines, so this works only for types that have
	// no handler yet. When one of them gets a handler, it drops out of this list and the case
	// needs another type or another sign.
	std::vector<int> dispatched;
	const char *line;  // the receive line, "" for none
};
void PrintTo(const split_case &c, std::ostream *os)
{
	*os << c.name;
}


class Splitting : public Messages, public ::testing::WithParamInterface<split_case> {};

TEST_P(Splitting, DispatchesInOrderUpToTheFirstFault)
{
	const split_case &c = GetParam();
	const std::string payload = c.payload();
	// The sender is player 1, so a message naming player 1 passes the sender check and one naming
	// player 2 is dropped.
	multi_process_bigdata(data_of(payload), static_cast<int>(payload.size()), 1);
	EXPECT_EQ(refused_types(), c.dispatched);
	if (*c.line)
		EXPECT_EQ(console_lines("multi_process_bigdata"), std::vector<std::string>{c.line});
	else
		EXPECT_TRUE(console_lines("multi_process_bigdata").empty());
}

// In the cut-short case the first two messages take 25 + 8 = 33 bytes. The sound needs 4 more,
// which makes 37, but only 2 follow, which makes 35: hence "37>35", both counted from the start of
// the payload. An invalid type has no length, so the start of the next message is unknown and the
// rest is given up. A reserved type does have one: the 41 bytes of type 9 are stepped over and the
// fire after them is still dispatched. A message dropped for its sender is stepped over in the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, Splitting,
    ::testing::Values(
        split_case{"three_messages", [] { return position(1) + fire(1) + sound(1); }, {0, 2, 8}, ""},
        split_case{"the_last_cut_short", [] { return position(1) + fire(1) + sound(1).substr(0, 2); }, {0, 2},
                   "multi_process_bigdata: packet type 8 too short (37>35)!"},
        split_case{"one_byte_alone", [] { return std::string(1, char(MULTI_FIRE)); }, {},
                   "multi_process_bigdata: packet type 2 too short (8>1)!"},
        split_case{"type_35_first", [] { return std::string{char(35)} + position(1); }, {},
                   "multi_process_bigdata: Invalid packet type 35!"},
        split_case{"type_36_first", [] { return std::string{char(36)} + position(1); }, {},
                   "multi_process_bigdata: Invalid packet type 36!"},
        split_case{"type_88_first", [] { return std::string{char(88)} + position(1); }, {},
                   "multi_process_bigdata: Invalid packet type 88!"},
        split_case{"an_invalid_type_stops_the_rest", [] { return fire(1) + std::string{char(200)} + sound(1); }, {2},
                   "multi_process_bigdata: Invalid packet type 200!"},
        split_case{"a_reserved_type_keeps_its_length", [] { return std::string(41, '\0').replace(0, 1, 1, char(9)) + fire(1); },
                   {2}, ""},
        split_case{"a_dropped_message_keeps_its_length", [] { return fire(2) + sound(1); }, {8}, ""},
        split_case{"empty", [] { return std::string(); }, {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// -- Dispatch of every type, in play and in the exit sequence --

class EveryType : public Messages, public ::testing::WithParamInterface<bool> {};

// Sends each type that has a length once from the host and looks for any trace of its handler,
// either a changed field or a refusal line. It runs once in play and once in the exit sequence.
TEST_P(EveryType, ReachesItsHandlerOrRefusesCleanly)
{
	const bool exit_sequence = GetParam();
	// The types that must still get through during the exit sequence; all others must leave no
	// trace there.
	const std::set<int> in_exit = {3, 51, 56, 65, 66, 67, 68, 84, 85, 86, 87};
	for (int type = 0; type < MULTI_MESSAGE_TYPES; ++type) {
		if (message_length[type] < 1)
			continue;
		SCOPED_TRACE("type " + std::to_string(type));
		Endlevel_sequence = exit_sequence;
		// Everything that serves as a trace is set back before each type, otherwise the effect of
		// one message would count for the next.
		std::memset(con_buffer, 0, sizeof con_buffer);
		ThisLevelTime = 77 * F1_0;
		Triggers[0].flags = 0;
		Players[0].kill_goal_count = 0;
		Players[0].lives = Players[2].lives = 3;
		Players[0].skarned_bits = 0;
		Players[0].flags = Players[0].spectator_flags = 0;
		multi_sending_message[0] = 0;
		// A nonzero start value, so that writing the item from the message shows as a change.
		Stolen_items[0] = 255;
		HUD_nmessages = 0;
		// From the host, naming the host where a player is named; every number 0, in its table.
		game_message m(type);
		// The next few fields must differ from the values reset above. With the zeros of a blank
		// message, a typing state or a set of flags would be stored without any visible change.
		if (type == MULTI_HEARTBEAT)
			m.le32(1, 5 * F1_0);
		if (type == MULTI_MSGSEND_STATE)
			m.u8(2, 1);
		if (type == MULTI_LIVES_COUNT)
			m.u8(1, 7);
		if (type == MULTI_KILL_GOAL_COUNTS || type == MULTI_STOLEN_ITEMS)
			m.u8(1, 1);
		if (type == MULTI_FLAGS || type == MULTI_SPEC_FLAGS)
			m.le32(2, 0x10);
		// Calls the dispatcher directly, without the splitter, with player 0 as the sender.
		multi_process_data(data_of(m.bytes()), static_cast<int>(m.bytes().size()), 0);

		const std::vector<int> refused = refused_types();
		// A type with no handler yet shows by its refusal line, and one with a handler shows by
		// the field it writes. A new handler that changes none of these fields needs a further
		// term here, and a reset above.
		const bool reached = !refused.empty() || ThisLevelTime == 5 * F1_0 || Triggers[0].flags != 0 ||
		                     Players[0].kill_goal_count != 0 || Players[2].lives != 3 ||
		                     multi_sending_message[0] != 0 || Stolen_items[0] != 255 ||
		                     Players[0].skarned_bits != 0 || Players[0].flags != 0 || Players[0].spectator_flags != 0;
		const bool handled = multi_message_table[type].name != nullptr;
		// A type with a name in the table must be reached in play; in the exit sequence it must
		// also be in the set above.
		const bool expected = handled && (!exit_sequence || in_exit.count(type));
		EXPECT_EQ(reached, expected);
		// A refusal line may appear only when the type gets through and has no handler. A type
		// that is filtered out must stay silent.
		EXPECT_EQ(refused.empty(), multi_message_table[type].handler != nullptr || !expected);
		EXPECT_FALSE(logged("names")) << "every number is in its table";
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryType, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "exit_sequence" : "playing"; });

// Both messages would be refused for want of a handler, so the single refusal shows that the door
// was filtered out before dispatch. The filter works per message: the kill behind the door in the
// same payload still arrives.
TEST_F(Messages, TheExitSequenceDropsADoorButLetsAKillThrough)
{
	Endlevel_sequence = 1;
	const std::string payload = game_message(MULTI_DOOR_OPEN).bytes() + game_message(MULTI_KILL_HOST).u8(1, 1).bytes();
	multi_process_bigdata(data_of(payload), static_cast<int>(payload.size()), 0);
	EXPECT_EQ(refused_types(), std::vector<int>{MULTI_KILL_HOST});
}

TEST_F(Messages, TheLivesMessagesGoThroughTheirOwnChecks)
{
	// Messages of 1, 2, 2 and 1 bytes. The payload is written by hand and must match the table's
	// lengths, or the splitter would read a count as a type.
	const std::string payload = std::string{char(MULTI_SUBTRACT_LIFE), char(MULTI_LIVES_COUNT), char(7),
	                                        char(MULTI_SKARNATION), char(1), char(MULTI_ADD_LIFE)};
	multi_process_bigdata(data_of(payload), static_cast<int>(payload.size()), 1);
	// The expected 8 is the count of 7 from the message plus the one life from the last message.
	// The HUD line names 7 while the field holds 8.
	EXPECT_EQ(Players[2].lives, 8);
	EXPECT_EQ(Players[1].skarned_bits, 1u);
	EXPECT_EQ(last_hud_message(), "total lives increased to 7!");
	// The same message from the same sender is sent again, and only the connection state differs,
	// so that state alone must keep the bit as it was.
	Players[1].connection_state = 0;
	const std::string again = {char(MULTI_SKARNATION), char(1)};
	multi_process_bigdata(data_of(again), 2, 1);
	EXPECT_EQ(Players[1].skarned_bits, 1u) << "a player who left does not switch";
}

// -- Who may send what --

struct sender_case {
	// One message with its sender, and whether it may have an effect.
	const char *name;
	std::function<std::string()> message;
	int originator;
	bool handled;
	const char *line;  // the drop's line, "" when handled
};
void PrintTo(const sender_case &c, std::ostream *os)
{
	*os << c.name;
}


class Senders : public Messages, public ::testing::WithParamInterface<sender_case> {};

TEST_P(Senders, OnlyWhatItsSenderMaySayIsHandled)
{
	const sender_case &c = GetParam();
	Triggers[0].flags = 0;
	const std::string msg = c.message();
	multi_process_bigdata(data_of(msg), static_cast<int>(msg.size()), c.originator);
	// Looks at the fields the messages of these cases would write, and at the refusal lines for
	// types without a handler. A new case whose message writes another field needs that field
	// added here.
	const bool handled = multi_sending_message[0] || multi_sending_message[1] || Players[1].flags ||
	                     Players[0].kill_goal_count || Triggers[0].flags || Players[1].skarned_bits ||
	                     !refused_types().empty();
	EXPECT_EQ(handled, c.handled);
	// Comparing the whole list also shows that a dropped message is reported exactly once.
	if (*c.line)
		EXPECT_EQ(console_lines("multi_process_data"), std::vector<std::string>{c.line});
}

// The state sent is 1, since SetUp has already cleared the entry and a 0 would show nothing.
std::string typing(int player)
{
	return game_message(MULTI_MSGSEND_STATE).u8(1, player).u8(2, 1).bytes();
}
std::string flags_of(int player)
{
	return game_message(MULTI_FLAGS).u8(1, player).le32(2, 0x10).bytes();
}

// The host may speak for another player, but only for one in the game; a client may speak only for
// itself. In the dropped-weapon case the player is 0x101, or 257: a check of the low byte alone
// would read 1, the sender's own number, and let it pass. Sender 3 has a slot but is not playing,
// while sender 8 has no slot at all; both get the same line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Senders,
    ::testing::Values(
        sender_case{"own_typing_state", [] { return typing(1); }, 1, true, ""},
        sender_case{"another_players_typing_state", [] { return typing(0); }, 1, false,
                    "multi_process_data: type 65 from player 1 names player 0"},
        sender_case{"the_host_for_another_player", [] { return flags_of(1); }, 0, true, ""},
        sender_case{"the_host_for_a_player_outside_the_game", [] { return flags_of(3); }, 0, false,
                    "multi_process_data: type 47 from player 0 names player 3"},
        sender_case{"a_client_for_another_player", [] { return flags_of(1); }, 2, false,
                    "multi_process_data: type 47 from player 2 names player 1"},
        sender_case{"skarnation_of_another_player", [] { return std::string{char(MULTI_SKARNATION), char(1)}; }, 2,
                    false, "multi_process_data: type 87 from player 2 names player 1"},
        sender_case{"a_dropped_weapon_names_its_player_in_two_bytes",
                    [] { return game_message(MULTI_DROP_WEAPON).le16(2, 0x101).bytes(); }, 1, false,
                    "multi_process_data: type 38 from player 1 names player 257"},
        sender_case{"kill_goals_from_the_host", [] { return game_message(MULTI_KILL_GOAL_COUNTS).u8(1, 4).bytes(); },
                    0, true, ""},
        sender_case{"kill_goals_from_a_client",
                    [] { return game_message(MULTI_KILL_GOAL_COUNTS).u8(1, 4).bytes(); }, 1, false,
                    "multi_process_data: type 43 from player 1, only the host sends it"},
        sender_case{"a_crossed_trigger_from_a_client", [] { return game_message(MULTI_START_TRIGGER).bytes(); }, 1,
                    false, "multi_process_data: type 46 from player 1, only the host sends it"},
        sender_case{"a_sender_outside_the_game", [] { return typing(3); }, 3, false,
                    "multi_process_data: type 65 from player 3, who is not in the game"},
        sender_case{"a_sender_past_the_table", [] { return typing(1); }, 8, false,
                    "multi_process_data: type 65 from player 8, who is not in the game"}),
    [](const auto &info) { return std::string(info.param.name); });

// -- The numbers a message names --

struct index_case {
	// One message and whether the numbers in it all lie inside their tables.
	const char *name;
	std::function<std::string()> message;
	bool valid;
};
void PrintTo(const index_case &c, std::ostream *os)
{
	*os << c.name;
}


class Indexes : public Messages, public ::testing::WithParamInterface<index_case> {};

TEST_P(Indexes, AreCheckedAgainstTheirTables)
{
	const std::string msg = GetParam().message();
	// Calls the check on its own, so neither the sender rules nor the handlers play a part in the
	// result.
	EXPECT_EQ(multi_message_indexes_valid(data_of(msg)), GetParam().valid);
}

// The chained setters work on a temporary, so its contents are moved into the returned message
// before it goes away.
game_message door(int segment, int side)
{
	return std::move(game_message(MULTI_DOOR_OPEN).le16(1, segment).u8(3, side));
}
// The cases below count primaries from 0 and secondaries from 100, and use 127 for the flare. The
// target is a signed two-byte number, and -1 is accepted as a target.
game_message fire_code(int code, int target)
{
	return std::move(game_message(MULTI_FIRE).u8(1, 1).u8(2, code).le16(6, target));
}
// Builds the count of created objects at byte 25 and the forty two-byte object numbers from byte
// 26. All start as -1 and only the last is set, at 26 + 2 * 39 = 104, so a check that stops one
// entry early would miss it.
game_message explode(int created, int last_object)
{
	game_message m(MULTI_PLAYER_EXPLODE);
	m.u8(1, 1).u8(25, created);
	for (int i = 0; i < 40; ++i)
		m.le16(26 + 2 * i, -1);
	m.le16(26 + 2 * 39, last_object);
	return m;
}

// Wraps the message in a function because the cases are built before any test runs. Values such as
// Num_walls and Highest_segment_index are therefore read inside the test, after SetUp has loaded
// the level.
#define CASE(name, valid, ...) index_case{name, [] { return (__VA_ARGS__).bytes(); }, valid}

// Where a limit matters, the last accepted value is usually paired with the first refused one. The
// light's segment 0x10000 has zero in its low 16 bits, so reading two bytes would take it for
// segment 0. The hostage door's 0xffff counts as wall 65535. A reactor of -1 is accepted as no
// reactor, while a wall of -1 is refused. Player 3 is the first one outside the three-player game.
INSTANTIATE_TEST_SUITE_P(
    Cases, Indexes,
    ::testing::Values(
        CASE("last_segment", true, door(Highest_segment_index, 5)),
        CASE("segment_past_the_mine", false, door(Highest_segment_index + 1, 0)),
        CASE("side_6", false, door(0, 6)),
        CASE("light_segment_in_four_bytes", false, game_message(MULTI_LIGHT).le32(1, 0x10000)),
        CASE("last_wall", true, game_message(MULTI_WALL_STATUS).le16(1, Num_walls - 1)),
        CASE("wall_past_the_table", false, game_message(MULTI_WALL_STATUS).le16(1, Num_walls)),
        CASE("negative_wall", false, game_message(MULTI_WALL_STATUS).le16(1, -1)),
        CASE("hostage_door_wall_unsigned", false, game_message(MULTI_HOSTAGE_DOOR_STATUS).le16(1, 0xffff)),
        CASE("last_trigger", true, game_message(MULTI_TRIGGER).u8(2, Num_triggers - 1)),
        CASE("trigger_past_the_level", false, game_message(MULTI_TRIGGER).u8(2, Num_triggers)),
        CASE("powerup_past_the_table", false, game_message(MULTI_CREATE_POWERUP).u8(2, N_powerup_types)),
        CASE("powerup_in_no_segment", false, game_message(MULTI_CREATE_POWERUP).le16(3, -1)),
        CASE("robot_type_past_the_table", false, game_message(MULTI_CREATE_ROBOT).u8(5, N_robot_types)),
        CASE("robot_maker_past_the_level", false, game_message(MULTI_CREATE_ROBOT).u8(2, Num_robot_centers)),
        CASE("last_primary", true, fire_code(MAX_PRIMARY_WEAPONS - 1, -1)),
        CASE("primary_past_the_table", false, fire_code(MAX_PRIMARY_WEAPONS, -1)),
        CASE("a_secondary", true, fire_code(100 + MAX_SECONDARY_WEAPONS - 1, 0)),
        CASE("secondary_past_the_table", false, fire_code(100 + MAX_SECONDARY_WEAPONS, 0)),
        CASE("flare", true, fire_code(127, 0)),
        CASE("homing_target_past_the_objects", false, fire_code(0, MAX_OBJECTS)),
        CASE("forty_dropped_objects", true, explode(40, MAX_OBJECTS - 1)),
        CASE("forty_one_dropped_objects", false, explode(41, -1)),
        CASE("the_fortieth_object_past_the_table", false, explode(40, MAX_OBJECTS)),
        CASE("no_reactor", true, game_message(MULTI_CONTROLCEN_DESTROY).le16(1, -1)),
        CASE("reactor_past_the_level", false, game_message(MULTI_CONTROLCEN_DESTROY).le16(1, Highest_object_index + 1)),
        CASE("marker_slot_2", false, game_message(MULTI_DROP_MARKER).u8(1, 1).u8(2, 2)),
        CASE("save_slot_9", true, game_message(MULTI_SAVE_GAME).u8(1, 9)),
        CASE("save_slot_10", false, game_message(MULTI_RESTORE_GAME).u8(1, 10)),
        CASE("all_doors_open", true, game_message(MULTI_ACTIVE_DOOR).u8(1, MAX_DOORS - 1).u8(2, MAX_DOORS)),
        CASE("door_slot_past_the_table", false, game_message(MULTI_ACTIVE_DOOR).u8(1, MAX_DOORS)),
        CASE("sound_past_the_table", false, game_message(MULTI_PLAY_SOUND).u8(2, MAX_SOUNDS)),
        CASE("killed_player_outside_the_game", false, game_message(MULTI_KILL_HOST).u8(1, 3)),
        CASE("bounty_target_outside_the_game", false, game_message(MULTI_BOUNTY).u8(1, 3))),
    [](const auto &info) { return std::string(info.param.name); });

#undef CASE

TEST_F(Messages, AMessageNamingATriggerOutsideTheLevelIsSkipped)
{
	// The first message names the entry just past the level's last trigger, the second the last
	// one itself. Both come from the host, since a client's would be dropped for its sender before
	// its trigger number counts.
	const std::string payload = game_message(MULTI_START_TRIGGER).u8(1, Num_triggers).bytes() +
	                            game_message(MULTI_START_TRIGGER).u8(1, Num_triggers - 1).bytes();
	// Clears the whole array, also past the level's own triggers, so a write to the entry beyond
	// them would be seen below.
	for (trigger &t : Triggers)
		t.flags = 0;
	multi_process_bigdata(data_of(payload), static_cast<int>(payload.size()), 0);
	EXPECT_EQ(Triggers[Num_triggers].flags, 0);
	EXPECT_EQ(Triggers[Num_triggers - 1].flags, TF_DISABLED) << "the next message is still handled";
	EXPECT_EQ(console_lines("multi_process_data"),
	          std::vector<std::string>{"multi_process_data: type 46 names trigger " + std::to_string(Num_triggers) +
	                                   ", which is not in the game"});
}

// -- The handlers written out here --

TEST_F(Messages, TheSmallHandlersApplyTheirFields)
{
	// Each value is chosen to show a wrong read. The 3 in the clock is lost if only whole seconds
	// are kept, a goal count of 200 turns negative as a signed byte, and 0x80000010 needs all four
	// bytes. Goal counts start at byte 1 for player 0, so byte 8 belongs to player 7.
	const std::string payload =
	    game_message(MULTI_HEARTBEAT).le32(1, 9 * F1_0 + 3).bytes() +
	    game_message(MULTI_KILL_GOAL_COUNTS).u8(1, 4).u8(2, 5).u8(8, 200).bytes() +
	    game_message(MULTI_FLAGS).u8(1, 1).le32(2, 0x80000010).bytes() +
	    game_message(MULTI_FLAGS).u8(1, 2).le32(2, 0x10).bytes() +
	    game_message(MULTI_SPEC_FLAGS).u8(1, 1).le32(2, 0x3).bytes() +
	    game_message(MULTI_MSGSEND_STATE).u8(1, 1).u8(2, 1).bytes();
	// Differs from the 0x10 that the message brings for player 2, so overwriting the local
	// player's flags would show.
	Players[2].flags = 0x1;
	multi_process_bigdata(data_of(payload), static_cast<int>(payload.size()), 0);
	EXPECT_EQ(ThisLevelTime, 9 * F1_0 + 3);
	EXPECT_EQ(Players[0].kill_goal_count, 4);
	EXPECT_EQ(Players[1].kill_goal_count, 5);
	EXPECT_EQ(Players[7].kill_goal_count, 200);
	EXPECT_EQ(Players[1].flags, 0x80000010u);
	EXPECT_EQ(Players[2].flags, 0x1u) << "the local player's flags stay its own";
	EXPECT_EQ(Players[1].spectator_flags, 0x3u);
	EXPECT_EQ(multi_sending_message[1], 1);
}

} // namespace

// -- The multiplayer tick --

namespace {

// One state of the game, with whether the local player should send the clock.
struct tick_case {
	const char *name;
	int game_mode;
	int demo_state;
	int32_t play_time;
	int local_player;
	bool host_connected;
	bool heartbeat;
};
void PrintTo(const tick_case &c, std::ostream *os)
{
	*os << c.name;
}

class Tick : public Messages, public ::testing::WithParamInterface<tick_case> {};

TEST_P(Tick, TheLowestConnectedPlayerSendsTheTimedGamesClockOncePerSecond)
{
	const tick_case &c = GetParam();
	Game_mode = c.game_mode;
	Newdemo_state = c.demo_state;
	Netgame.PlayTimeAllowed = c.play_time;
	Player_num = c.local_player;
	Players[0].connection_state = c.host_connected ? CONNECT_PLAYING : 0;
	// The three ticks run at 41.5, 41.75 and 42.75 seconds. The second comes too soon for another
	// heartbeat; the third is 1.25 seconds after the first one and must send again.
	ThisLevelTime = 41 * F1_0 + F1_0 / 2;
	multi_do_frame();
	ThisLevelTime += F1_0 / 4;
	multi_do_frame();
	// Holds the clock of the first tick, written out because ThisLevelTime has already moved on.
	const std::string first = game_message(MULTI_HEARTBEAT).le32(1, 41 * F1_0 + F1_0 / 2).bytes();
	if (c.heartbeat)
		EXPECT_EQ(sent, (std::vector<sent_message>{{first, -1, 0}})) << "one a second";
	else
		EXPECT_TRUE(sent.empty());
	ThisLevelTime += F1_0;
	multi_do_frame();
	EXPECT_EQ(sent.size(), c.heartbeat ? 2u : 0u) << "and again the next second";
	// Neither SetUp nor TearDown of Messages sets the demo state, so the playback case must undo
	// it here for the tests that follow.
	Newdemo_state = ND_STATE_NORMAL;
}

// Player 1 sends only when player 0 is gone, because it is then the lowest one connected; player 2
// is still playing in both cases. A play time of 0 means no time limit, so nobody needs the clock.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tick,
    ::testing::Values(tick_case{"host", GAME_MODE_NETWORK, ND_STATE_NORMAL, 5, 0, true, true},
                      tick_case{"client_with_the_host_gone", GAME_MODE_NETWORK, ND_STATE_NORMAL, 5, 1, false, true},
                      tick_case{"client_below_the_host", GAME_MODE_NETWORK, ND_STATE_NORMAL, 5, 1, true, false},
                      tick_case{"no_time_limit", GAME_MODE_NETWORK, ND_STATE_NORMAL, 0, 0, true, false},
                      tick_case{"single_player", 0, ND_STATE_NORMAL, 5, 0, true, false},
                      tick_case{"demo_playback", GAME_MODE_NETWORK, ND_STATE_PLAYBACK, 5, 0, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Messages, TheTickClosesTheGameWindowWhenTheGameMustEnd)
{
	// Kept so that Game_wind does not go on pointing at the closed window after the test.
	window *before = Game_wind;
	window *game = window_create(nullptr, 0, 0, 10, 10, [](window *, const event_record *, void *) { return 0; }, nullptr);
	ASSERT_NE(game, nullptr);
	Game_wind = game;
	multi_do_frame();
	// A tick without the request must leave the window alone, otherwise the closing below would
	// prove nothing.
	EXPECT_TRUE(window_exists(game)) << "nothing asked it to end";
	multi_quit_game = 1;
	multi_do_frame();
	EXPECT_FALSE(window_exists(game));
	// The tick takes the request back once served, so the next tick does not act on it again.
	EXPECT_EQ(multi_quit_game, 0);
	Game_wind = before;
}

} // namespace
