/*
 * Turns mission and companion settings held in memory into text, and into the named files of a
 * package. A description first becomes a list of lines, which join_text_lines then makes into one
 * string with the chosen line end. mission_package_files runs both texts through that path and
 * packs the archive when there is one. mission_manifest works from the same mission data but
 * writes the expected reading result instead of the mission text.
 */
#include "mission_writer.h"

#include <cctype>
#include <stdexcept>

namespace qtools {

std::vector<std::string> mission_lines(const mission_text &m)
{
	std::vector<std::string> out;
	out.push_back(m.title_key + " = " + m.title);
	if (!m.type.empty())
		out.push_back("type = " + m.type);
	if (!m.briefing.empty())
		out.push_back("briefing = " + m.briefing);
	if (!m.ending.empty())
		out.push_back("ending = " + m.ending);
	// A count of zero or more overrides the real one, so 5 announced with two names writes
	// "num_levels = 5" and then two lines.
	out.push_back("num_levels = " + std::to_string(m.levels_announced >= 0 ? m.levels_announced : static_cast<int>(m.levels.size())));
	out.insert(out.end(), m.levels.begin(), m.levels.end());
	// An announced 0 still writes "num_secrets = 0" for an empty list; -1 with no secrets writes
	// nothing.
	if (!m.secrets.empty() || m.secrets_announced >= 0) {
		out.push_back("num_secrets = " +
		              std::to_string(m.secrets_announced >= 0 ? m.secrets_announced : static_cast<int>(m.secrets.size())));
		for (const mission_secret &s : m.secrets)
			out.push_back(s.name + "," + std::to_string(s.base));
	}
	out.insert(out.end(), m.extra_lines.begin(), m.extra_lines.end());
	return out;
}

std::vector<std::string> companion_lines(const companion_text &c)
{
	std::vector<std::string> out;
	for (const auto &[key, value] : c.settings)
		out.push_back(key + "=" + value);
	if (!c.cam_triggers.empty() || c.cam_triggers_announced >= 0) {
		out.push_back("num_cam_triggers=" + std::to_string(c.cam_triggers_announced >= 0 ? c.cam_triggers_announced
		                                                                                  : static_cast<int>(c.cam_triggers.size())));
		for (int rate : c.cam_triggers)
			out.push_back(std::to_string(rate));
	}
	out.insert(out.end(), c.extra_lines.begin(), c.extra_lines.end());
	return out;
}

std::string join_text_lines(const std::vector<std::string> &lines, const text_options &options)
{
	const char *end = options.end == text_line_end::lf ? "\n" : options.end == text_line_end::cr ? "\r" : "\r\n";
	std::string out;
	for (std::size_t i = 0; i < lines.size(); ++i) {
		out += lines[i];
		// Without last_line_end, line ends stand between lines alone; an empty list gives an empty
		// string either way.
		if (i + 1 < lines.size() || options.last_line_end)
			out += end;
	}
	return out;
}

std::string write_mission(const mission_text &m, const text_options &options)
{
	return join_text_lines(mission_lines(m), options);
}

std::string write_companion(const companion_text &c, const text_options &options)
{
	return join_text_lines(companion_lines(c), options);
}

std::vector<hog_file> mission_package_files(const mission_package &p, const text_options &options)
{
	// The name becomes the stem of the file names, so a path would end up inside them.
	if (p.name.empty() || p.name.find('/') != std::string::npos)
		throw std::invalid_argument("a mission needs a plain name: \"" + p.name + "\"");
	std::vector<hog_file> files = {
		{p.name + (p.first_game ? ".msn" : ".mn2"), write_mission(p.mission, options)},
		{p.name + ".mnc", write_companion(p.companion, options)},
	};
	if (!p.archive.empty())
		files.push_back({p.name + ".hog", hog_archive(p.archive)});
	return files;
}

std::string mission_manifest(const std::string &name, const mission_text &m)
{
	// With no ";" find returns npos, and substr then keeps the whole title.
	std::string title = m.title.substr(0, m.title.find(';'));
	// The cast matters because std::isspace is undefined for negative char values.
	while (!title.empty() && std::isspace(static_cast<unsigned char>(title.back())))
		title.pop_back();
	title = title.substr(0, 25);
	std::string out = "mission " + name + "\ntitle " + title + "\n";
	if (!m.type.empty())
		out += "type " + m.type + "\n";
	for (std::size_t i = 0; i < m.levels.size(); ++i)
		out += "level " + std::to_string(i + 1) + " " + m.levels[i] + "\n";
	// Secrets count down: the first is -1, the second -2.
	for (std::size_t i = 0; i < m.secrets.size(); ++i)
		out += "secret -" + std::to_string(i + 1) + " " + m.secrets[i].name + " " + std::to_string(m.secrets[i].base) + "\n";
	return out;
}

} // namespace qtools
