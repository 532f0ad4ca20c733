#pragma once
// What start-up reads before the game data, for black-box runs: an empty archive, and a text
// table and the default palette in the program's directory (read like files of the archive).
#include <string>
#include <vector>

#include "harness.h"
#include "palette_file.h"
#include "text_table.h"

constexpr const char *text_table_missing = "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB";

inline void put_startup_data(const harness::sandbox &box, const std::vector<std::string> &lines, bool scrambled = false)
{
	box.write_file("quelvor2.hog", "DHF");
	box.write_file(scrambled ? "quelvor.txb" : "quelvor.tex", *tools::write_text_table(lines, {.scrambled = scrambled}));
	tools::palette_colors pal = tools::cube_palette();
	box.write_file("default.256", tools::write_palette_file(pal, tools::build_fade_table(pal)));
}

inline void put_startup_data(const harness::sandbox &box)
{
	put_startup_data(box, tools::numbered_text_lines(644));
}
