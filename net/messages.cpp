/*
 * Checks multiplayer messages against one table and passes them on: received ones to their
 * handler, outgoing ones to the transport hook. A received buffer may hold several messages;
 * multi_process_bigdata cuts it up by the table's lengths and gives the pieces to
 * multi_process_data, which tests length, game state, sender and indexes before it calls the row's
 * handler. Handlers therefore index game arrays with the bytes their row describes without testing
 * them again. The send functions hold the caller to the same lengths, so a changed row alters both
 * directions at once.
 */
#include "net/messages.h"

#include <array>
#include <cstring>

#include "combat/ai.h"
#include "data/gamedata.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "game/game.h"
#include "net/multi.h"
#include "util/console.h"
#include "util/error.h"
#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/player.h"
#include "world/segment.h"
#include "world/switch.h"
#include "world/wall.h"

int multi_protocol = MULTI_PROTOCOL_UDP;
// Takes the outgoing messages; while it is null they are checked and then dropped.
void (*Multi_send_data_seam)(const uint8_t *buf, int len, int to_player, int priority) = nullptr;

namespace {

// Builds a little-endian number of 1 to 4 bytes, starting from the highest byte. The bytes FF FF
// give 65535 unsigned; signed, bit 15 is set, the upper 16 bits are filled in and the result is
// -1. Width 4 skips the fill, as a shift by 32 is undefined.
int32_t read_le(const uint8_t *p, int width, bool is_signed)
{
	uint32_t v = 0;
	for (int i = width - 1; i >= 0; --i)
		v = v << 8 | p[i];
	if (is_signed && width < 4 && (v & (1u << (8 * width - 1))))
		v |= ~0u << (8 * width);
	return static_cast<int32_t>(v);
}

// The handlers small enough to need no module of their own.
void do_stolen_items(const uint8_t *buf, int)
{
	// Handlers are not given a length, so it is taken from the table; multi_process_data has made
	// sure that many bytes are there.
	multi_do_stolen_items(buf, message_length[MULTI_STOLEN_ITEMS]);
}

void do_heartbeat(const uint8_t *buf, int)
{
	ThisLevelTime = read_le(buf + 1, 4, true);
}

// One byte per player after the type byte; the row's length of 9 has room for eight.
void do_kill_goal_counts(const uint8_t *buf, int)
{
	for (int i = 0; i < MAX_PLAYERS; ++i)
		Players[i].kill_goal_count = buf[1 + i];
}

// The row's trigger field has been checked against Num_triggers, so buf[1] can index Triggers
// here.
void do_start_trigger(const uint8_t *buf, int)
{
	// The sender has already crossed it.
	Triggers[buf[1]].flags |= TF_DISABLED;
}

void do_flags(const uint8_t *buf, int)
{
	// The host may send this on behalf of another player, so it can name the local one, whose own
	// flags are kept. The row's sender check has already limited buf[1] to players in the game.
	if (buf[1] != Player_num)
		Players[buf[1]].flags = static_cast<uint32_t>(read_le(buf + 2, 4, false));
}

void do_spec_flags(const uint8_t *buf, int)
{
	if (buf[1] != Player_num)
		Players[buf[1]].spectator_flags = static_cast<uint32_t>(read_le(buf + 2, 4, false));
}

void do_msgsend_state(const uint8_t *buf, int)
{
	multi_sending_message[buf[1]] = buf[2];
}

// 84 to 87 keep their own checks.
void do_lives_message(const uint8_t *buf, int)
{
	// Four types share this handler, so the type byte picks the length: 1 for type 84, 2 for type
	// 86.
	multi_process_lives_message(buf, message_length[buf[0]]);
}

using I = multi_index;
// These helpers describe one index inside a message: where it starts, its width in bytes, whether
// it is signed, what it must name, and how many follow one another.
constexpr multi_field u8(uint8_t offset, I what)
{
	return {offset, 1, false, what, 1};
}
// A count makes it an array: s16(26, I::object, 40) covers bytes 26 to 105, which just fills a
// message of 106.
constexpr multi_field s16(uint8_t offset, I what, uint8_t count = 1)
{
	return {offset, 2, true, what, count};
}
// Read unsigned, FF FF is 65535 and not -1, so it cannot pass as the -1 that the object checks
// accept.
constexpr multi_field u16(uint8_t offset, I what)
{
	return {offset, 2, false, what, 1};
}
constexpr multi_field s32(uint8_t offset, I what)
{
	return {offset, 4, true, what, 1};
}

constexpr bool HOST = true, ANY = false;  // who may send it
constexpr bool EXIT = true, PLAY = false; // whether the exit sequence lets it through

// A row without name or handler: multi_process_data drops it silently. Its length still matters,
// as multi_process_bigdata needs it to step over the message; a length of -1 makes the walk stop
// there instead.
constexpr multi_message_row reserved(uint8_t type, int32_t length)
{
	return {type, nullptr, length, ANY, PLAY, 0, 0, {}, nullptr};
}

} // namespace

