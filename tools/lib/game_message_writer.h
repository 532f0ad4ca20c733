#pragma once
// Game messages as one machine sends them to another: fixed-length records whose first byte is
// the type, numbers little-endian and unaligned. Our own list of the lengths, kept apart from
// the engine's so that a wrong length cannot hide on both sides.
#include <cstdint>
#include <string>

namespace qtools {

constexpr int GAME_MESSAGE_TYPES = 88;

// The length of a message of the type, its type byte included; -1 for the two types that have
// none and for types outside 0 to 87.
int game_message_length(int type);

// One message of its type's length, zero past the type byte until set.
class game_message {
public:
	explicit game_message(int type);  // throws for a type without a length
	game_message &u8(int offset, int value);
	game_message &le16(int offset, int value);
	game_message &le32(int offset, int64_t value);
	const std::string &bytes() const { return bytes_; }

private:
	void put(int offset, int width, int64_t value);
	std::string bytes_;
};

} // namespace qtools
