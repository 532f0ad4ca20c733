/*
 * Gathers the list as lines in memory and joins them on request. textures() and clip() draw on one
 * running number, so the order of calls decides the number a name gets.
 */
#include "q1_texture_list.h"

#include "text_table.h"

namespace qtools {

void q1_texture_list::textures(const std::vector<std::string> &names)
{
	lines_.push_back("$TEXTURES");
	for (const std::string &n : names) {
		lines_.push_back(n + "\t; texture " + std::to_string(next_));
		// A name given twice keeps its last number in the map, though both lines use one up.
		numbers_[n] = next_++;
	}
}

void q1_texture_list::clip(const std::string &keyword, const std::string &file)
{
	lines_.push_back(keyword + " clip_num=" + std::to_string(next_) + " time=1.0 abm_flag=1 " + file);
	++next_;
}

void q1_texture_list::other_section(const std::string &keyword, const std::vector<std::string> &names)
{
	lines_.push_back(keyword);
	for (const std::string &n : names)
		lines_.push_back(n);
}

std::string q1_texture_list::text(bool crlf) const
{
	std::string out;
	for (const std::string &l : lines_)
		out += l + (crlf ? "\r\n" : "\n");
	return out;
}

std::optional<std::string> q1_texture_list::scrambled(bool crlf) const
{
	text_table_options o;
	o.scrambled = true;
	o.crlf = crlf;
	return write_text_table(lines_, o);
}

} // namespace qtools