// Indexed by the message's first byte, so rows must stay in type order. The length counts that
// type byte too. After it come who may send the message, whether it is let through in the exit
// sequence, the place of the sender's number (zeros when there is none to check), the indexes to
// check and the handler. A named row with a null handler is checked, logged and dropped.
constexpr multi_message_row multi_message_table[MULTI_MESSAGE_TYPES] = {
    {0, "MULTI_POSITION", 25, ANY, PLAY, 1, 1, {}, nullptr},
    {1, "MULTI_REAPPEAR", 4, ANY, PLAY, 1, 1, {s16(2, I::object)}, nullptr},
    {2, "MULTI_FIRE", 8, ANY, PLAY, 1, 1, {u8(2, I::weapon), s16(6, I::object)}, nullptr},
    {3, "MULTI_KILL", 5, ANY, EXIT, 0, 0, {}, nullptr},
    {4, "MULTI_REMOBJ", 4, ANY, PLAY, 0, 0, {s16(1, I::object)}, nullptr},
    {5, "MULTI_PLAYER_EXPLODE", 106, ANY, PLAY, 1, 1, {u8(25, I::created_count), s16(26, I::object, 40)}, nullptr},
    {6, "MULTI_MESSAGE", 37, ANY, PLAY, 1, 1, {}, nullptr},
    {7, "MULTI_QUIT", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {8, "MULTI_PLAY_SOUND", 4, ANY, PLAY, 1, 1, {u8(2, I::sound)}, nullptr},
    reserved(9, 41),
    {10, "MULTI_CONTROLCEN_DESTROY", 4, ANY, PLAY, 0, 0, {s16(1, I::level_object)}, nullptr},
    {11, "MULTI_CLAIM_ROBOT", 5, ANY, PLAY, 1, 1, {s16(2, I::object)}, nullptr},
    reserved(12, 4),
    {13, "MULTI_CLOAK", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {14, "MULTI_ENDLEVEL_START", 3, ANY, PLAY, 1, 1, {}, nullptr},
    {15, "MULTI_DOOR_OPEN", 5, ANY, PLAY, 0, 0, {u16(1, I::segment), u8(3, I::side)}, nullptr},
    {16, "MULTI_CREATE_EXPLOSION", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {17, "MULTI_CONTROLCEN_FIRE", 16, ANY, PLAY, 0, 0, {s16(14, I::level_object)}, nullptr},
    {18, "MULTI_PLAYER_DROP", 106, ANY, PLAY, 1, 1, {u8(25, I::created_count), s16(26, I::object, 40)}, nullptr},
    {19, "MULTI_CREATE_POWERUP", 19, ANY, PLAY, 1, 1,
     {u8(2, I::powerup), s16(3, I::segment), s16(5, I::object)}, nullptr},
    reserved(20, 9),
    {21, "MULTI_DECLOAK", 2, ANY, PLAY, 1, 1, {}, nullptr},
    reserved(22, 2),
    {23, "MULTI_ROBOT_POSITION", 28, ANY, PLAY, 1, 1, {s16(2, I::object)}, nullptr},
    {24, "MULTI_ROBOT_EXPLODE", 9, ANY, PLAY, 1, 1, {s16(2, I::object), s16(5, I::object)}, nullptr},
    {25, "MULTI_RELEASE_ROBOT", 5, ANY, PLAY, 1, 1, {s16(2, I::object)}, nullptr},
    {26, "MULTI_ROBOT_FIRE", 18, ANY, PLAY, 1, 1, {s16(2, I::object)}, nullptr},
    {27, "MULTI_SCORE", 6, ANY, PLAY, 1, 1, {}, nullptr},
    {28, "MULTI_CREATE_ROBOT", 6, ANY, PLAY, 1, 1,
     {u8(2, I::robot_maker), s16(3, I::object), u8(5, I::robot_type)}, nullptr},
    {29, "MULTI_TRIGGER", 3, ANY, PLAY, 1, 1, {u8(2, I::trigger)}, nullptr},
    // The segment and second object are the action's own: the handler checks them per action.
    {30, "MULTI_BOSS_ACTIONS", 10, ANY, PLAY, 1, 1, {u16(2, I::level_object)}, nullptr},
    {31, "MULTI_CREATE_ROBOT_POWERUPS", 27, ANY, PLAY, 1, 1, {s16(5, I::segment), s16(19, I::object, 4)}, nullptr},
    {32, "MULTI_HOSTAGE_DOOR_STATUS", 7, ANY, PLAY, 0, 0, {u16(1, I::wall)}, nullptr},
    {33, "MULTI_SAVE_GAME", 26, HOST, PLAY, 0, 0, {u8(1, I::save_slot)}, nullptr},
    {34, "MULTI_RESTORE_GAME", 6, HOST, PLAY, 0, 0, {u8(1, I::save_slot)}, nullptr},
    reserved(35, -1),
    reserved(36, -1),
    {37, "MULTI_DROP_MARKER", 55, ANY, PLAY, 1, 1, {u8(2, I::marker_slot)}, nullptr},
    {38, "MULTI_DROP_WEAPON", 12, ANY, PLAY, 2, 2, {u8(1, I::powerup), s16(4, I::object)}, nullptr},
    {39, "MULTI_GUIDED", 26, ANY, PLAY, 1, 1, {}, nullptr},
    {40, "MULTI_STOLEN_ITEMS", 11, ANY, PLAY, 0, 0, {}, do_stolen_items},
    {41, "MULTI_WALL_STATUS", 6, ANY, PLAY, 0, 0, {s16(1, I::wall)}, nullptr},
    {42, "MULTI_HEARTBEAT", 5, ANY, PLAY, 0, 0, {}, do_heartbeat},
    {43, "MULTI_KILL_GOAL_COUNTS", 9, HOST, PLAY, 0, 0, {}, do_kill_goal_counts},
    {44, "MULTI_SEISMIC", 9, ANY, PLAY, 0, 0, {}, nullptr},
    {45, "MULTI_LIGHT", 18, ANY, PLAY, 0, 0, {s32(1, I::segment)}, nullptr},
    {46, "MULTI_START_TRIGGER", 2, HOST, PLAY, 0, 0, {u8(1, I::trigger)}, do_start_trigger},
    {47, "MULTI_FLAGS", 6, ANY, PLAY, 1, 1, {}, do_flags},
    {48, "MULTI_DROP_BLOB", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {49, "MULTI_POWCAP_UPDATE", 51, ANY, PLAY, 0, 0, {}, nullptr},
    {50, "MULTI_ACTIVE_DOOR", 19, ANY, PLAY, 0, 0, {u8(1, I::door_slot), u8(2, I::door_count)}, nullptr},
    {51, "MULTI_SOUND_FUNCTION", 4, ANY, EXIT, 1, 1, {u8(3, I::sound)}, nullptr},
    {52, "MULTI_CAPTURE_BONUS", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {53, "MULTI_GOT_FLAG", 2, ANY, PLAY, 1, 1, {}, nullptr},
    {54, "MULTI_DROP_FLAG", 12, ANY, PLAY, 2, 2, {u8(1, I::powerup), s16(4, I::object)}, nullptr},
    reserved(55, 1),
    {56, "MULTI_FINISH_GAME", 2, ANY, EXIT, 1, 1, {}, nullptr},
    {57, "MULTI_RANKING", 3, ANY, PLAY, 1, 1, {}, nullptr},
    reserved(58, 1),
    reserved(59, 1),
    {60, "MULTI_ORB_BONUS", 3, ANY, PLAY, 1, 1, {}, nullptr},
    {61, "MULTI_GOT_ORB", 2, ANY, PLAY, 1, 1, {}, nullptr},
    reserved(62, 12),
    {63, "MULTI_PLAY_BY_PLAY", 4, ANY, PLAY, 0, 0, {u8(2, I::player), u8(3, I::player)}, nullptr},
    {64, "MULTI_BOUNTY", 2, HOST, PLAY, 0, 0, {u8(1, I::player)}, nullptr},
    {65, "MULTI_MSGSEND_STATE", 3, ANY, EXIT, 1, 1, {}, do_msgsend_state},
    {66, "MULTI_GMODE_UPDATE", 3, HOST, EXIT, 0, 0, {u8(2, I::player)}, nullptr},
    {67, "MULTI_KILL_HOST", 7, HOST, EXIT, 0, 0, {u8(1, I::player), u8(6, I::player)}, nullptr},
    {68, "MULTI_KILL_CLIENT", 5, ANY, EXIT, 1, 1, {}, nullptr},
    {69, "MULTI_RETURN_BONUS", 2, ANY, PLAY, 1, 1, {}, nullptr},
    reserved(70, 1),
    reserved(71, 1),
    reserved(72, 3),
    reserved(73, 2),
    reserved(74, 2),
    reserved(75, 2),
    {76, "MULTI_KILLSTREAK", 3, ANY, PLAY, 0, 0, {u8(2, I::player)}, nullptr},
    {77, "MULTI_LAST_KILLED", 3, ANY, PLAY, 0, 0, {u8(2, I::player)}, nullptr},
    {78, "MULTI_SPEC_STATUS", 3, ANY, PLAY, 1, 1, {}, nullptr},
    {79, "MULTI_NO_LONGER_SPECTATING_YOU", 3, ANY, PLAY, 1, 1, {u8(2, I::player)}, nullptr},
    {80, "MULTI_SPECTATING_YOU", 3, ANY, PLAY, 1, 1, {u8(2, I::player)}, nullptr},
    {81, "MULTI_NEW_KILL_HOST", 9, HOST, PLAY, 0, 0, {u8(1, I::player), u8(6, I::player)}, nullptr},
    {82, "MULTI_NEW_KILL_CLIENT", 7, ANY, PLAY, 1, 1, {}, nullptr},
    {83, "MULTI_SPEC_FLAGS", 6, ANY, PLAY, 1, 1, {}, do_spec_flags},
    {84, "MULTI_ADD_LIFE", 1, ANY, EXIT, 0, 0, {}, do_lives_message},
    {85, "MULTI_SUBTRACT_LIFE", 1, ANY, EXIT, 0, 0, {}, do_lives_message},
    {86, "MULTI_LIVES_COUNT", 2, ANY, EXIT, 0, 0, {}, do_lives_message},
    {87, "MULTI_SKARNATION", 2, ANY, EXIT, 1, 1, {}, do_lives_message},
};

namespace {

// Derives message_length from the table at compile time, so that the lengths used for sending and
// for splitting cannot drift from the rows.
constexpr std::array<int32_t, MULTI_MESSAGE_TYPES> lengths_of_table()
{
	std::array<int32_t, MULTI_MESSAGE_TYPES> out{};
	for (int i = 0; i < MULTI_MESSAGE_TYPES; ++i)
		out[i] = multi_message_table[i].length;
	return out;
}

// Fails the build when a row could make the checks read outside its message or be found under the
// wrong type. In row 5 the array ends at 26 + 2 * 40 = 106, exactly the length; one more element
// would be refused.
constexpr bool table_is_sound()
{
	for (int i = 0; i < MULTI_MESSAGE_TYPES; ++i) {
		const multi_message_row &r = multi_message_table[i];
		// A nameless row is dropped before its handler is looked at, so a handler there would
		// never run.
		if (r.type != i || (!r.name && r.handler))
			return false;
		if (r.sender_width && r.sender_offset + r.sender_width > r.length)
			return false;
		// Unused field places have a count of 0 and are passed over.
		for (const multi_field &f : r.fields)
			if (f.count && f.offset + f.width * f.count > r.length)
				return false;
	}
	return true;
}
static_assert(table_is_sound(), "rows in type order, fields inside their message");

// Gives the word used in the log when an index is refused; a new kind needs a case here and in
// index_valid.
const char *index_name(multi_index what)
{
	switch (what) {
	case I::player: return "player";
	case I::object: return "object";
	case I::level_object: return "level object";
	case I::segment: return "segment";
	case I::side: return "side";
	case I::trigger: return "trigger";
	case I::wall: return "wall";
	case I::weapon: return "weapon";
	case I::powerup: return "powerup";
	case I::robot_type: return "robot type";
	case I::robot_maker: return "robot maker";
	case I::marker_slot: return "marker slot";
	case I::save_slot: return "save slot";
	case I::door_slot: return "door slot";
	case I::door_count: return "door count";
	case I::sound: return "sound";
	case I::created_count: return "created count";
	}
	return "number";
}

// Also bounds by MAX_PLAYERS, so that the player arrays stay in range whatever N_players holds.
bool in_game(int pnum)
{
	return pnum >= 0 && pnum < MAX_PLAYERS && pnum < N_players;
}

// Tells whether a received number may be used as the given kind of index. Limits such as Num_walls
// are read at the time of the call, so the answer depends on the level and game data then loaded.
bool index_valid(multi_index what, int32_t n)
{
	switch (what) {
	case I::player: return in_game(n);
	// Any place in the object array will do, even one above Highest_object_index, where
	// level_object stops. Both accept -1, so a handler must be ready for it before indexing.
	case I::object: return n >= -1 && n < MAX_OBJECTS;
	case I::level_object: return n >= -1 && n <= Highest_object_index;
	case I::segment: return n >= 0 && n <= Highest_segment_index;
	case I::side: return n >= 0 && n < MAX_SIDES_PER_SEGMENT;
	case I::trigger: return n >= 0 && n < Num_triggers;
	case I::wall: return n >= 0 && n < Num_walls;
	// Three separate ranges: primary weapons from 0, secondary weapons from 100, and the single
	// value 127. The numbers between them are refused.
	case I::weapon:
		return (n >= 0 && n < MAX_PRIMARY_WEAPONS) || (n >= 100 && n < 100 + MAX_SECONDARY_WEAPONS) || n == 127;
	case I::powerup: return n >= 0 && n < N_powerup_types;
	case I::robot_type: return n >= 0 && n < N_robot_types;
	case I::robot_maker: return n >= 0 && n < Num_robot_centers;
	case I::marker_slot: return n == 0 || n == 1;
	case I::save_slot: return n >= 0 && n <= 9;
	case I::door_slot: return n >= 0 && n < MAX_DOORS;
	case I::door_count: return n >= 0 && n <= MAX_DOORS;
	case I::sound: return n >= 0 && n < MAX_SOUNDS;
	// A count and not an index, so the maximum itself is allowed, as with door_count.
	case I::created_count: return n >= 0 && n <= MAX_NET_CREATE_OBJECTS;
	}
	// A kind without a case is refused, so a forgotten one blocks its messages and does not let
	// them through unchecked.
	return false;
}

// The checks every outgoing message passes; fatal, as a wrong message is the sender's fault.
void check_outgoing(const char *who, const uint8_t *buf, int len)
{
	// The type is tested before it indexes message_length. The buffer must hold at least its type
	// byte, which is read before len is looked at.
	const int type = buf[0];
	if (type > MULTI_MAX_TYPE)
		Error("%s: Illegal packet type %i\n", who, type);
	if (len != message_length[type])
		Error("%s: Packet type %i length: %i, expected: %i\n", who, type, len, message_length[type]);
}

} // namespace

constexpr std::array<int32_t, MULTI_MESSAGE_TYPES> message_length = lengths_of_table();

// Reads by the row's offsets without a length of its own: the caller must have checked the type
// and that the whole message is there, as multi_process_data does. One bad index refuses the
// message.
bool multi_message_indexes_valid(const uint8_t *buf)
{
	const multi_message_row &row = multi_message_table[buf[0]];
	for (const multi_field &f : row.fields)
		for (int k = 0; k < f.count; ++k) {
			// Element k lies k widths after the first: the four objects of row 31 are read at 19,
			// 21, 23 and 25. The row's full count is checked, so in rows 5 and 18 all 40 places
			// must hold valid numbers, even those beyond the created count.
			const int32_t n = read_le(buf + f.offset + k * f.width, f.width, f.is_signed);
			if (!index_valid(f.what, n)) {
				con_printf(CON_DEBUG, "multi_process_data: type %d names %s %d, which is not in the game\n", row.type,
				           index_name(f.what), n);
				return false;
			}
		}
	return true;
}

// Runs the checks from cheap to specific, and the order matters: the type before the table is
// indexed, the length before the body is read, and sender and indexes before the handler changes
// the game. A message that fails is dropped without an error to the caller.
void multi_process_data(const uint8_t *buf, int len, int originator)
{
	if (len < 1 || buf[0] > MULTI_MAX_TYPE)
		return;
	const multi_message_row &row = multi_message_table[buf[0]];
	// A longer buffer is accepted and its extra bytes are ignored; rows of length -1 are refused
	// whatever len is.
	if (row.length < 1 || len < row.length) {
		con_printf(CON_DEBUG, "multi_process_data: type %d of %d bytes, dropped\n", buf[0], len);
		return;
	}
	if (Endlevel_sequence && !row.in_exit_sequence)
		return;
	if (!row.name)
		return;
	if (!in_game(originator)) {
		con_printf(CON_DEBUG, "multi_process_data: type %d from player %d, who is not in the game\n", row.type,
		           originator);
		return;
	}
	// Player 0 is the host.
	if (row.host_only && originator != 0) {
		con_printf(CON_DEBUG, "multi_process_data: type %d from player %d, only the host sends it\n", row.type,
		           originator);
		return;
	}
	// The host speaks for the others when it brings a joining player up to date, but only for
	// players in the game.
	if (row.sender_width) {
		// Player 2 naming player 3 is dropped, while player 0 naming player 3 passes if there are
		// at least four players.
		const int named = read_le(buf + row.sender_offset, row.sender_width, false);
		if (originator == 0 ? !in_game(named) : named != originator) {
			con_printf(CON_DEBUG, "multi_process_data: type %d from player %d names player %d\n", row.type,
			           originator, named);
			return;
		}
	}
	if (!multi_message_indexes_valid(buf))
		return;
	if (!row.handler) {
		con_printf(CON_DEBUG, "multi_process_data: type %d (%s) is not handled in this game\n", row.type, row.name);
		return;
	}
	row.handler(buf, originator);
}

// Walks the messages packed one after another. With a type 42 of 5 bytes and a type 46 of 2, it
// handles offsets 0 and 5 and ends at 7.
void multi_process_bigdata(const uint8_t *buf, int len, int originator)
{
	int offset = 0;
	while (offset < len) {
		const int type = buf[offset];
		// Without a length the start of the next message is unknown, so the rest of the buffer is
		// given up; messages before this one have already been processed. Refusing lengths below 1
		// also makes sure that offset moves forward.
		if (type > MULTI_MAX_TYPE || message_length[type] < 1) {
			con_printf(CON_DEBUG, "multi_process_bigdata: Invalid packet type %d!\n", type);
			return;
		}
		const int end = offset + message_length[type];
		if (end > len) {
			con_printf(CON_DEBUG, "multi_process_bigdata: packet type %d too short (%d>%d)!\n", type, end, len);
			return;
		}
		// A message dropped in there does not stop the walk, as the next offset comes from the
		// table alone.
		multi_process_data(buf + offset, message_length[type], originator);
		offset = end;
	}
}

// The message is checked before the game mode, so a wrong type or length is fatal outside network
// games as well.
void net::multi_send_data(const uint8_t *buf, int len, int priority)
{
	check_outgoing("multi_send_data", buf, len);
	if (!(Game_mode & GAME_MODE_NETWORK))
		return;
	if (multi_protocol != MULTI_PROTOCOL_UDP)
		Error("Protocol handling missing in multi_send_data\n");
	// The transport drops what the local exit sequence would send.
	if (Endlevel_sequence)
		return;
	// The -1 stands where multi_send_data_direct passes a player number: this message is for no
	// single player.
	if (Multi_send_data_seam)
		Multi_send_data_seam(buf, len, -1, priority);
}

// Sends to one player, under the same type and length checks as multi_send_data. Unlike that
// function it does not look at Endlevel_sequence, so its messages reach the hook during the exit
// sequence too.
void multi_send_data_direct(const uint8_t *buf, int len, int player, int priority)
{
	check_outgoing("multi_send_data_direct", buf, len);
	if (player < 0 || player >= MAX_PLAYERS)
		Error("multi_send_data_direct: Illegal player num: %i\n", player);
	if (!(Game_mode & GAME_MODE_NETWORK))
		return;
	if (multi_protocol != MULTI_PROTOCOL_UDP)
		Error("Protocol handling missing in multi_send_data_direct\n");
	// One end must be the host: player 0 may send to any slot, player 2 to player 0 but not to
	// player 3.
	if (Player_num != 0 && player != 0)
		Error("Client sent direct data to non-Host in net_udp_send_mdata_direct()!\n");
	if (Multi_send_data_seam)
		Multi_send_data_seam(buf, len, player, priority);
}
