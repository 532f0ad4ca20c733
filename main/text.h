#pragma once
// The game text table: the user-visible texts of the data archive, by number.

constexpr int N_TEXT_STRINGS = 649;

// The texts by number; every entry points to a terminated text once load_text has run.
extern char *Text_string[N_TEXT_STRINGS];

void load_text();
void free_text();
