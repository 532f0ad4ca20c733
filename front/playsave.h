#pragma once
// Pilot files.

int read_player_file();
int write_player_file();
