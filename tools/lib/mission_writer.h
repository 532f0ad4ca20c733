#pragma once
// Writers of mission files (".mn2", ".msn") and their companion settings files (".mnc"): plain
// text, one "key = value" per line, a key's list lines after it.
//   mission: a title line ("name", "xname" or "zname"), an optional "type" line, "briefing" and
//     "ending" lines, "num_levels" and one level file name per line, "num_secrets" and one
//     "NAME,LEVEL" line per secret level.
//   companion: "key=value" lines, and "num_cam_triggers" with one scroll rate per line.
// Lines are written as given: too long, too many entries, any line end, or none after the last
// line, for the reader's edge cases. A mission's own archive is a HOG of its files.
#include <string>
#include <utility>
#include <vector>

#include "hog_writer.h"

namespace qtools {

enum class text_line_end { lf, cr, crlf };

struct text_options {
	text_line_end end = text_line_end::lf;
	bool last_line_end = true;  // false: the last line has no line end
};

struct mission_secret {
	std::string name;
	int base;  // the level it is entered from
};

struct mission_text {
	std::string title_key = "name";  // "name", "xname" or "zname"
	std::string title;
	std::string type;  // "" no type line, "anarchy", "normal" ...
	std::string briefing, ending;  // "" no line
	std::vector<std::string> levels;
	// Written as the "num_levels" count when set, else the number of levels.
	int levels_announced = -1;
	std::vector<mission_secret> secrets;
	int secrets_announced = -1;
	std::vector<std::string> extra_lines;  // after everything else
};

struct companion_text {
	std::vector<std::pair<std::string, std::string>> settings;  // "key=value", in order
	std::vector<int> cam_triggers;  // when not empty: "num_cam_triggers=N" and a rate per line
	int cam_triggers_announced = -1;
	std::vector<std::string> extra_lines;
};

// The lines, then the text with the chosen line ends.
std::vector<std::string> mission_lines(const mission_text &m);
std::vector<std::string> companion_lines(const companion_text &c);
std::string join_text_lines(const std::vector<std::string> &lines, const text_options &options = {});
std::string write_mission(const mission_text &m, const text_options &options = {});
std::string write_companion(const companion_text &c, const text_options &options = {});

// A mission as a set of files: "NAME.mn2" and "NAME.mnc" (".msn" for a first-game mission) to
// put where missions are looked for, and the files of its own archive "NAME.hog" (none when
// empty).
struct mission_package {
	std::string name;
	bool first_game = false;
	mission_text mission;
	companion_text companion;
	std::vector<hog_file> archive;  // levels, briefings ... of "NAME.hog"
};
std::vector<hog_file> mission_package_files(const mission_package &p, const text_options &options = {});

// What a reader of the mission should find: "mission NAME", "title T" (cut at ";", trimmed, 25
// characters), "type T", "level I NAME" (1 to the count), "secret I NAME BASE" (-1 down).
std::string mission_manifest(const std::string &name, const mission_text &m);

} // namespace qtools
