/*
 * Turns one manifest into the files of the demonstration set. make_demo_manifest gathers the
 * content and derives the lists of bitmaps and sounds from the game data; the functions after it
 * each make one file's bytes from the manifest, and demo_archive_files puts these in archive
 * order. write_demo_data runs the whole chain and writes to disk, and the text manifest is made
 * from the very lists that were written. No state is kept between calls: the manifest is passed
 * along as a constant.
 */
#include "demodata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "font_file.h"
#include "text_table.h"

namespace qtools {

namespace {

// True for an entry that still holds its filler, such as "text 12" at index 12. The same words at
// index 13 would count as real text and be listed.
bool is_placeholder(const std::string &text, int index)
{
	return text == "text " + std::to_string(index);
}

} // namespace

demo_manifest make_demo_manifest()
{
	demo_manifest m;
	m.texts = demo_text_entries();
	m.default_palette = demo_default_palette();
	m.level_palette = demo_level_palette();
	m.credits_palette = demo_credits_palette();
	// The "b" pictures are for screens of 640 x 480 and more.
	m.pictures = {
		{"menub.pcx", demo_picture_kind::menu, 640, 480},   {"menu.pcx", demo_picture_kind::menu, 320, 200},
		{"quelvorb.pcx", demo_picture_kind::title, 640, 480}, {"quelvor.pcx", demo_picture_kind::title, 320, 200},
		{"logob.pcx", demo_picture_kind::logo, 640, 480},   {"logo.pcx", demo_picture_kind::logo, 320, 200},
		{"scoresb.pcx", demo_picture_kind::box, 640, 480},  {"scores.pcx", demo_picture_kind::box, 320, 200},
	};
	m.game_data = complete_ham();
	// Sorted as a copy, so the game data keeps its own order for write_ham.
	std::vector<ham_bitmap_ref> bitmaps = m.game_data.bitmaps;
	std::sort(bitmaps.begin(), bitmaps.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
	for (std::size_t i = 0; i < bitmaps.size(); ++i) {
		// An entry's place in m.bitmaps is all that carries its number from here on, so gaps and
		// duplicates must stop the build: indices 1, 2, 4 fail at i = 2, where 3 is expected.
		if (bitmaps[i].index != static_cast<int>(i) + 1)
			throw std::logic_error("the game data's bitmaps are not numbered 1 to N");
		m.bitmaps.push_back({bitmaps[i].name, bitmaps[i].frame, bitmaps[i].width, bitmaps[i].height});
	}
	std::vector<ham_sound_ref> sounds = m.game_data.archive_sounds;
	std::sort(sounds.begin(), sounds.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
	for (std::size_t i = 0; i < sounds.size(); ++i) {
		// Sounds count from 0, unlike the bitmaps. Indices 0, 1, 1 fail at i = 2.
		if (sounds[i].index != static_cast<int>(i))
			throw std::logic_error("the game data's sounds are not numbered 0 to N - 1");
		m.sounds.push_back({sounds[i].name});
	}
	// Short loops in General MIDI: piano, strings, organ and guitar over bass lines.
	m.songs = {
		{"quelvor.hmp", true, demo_song(1, 4, 0, 33, true)},
		{"briefing.hmp", true, demo_song(2, 4, 48, 32, true)},
		{"endlevel.hmp", true, demo_song(3, 2, 56, 33, false)},
		{"endgame.hmp", true, demo_song(4, 4, 19, 32, true)},
		{"credits.hmp", true, demo_song(5, 4, 24, 33, true)},
		{"game01.hmp", true, demo_song(6, 8, 80, 38, true)},
		{"game02.hmp", true, demo_song(7, 8, 81, 38, true)},
		{"game03.hmp", true, demo_song(8, 8, 29, 34, true)},
		{DEMO_OGG_SONG, false, {}},
	};
	return m;
}

// Lists each song, also one that is not in the archive, since a song is known by its place in this
// list. Each line, the last one too, ends in CR LF.
std::string demo_song_list(const demo_manifest &m)
{
	std::string out;
	for (const demo_song_file &s : m.songs)
		out += s.name + "\r\n";
	return out;
}

std::string demo_text_table(const demo_manifest &m, bool scrambled)
{
	std::vector<std::string> lines;
	for (const std::string &t : m.texts)
		lines.push_back(escape_text_entry(t));
	// An empty result means that the table could not hold the entries, which is turned into an
	// exception here so that no caller writes a partial table.
	std::optional<std::string> bytes = write_text_table(lines, {.scrambled = scrambled});
	if (!bytes)
		throw std::invalid_argument("a demonstration text does not fit the text table");
	return *bytes;
}

// The fade table is computed from the same colours it is stored with, so the two cannot disagree.
std::string demo_palette_file(const palette_colors &palette)
{
	return write_palette_file(palette, build_fade_table(palette));
}

std::vector<hog_file> demo_font_files()
{
	std::vector<hog_file> files;
	for (auto &[name, bytes] : game_font_files())
		files.push_back({name, bytes});
	return files;
}

std::string demo_picture_file(const demo_manifest &m, const demo_picture &picture)
{
	return write_pcx(demo_picture_image(m, picture));
}

std::string demo_game_data(const demo_manifest &m)
{
	return write_ham(m.game_data).bytes;
}

// Keeps the manifest's order: the first element becomes bitmap 1 of the archive, the number by
// which the game data refers to it.
pig_result demo_bitmap_archive(const demo_manifest &m)
{
	std::vector<pig_bitmap> bitmaps;
	for (const demo_bitmap &b : m.bitmaps)
		bitmaps.push_back(demo_bitmap_pixels(m, b));
	return write_pig(bitmaps);
}

// Called once for each rate. The order of the sounds does not depend on the rate, so a sound
// number means the same sound in both archives.
sound_result demo_sound_archive(const demo_manifest &m, int rate)
{
	std::vector<sound_sample> sounds;
	for (const demo_sound &s : m.sounds)
		sounds.push_back({.name = s.name, .samples = demo_sound_samples(s, rate)});
	return write_sound_archive(sounds);
}

std::vector<hog_file> demo_archive_files(const demo_manifest &m)
{
	std::vector<hog_file> files = {
		{"quelvor.tex", demo_text_table(m)},
		{"default.256", demo_palette_file(m.default_palette)},
		{"groupa.256", demo_palette_file(m.level_palette)},
		{"credits.256", demo_palette_file(m.credits_palette)},
	};
	// The loop keeps the returned vector alive until it ends, so its files can be moved out
	// instead of copied.
	for (hog_file &f : demo_font_files())
		files.push_back(std::move(f));
	for (const demo_picture &p : m.pictures)
		files.push_back({p.name, demo_picture_file(m, p)});
	files.push_back({"quelvor2.ham", demo_game_data(m)});
	files.push_back({"quelvor2.s22", demo_sound_archive(m, DEMO_SOUND_RATE).bytes});
	files.push_back({"groupa.pig", demo_bitmap_archive(m).bytes});
	files.push_back({"quelvor.sng", demo_song_list(m)});
	// A song outside the archive has an empty hmp_song, so there is nothing to write for it; only
	// its name goes into the song list.
	for (const demo_song_file &s : m.songs)
		if (s.in_archive)
			files.push_back({s.name, hmp_file(s.song)});
	for (hog_file &f : demo_mission_files(m))
		files.push_back(std::move(f));
	try {
		// Must come after all the other files, because the padding is measured against what the
		// list already holds. A file added later would change the archive's size.
		files.push_back(hog_padding(files, DEMO_ARCHIVE_SIZE, DEMO_PADDING_FILE));
	} catch (const std::length_error &e) {
		// Thrown again with the same type, so callers can still catch std::length_error, but now
		// the message names the archive and the remedy.
		throw std::length_error(std::string("quelvor2.hog would outgrow its ") + std::to_string(DEMO_ARCHIVE_SIZE) +
		                        " bytes (" + e.what() + "): put files beside it instead");
	}
	return files;
}

std::vector<hog_file> demo_beside_files(const demo_manifest &m)
{
	return {{"quelvor2.s11", demo_sound_archive(m, DEMO_SOUND_RATE_LOW).bytes}};
}

// The lengths come from the lists passed in, so they must be the ones that are written. Text
// entries that still hold their filler are left out.
std::string demo_manifest_text(const demo_manifest &m, const std::vector<hog_file> &files,
                               const std::vector<hog_file> &beside)
{
	std::ostringstream out;
	out << "demo quelvor2.hog\n";
	for (const hog_file &f : files)
		out << "file " << f.name << ' ' << f.data.size() << '\n';
	for (const hog_file &f : beside)
		out << "beside " << f.name << ' ' << f.data.size() << '\n';
	for (std::size_t i = 0; i < m.texts.size(); ++i)
		if (!is_placeholder(m.texts[i], static_cast<int>(i)))
			out << "text " << i << ' ' << escape_text_entry(m.texts[i]) << '\n';
	for (const demo_picture &p : m.pictures)
		out << "picture " << p.name << ' ' << p.width << 'x' << p.height << '\n';
	for (std::size_t i = 0; i < m.bitmaps.size(); ++i) {
		const demo_bitmap &b = m.bitmaps[i];
		// The vector counts from 0 and the archive from 1, hence i + 1; the sounds and songs below
		// are printed with their plain index.
		out << "bitmap " << i + 1 << ' ' << b.name << ' ' << b.frame << ' ' << b.width << 'x' << b.height << '\n';
	}
	for (std::size_t i = 0; i < m.sounds.size(); ++i)
		out << "sound " << i << ' ' << m.sounds[i].name << '\n';
	for (std::size_t i = 0; i < m.songs.size(); ++i)
		out << "song " << i << ' ' << m.songs[i].name << ' ' << m.songs[i].song.tracks.size() << '\n';
	out << demo_mission_manifest(m);
	return out.str();
}

void write_demo_data(const std::string &dir)
{
	std::error_code ec;
	// A directory that already exists is no error here, so the set can be written again over an
	// older one.
	std::filesystem::create_directories(dir, ec);
	if (ec)
		throw std::runtime_error("cannot create " + dir + ": " + ec.message());
	const demo_manifest m = make_demo_manifest();
	// Both lists are complete before the first file is opened. An archive that would be too large
	// therefore throws while the directory's files are still untouched.
	const std::vector<hog_file> files = demo_archive_files(m);
	const std::vector<hog_file> beside = demo_beside_files(m);
	write_hog(dir + "/quelvor2.hog", files);
	const std::vector<demo_movie> movies = demo_movies();
	for (const demo_library &lib : demo_movie_libraries(movies))
		write_mvl(dir + "/" + lib.name, lib.files);
	for (const hog_file &f : beside) {
		std::ofstream out(dir + "/" + f.name, std::ios::binary | std::ios::trunc);
		out.write(f.data.data(), static_cast<std::streamsize>(f.data.size()));
		// A stream that could not be opened stays failed through the write, so this one test also
		// catches a failed open.
		if (!out)
			throw std::runtime_error("cannot write " + dir + "/" + f.name);
	}
	// Written last, after the files it describes, so a failure earlier on leaves no new manifest.
	std::ofstream manifest(dir + "/manifest.txt", std::ios::binary);
	manifest << demo_manifest_text(m, files, beside) << demo_movie_manifest(movies);
	if (!manifest)
		throw std::runtime_error("cannot write " + dir + "/manifest.txt");
}

} // namespace qtools
