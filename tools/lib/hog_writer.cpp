/*
 * Lays named files out as a HOG or a movie library in memory, writes the result to disk, and lists
 * where each file's bytes land in a HOG. Both archive builders pass each entry through put_name,
 * which checks it first, so a bad entry throws before the output path is opened. hog_padding and
 * hog_manifest repeat the layout arithmetic of hog_archive, 3 bytes at the start and 17 before
 * each file's data, and have to change together with it.
 */
#include "hog_writer.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

constexpr std::size_t name_bytes = 13;

void check(const hog_file &f)
{
	// A name of 13 characters is refused because it would leave no zero after it, and an inner
	// zero would cut the name short.
	if (f.name.empty() || f.name.size() >= name_bytes || f.name.find('\0') != std::string::npos)
		throw std::invalid_argument("HOG file name must have 1 to 12 characters: \"" + f.name + "\"");
	if (f.data.size() > UINT32_MAX)
		throw std::invalid_argument("HOG file too long: " + f.name);
}

// The entry's name, padded to its 13 bytes.
void put_name(std::string &out, const hog_file &f)
{
	check(f);
	std::string name = f.name;
	name.resize(name_bytes, '\0');
	out += name;
}

} // namespace

std::string hog_archive(const std::vector<hog_file> &files)
{
	std::string out = "DHF";
	for (const hog_file &f : files) {
		put_name(out, f);
		put_le32(out, static_cast<uint32_t>(f.data.size()));
		out += f.data;
	}
	return out;
}

std::string mvl_archive(const std::vector<hog_file> &files)
{
	std::string out = "DMVL";
	put_le32(out, static_cast<uint32_t>(files.size()));
	for (const hog_file &f : files) {
		put_name(out, f);
		put_le32(out, static_cast<uint32_t>(f.data.size()));
	}
	// The data needs a second pass, since the table of all names and lengths comes before it.
	for (const hog_file &f : files)
		out += f.data;
	return out;
}

hog_file hog_padding(const std::vector<hog_file> &files, std::size_t size, const std::string &name)
{
	std::size_t used = 3;
	for (const hog_file &f : files)
		used += name_bytes + 4 + f.data.size();
	const std::size_t entry = name_bytes + 4;
	// Tested before the subtraction below, which is unsigned and would wrap. With no files and a
	// size of 100, 3 + 17 are taken and the padding gets 80 zeros; an exact fit gives an empty
	// file.
	if (used + entry > size)
		throw std::length_error("the archive's files take " + std::to_string(used) + " bytes, " +
		                        std::to_string(used + entry - size) + " more than the " + std::to_string(size) +
		                        " bytes it must have with its padding file");
	hog_file pad{name, std::string(size - used - entry, '\0')};
	check(pad);
	return pad;
}

static void write_bytes(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	// Closing flushes the buffer, so the test after it also catches a write that fails only then.
	out.close();
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

void write_hog(const std::string &path, const std::vector<hog_file> &files)
{
	write_bytes(path, hog_archive(files));
}

void write_mvl(const std::string &path, const std::vector<hog_file> &files)
{
	write_bytes(path, mvl_archive(files));
}

std::string hog_manifest(const std::vector<hog_file> &files)
{
	std::string out = "files " + std::to_string(files.size()) + "\n";
	std::size_t offset = 3;
	for (const hog_file &f : files) {
		// Steps over the entry's head to its data: a first file of 5 bytes is at 20, the second at
		// 20 + 5 + 17 = 42.
		offset += name_bytes + 4;
		out += f.name + " " + std::to_string(f.data.size()) + " " + std::to_string(offset) + "\n";
		offset += f.data.size();
	}
	return out;
}

} // namespace qtools
