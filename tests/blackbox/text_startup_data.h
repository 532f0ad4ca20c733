#pragma once
// What start-up reads before the game data, for black-box runs: the main archive, with a text
// table and the default palette inside it or in the program's directory (read like files of
// the archive).
#include <string>
#include <vector>

#include "harness.h"
#include "hog_writer.h"
#include "palette_file.h"
#include "text_table.h"

constexpr const char *text_table_missing = "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB";

// The text table (numbered lines unless given) and the default palette, as archive files.
inline std::vector<qtools::hog_file> startup_files(const std::vector<std::string> &lines = qtools::numbered_text_lines(644),
                                                   bool scrambled = false)
{
	qtools::palette_colors pal = qtools::cube_palette();
	return {{scrambled ? "quelvor.txb" : "quelvor.tex", *qtools::write_text_table(lines, {.scrambled = scrambled})},
	        {"default.256", qtools::write_palette_file(pal, qtools::build_fade_table(pal))}};
}

// Runs on the given X server: past the graphics start-up, the program needs a window.
inline harness::run_options on_display(const harness::xvfb &server)
{
	harness::run_options options;
	options.display = server.display();
	return options;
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
