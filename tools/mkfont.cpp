// mkfont KIND [-scale N] [-small] OUT: writes one of our fonts (KIND fixed, proportional,
// kerned or color; -small puts arrows in place of the menu symbols) and prints its manifest.
// mkfont game DIR: writes the ten game font files into DIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "font_file.h"

static bool write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary);
	out << bytes;
	if (!out) {
		std::fprintf(stderr, "mkfont: cannot write %s\n", path.c_str());
		return false;
	}
	return true;
}

static int usage()
{
	std::fprintf(stderr, "usage: mkfont fixed|proportional|kerned|color [-scale N] [-small] OUT\n       mkfont game DIR\n");
	return 2;
}

int main(int argc, char **argv)
{
	if (argc < 3)
		return usage();
	const std::string kind = argv[1];
	if (kind == "game") {
		if (argc != 3)
			return usage();
		for (const auto &[name, bytes] : qtools::game_font_files()) {
			if (!write_file(std::string(argv[2]) + "/" + name, bytes))
				return 1;
			std::printf("%s %zu\n", name.c_str(), bytes.size());
		}
		return 0;
	}
	qtools::font_kind k;
	if (kind == "fixed")
		k = qtools::font_kind::fixed;
	else if (kind == "proportional")
		k = qtools::font_kind::proportional;
	else if (kind == "kerned")
		k = qtools::font_kind::kerned;
	else if (kind == "color")
		k = qtools::font_kind::color;
	else
		return usage();
	int scale = 1;
	qtools::font_symbols symbols = qtools::font_symbols::menus;
	int i = 2;
	for (; i < argc - 1; ++i) {
		if (!std::strcmp(argv[i], "-scale") && i + 1 < argc - 1)
			scale = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "-small"))
			symbols = qtools::font_symbols::small;
		else
			return usage();
	}
	if (scale < 1 || scale > 8)
		return usage();
	qtools::font_design font = qtools::design_font(k, scale, symbols);
	if (!write_file(argv[argc - 1], qtools::write_font_file(font)))
		return 1;
	std::fputs(qtools::font_manifest(font).c_str(), stdout);
	return 0;
}
