#pragma once
// What start-up reads, for black-box runs: the main archive, with a text table, the default
// palette, the game fonts, the game data file, the sound archive and the bitmap archive inside
// it or in the program's directory (read like files of the archive).
#include <string>
#include <vector>

#include "font_file.h"
#include "ham_writer.h"
#include "harness.h"
#include "hog_writer.h"
#include "palette_file.h"
#include "pig_writer.h"
#include "sound_writer.h"
#include "text_table.h"

constexpr const char *text_table_missing = "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB";

// The writer's smallest whole game data file.
inline std::string game_data_header()
{
	return qtools::write_ham(qtools::minimal_ham()).bytes;
}

// The files start-up needs beside the text table and the palette.
inline std::vector<qtools::hog_file> game_data_files()
{
	return {{"quelvor2.ham", game_data_header()},
	        {"quelvor2.s22", qtools::write_sound_archive({{"laser", qtools::numbered_tone(0, 300)}}).bytes},
	        {"groupa.pig", qtools::write_pig({{.name = "rock", .width = 2, .height = 2, .pixels = {1, 2, 3, 4}}}).bytes}};
}

// The text table (numbered lines unless given), the default palette, the game fonts and the
// game data files, as archive files.
inline std::vector<qtools::hog_file> startup_files(const std::vector<std::string> &lines = qtools::numbered_text_lines(644),
                                                   bool scrambled = false)
{
	qtools::palette_colors pal = qtools::cube_palette();
	std::vector<qtools::hog_file> files = {
		{scrambled ? "quelvor.txb" : "quelvor.tex", *qtools::write_text_table(lines, {.scrambled = scrambled})},
		{"default.256", qtools::write_palette_file(pal, qtools::build_fade_table(pal))}};
	for (auto &[name, bytes] : qtools::game_font_files())
		files.push_back({name, bytes});
	for (qtools::hog_file &f : game_data_files())
		files.push_back(f);
	return files;
}

// Runs on the given X server: past the graphics start-up, the program needs a window.
inline harness::run_options on_display(const harness::xvfb &server)
{
	harness::run_options options;
	options.display = server.display();
	return options;
}

// The same, for a start-up that runs through to the main menu: it is asked to quit there.
inline harness::run_options to_main_menu(const harness::xvfb &server)
{
	harness::run_options options = on_display(server);
	options.quit_when_shown = true;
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
