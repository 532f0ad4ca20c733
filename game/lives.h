#pragma once
// The lives count and the skarned state as game messages. Every sender builds its message in
// multibuf, hands it to multi_send_data and applies the same receiver locally, so the sender
// changes exactly as every other machine does. The lives receivers change the local player's
// count whoever sent them: all players draw on one shared pool.
#include <cstdint>

constexpr uint8_t MULTI_ADD_LIFE = 84;
constexpr uint8_t MULTI_SUBTRACT_LIFE = 85;
constexpr uint8_t MULTI_LIVES_COUNT = 86;
constexpr uint8_t MULTI_SKARNATION = 87;
// The priority the four messages are sent at.
constexpr int LIVES_MESSAGE_PRIORITY = 2;

// The fixed length of one of the four messages, 0 for another type.
int lives_message_length(uint8_t type);

void send_add_life();
void send_subtract_life();
void send_lives_count();
// Toggles the local player's skarned state on every machine.
void send_skarnation();

// The receivers. A count is kept from wrapping: no life is taken at 0, none added at 255.
void do_add_life();
void do_subtract_life();
void do_lives_count(const uint8_t *buf);
void do_no_lives_message();

// One received message of the four: its length when it was one of them and long enough (a bad
// one is dropped but still consumed), 0 when the buffer holds none of them.
int multi_process_lives_message(const uint8_t *buf, int len);
