#pragma once
// Movie subtitles: a text file of lines "FIRST LAST TEXT" (frame numbers and the text shown from
// the first frame to the last), ";" starting a comment line, or the same file scrambled as
// ".txb". They are loaded by the caller before a movie and freed after it.
// Reads through the file layer and the text table's unscrambling; draws with the game fonts.
#include <cstdint>

constexpr int MAX_SUBTITLES = 500;

struct subtitle {
	int16_t first_frame, last_frame;
	const char *text;  // inside the loaded file's text
};

// The loaded subtitles in file order, and how many there are.
extern subtitle Subtitles[MAX_SUBTITLES];
extern int Num_subtitles;

// Loads the file, or the same name with ".txb" when it is missing. Nothing is loaded unless the
// configuration asks for movie subtitles. 1 when subtitles were loaded.
int init_subtitles(const char *filename);
void close_subtitles();
// Draws the subtitles of frame number frame_num at the bottom of the current canvas; frame 0
// starts again from the first. More than three at once is fatal.
void draw_subtitles(int frame_num);
