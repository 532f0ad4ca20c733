#pragma once
// The program's name and version, as the log, the console window and the main menu show them.
#define GAME_TITLE "Quelvor Skarnation v0.0.3"
