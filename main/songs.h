#pragma once
// Music.

void songs_uninit();
