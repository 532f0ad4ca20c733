#pragma once
// The pilot list: choosing, creating and deleting pilots. A pilot is the local player's
// callsign, always in lower case, with the pilot files named after it.

// Opens the pilot list: 1 when it opened, 0 when a new pilot was asked for instead or the
// pilot folder could not be searched.
int RegisterPlayer();
// Asks for a new pilot's name and creates the pilot's files: 1, or 0 when cancelled (only when
// allow_abort is set).
int MakeNewPlayerFile(int allow_abort);
// Deletes the single-player and multiplayer saved games of the pilot, ignoring those missing.
void delete_player_saved_games(const char *name);
