/*
 * Keeps the length of each message type in one table and builds single messages from it. The
 * constructor sizes a zero-filled record and stores the type in byte 0; the setters return the
 * message so that calls can be chained, and all write through put, which checks the bounds.
 */
#include "game_message_writer.h"

#include <stdexcept>

namespace qtools {

namespace {

// Types 0 to 87, ten to a line.
constexpr int lengths[GAME_MESSAGE_TYPES] = {
    25, 4,  8,  5,  4,  106, 37, 2,  4,  41,  // 0
    4,  5,  4,  2,  3,  5,   2,  16, 106, 19, // 10
    9,  2,  2,  28, 9,  5,   18, 6,  6,  3,   // 20
    10, 27, 7,  26, 6,  -1,  -1, 55, 12, 26,  // 30
    11, 6,  5,  9,  9,  18,  2,  6,  2,  51,  // 40
    19, 4,  2,  2,  12, 1,   2,  3,  1,  1,   // 50
    3,  2,  12, 4,  2,  3,   3,  7,  5,  2,   // 60
    1,  1,  3,  2,  2,  2,   3,  3,  3,  3,   // 70
    3,  9,  7,  6,  1,  1,   2,  2,           // 80
};

} // namespace

int game_message_length(int type)
{
	return type >= 0 && type < GAME_MESSAGE_TYPES ? lengths[type] : -1;
}

game_message::game_message(int type)
{
	const int len = game_message_length(type);
	// A record needs at least its type byte, so -1 from the table or from an unknown type stops
	// here.
	if (len < 1)
		throw std::invalid_argument("game message type " + std::to_string(type) + " has no length");
	bytes_.assign(static_cast<std::size_t>(len), '\0');
	bytes_[0] = static_cast<char>(type);
}

void game_message::put(int offset, int width, int64_t value)
{
	// Byte 0 is refused so that the type stays as constructed. In a 4-byte message le16 may start
	// at 2 but not at 3.
	if (offset < 1 || offset + width > static_cast<int>(bytes_.size()))
		throw std::out_of_range("game message type " + std::to_string(static_cast<uint8_t>(bytes_[0])) +
		                        ": no room at byte " + std::to_string(offset));
	// Lowest byte first: le16 of 300 (0x12C) stores 0x2C, then 0x01.
	for (int k = 0; k < width; ++k)
		bytes_[static_cast<std::size_t>(offset + k)] = static_cast<char>((value >> (8 * k)) & 0xff);
}

game_message &game_message::u8(int offset, int value)
{
	put(offset, 1, value);
	return *this;
}

game_message &game_message::le16(int offset, int value)
{
	put(offset, 2, value);
	return *this;
}

game_message &game_message::le32(int offset, int64_t value)
{
	put(offset, 4, value);
	return *this;
}

} // namespace qtools
