#pragma once
// The netgame profile ".ngp": the settings the pilot last hosted a network game with, one
// "key=value" line each, keys matched with case.

struct netgame_info;

// The netgame profile of the current pilot, over the host's defaults in the record.
void read_netgame_profile(netgame_info *netgame);
void write_netgame_profile(netgame_info *netgame);
