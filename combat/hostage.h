#pragma once
// Hostages: flying into one rescues it.
struct object;

// The sound and the game text of a rescue.
constexpr int SOUND_HOSTAGE_RESCUED = 91;
constexpr int TEXT_HOSTAGE_RESCUED = 465;

// A flash, one more hostage on board, the sound (not in demo playback) and the message.
void hostage_rescue(int hostage_number);
