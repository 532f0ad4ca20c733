#pragma once
// Writer of the first game's texture list ("bitmaps.tbl", and "bitmaps.bin", the same lines
// scrambled as the text table's). A line holds tokens separated by spaces and tabs, and after
// the first also "="; ";" starts a comment. "$TEXTURES" starts the texture section, in which
// every token is a bitmap name taking the next texture number; any other "$" token ends the
// section, and "$ECLIP" and "$WCLIP" take a texture number each.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

class q1_texture_list {
public:
	// "$TEXTURES", then one line per name (as given, with or without an extension) and a comment.
	void textures(const std::vector<std::string> &names);
	// "$ECLIP" or "$WCLIP" with its fields and the clip's file: one texture number.
	void clip(const std::string &keyword, const std::string &file);
	// Any other "$" section, whose names take no texture number.
	void other_section(const std::string &keyword, const std::vector<std::string> &names);
	// A line as it is.
	void line(const std::string &text) { lines_.push_back(text); }

	const std::vector<std::string> &lines() const { return lines_; }
	// Each texture name as given and the number it was given.
	const std::map<std::string, int> &numbers() const { return numbers_; }
	int next_number() const { return next_; }

	// The file: lines ending in CR LF or LF.
	std::string text(bool crlf = false) const;
	// The same scrambled; empty when a line holds a byte that would scramble to a line end.
	std::optional<std::string> scrambled(bool crlf = false) const;

private:
	std::vector<std::string> lines_;
	std::map<std::string, int> numbers_;
	int next_ = 0;
};

} // namespace qtools
