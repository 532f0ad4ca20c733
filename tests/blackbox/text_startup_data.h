#pragma once
// What start-up reads before the game data, for black-box runs: the main archive, with a text
// table, the default palette and the game fonts inside it or in the program's directory (read
// like files of the archive).
#include <string>
#include <vector>

#include "font_file.h"
#include "harness.h"
#include "hog_writer.h"
#include "palette_file.h"
#include "text_table.h"

constexpr const char *text_table_missing = "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB";

// The text table (numbered lines unless given), the default palette and the game fonts, as
// archive files.
inline std::vector<qtools::hog_file> startup_files(const std::vector<std::string> &lines = qtools::numbered_text_lines(644),
                                                   bool scrambled = false)
{
	qtools::palette_colors pal = qtools::cube_palette();
	std::vector<qtools::hog_file> files = {
		{scrambled ? "quelvor.txb" : "quelvor.tex", *qtools::write_text_table(lines, {.scrambled = scrambled})},
		{"default.256", qtools::write_palette_file(pal, qtools::build_fade_table(pal))}};
	for (auto &[name, bytes] : qtools::game_font_files())
		files.push_back({name, bytes});
	return files;
}

inline void put_startup_data(const harness::sandbox &box, const std::vector<std::string> &lines = qtools::numbered_text_lines(644),
                             bool scrambled = false, bool in_archive = false)
{
	std::vector<qtools::hog_file> files = startup_files(lines, scrambled);
	if (in_archive) {
		box.write_file("quelvor2.hog", qtools::hog_archive(files));
		return;
	}
	box.write_file("quelvor2.hog", "DHF");
	for (const qtools::hog_file &f : files)
		box.write_file(f.name, f.data);
}
