#pragma once
// Writers of HOG archives and movie libraries. A HOG is "DHF", then for each file a 13-byte
// zero-padded name, its length as a 32-bit little-endian number, and its bytes.
#include <string>
#include <vector>

namespace qtools {

struct hog_file {
	std::string name;  // 1 to 12 characters, so that a terminator fits the 13 bytes
	std::string data;
};

// The archive's bytes. Throws std::invalid_argument for a name that does not fit or a file too
// long for its 32-bit length.
std::string hog_archive(const std::vector<hog_file> &files);

// The file that, put last, makes the archive exactly `size` bytes long: named `name`, of zero
// bytes. Throws std::length_error, saying by how much, when the files alone already take more
// than `size` bytes or leave less room than a file's entry needs.
hog_file hog_padding(const std::vector<hog_file> &files, std::size_t size, const std::string &name);

// Writes the archive to a file; throws std::runtime_error when it cannot.
void write_hog(const std::string &path, const std::vector<hog_file> &files);

// A movie library (MVL): "DMVL", the count as a 32-bit little-endian number, each file's
// 13-byte zero-padded name and 32-bit length, then the files' bytes in the same order. Same
// names and limits as a HOG.
std::string mvl_archive(const std::vector<hog_file> &files);
void write_mvl(const std::string &path, const std::vector<hog_file> &files);

// What the archive holds: "files N", then one line "NAME LENGTH OFFSET" per file, where OFFSET
// is the position of the file's bytes in the archive.
std::string hog_manifest(const std::vector<hog_file> &files);

} // namespace qtools
