#pragma once
// Gameplay variants of network games.

// The network game's "Q1 style weapons": the first game's data is read once, on the first new
// ship. Reading it comes with the network game's work; until then nothing changes.
void init_q1_stuff();

// The first new ship of a game with the first game's weapons reads its data: 1 until then.
extern int q1_first_time;
