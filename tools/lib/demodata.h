#pragma once
// The demonstration data set: everything start-up reads, made by our writers from procedural
// content of our own (texts, palettes, glyphs, pictures, textures, sounds). One manifest says
// what the set holds; each file of the main archive "quelvor2.hog" is written by one function
// from it, so that what one file refers to (the bitmaps and sounds of the game data) is what
// the others hold. Everything is deterministic: the same bytes on every run and machine.
#include <string>
#include <vector>

#include "extra_data_writer.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "hmp_writer.h"
#include "hog_writer.h"
#include "mve_writer.h"
#include "mission_writer.h"
#include "palette_file.h"
#include "pcx_file.h"
#include "pig_writer.h"
#include "sound_writer.h"

namespace qtools {

constexpr int DEMO_TEXT_ENTRIES = 644;
constexpr int DEMO_SOUND_RATE = 22050;
constexpr int DEMO_SOUND_RATE_LOW = 11025;
// The title movie: 640 x 480, three seconds at 15 frames a second, in its library beside the
// archive.
constexpr int DEMO_INTRO_FRAMES = 45;
constexpr const char *DEMO_INTRO_LIBRARY = "intro-h.mvl";
// The main archive is padded to this size, the one whose mission the game reads from the mission
// file "q2.mn2" without a word; what does not fit lies beside it.
constexpr std::size_t DEMO_ARCHIVE_SIZE = 7107354;
constexpr const char *DEMO_PADDING_FILE = "hogpad.bin";
constexpr const char *DEMO_MISSION_FILE = "q2.mn2";
constexpr const char *DEMO_COMPANION_FILE = "q2.mnc";

// A full-screen picture and what it shows.
enum class demo_picture_kind { menu, title, logo, box };

struct demo_picture {
	std::string name;  // "menub.pcx"
	demo_picture_kind kind;
	int width, height;
};

// A bitmap of the bitmap archive: what the game data names, sized as it says.
struct demo_bitmap {
	std::string name;
	int frame;  // animation frame, or -1
	int width, height;
};

// A sound of the sound archives, by name; its samples follow from the name.
struct demo_sound {
	std::string name;
};

// A song of the song list: an HMP song of our own, or a file the build makes beside the archive
// when it has the tools to (`song` then unused).
struct demo_song_file {
	std::string name;
	bool in_archive;
	hmp_song song;
};

// The OGG song the build makes with sox, beside the archive, when sox is there.
constexpr const char *DEMO_OGG_SONG = "game04.ogg";

struct demo_manifest {
	std::vector<std::string> texts;  // DEMO_TEXT_ENTRIES entries, as the program shows them
	palette_colors default_palette;  // "default.256": menus, pictures, fonts
	palette_colors level_palette;    // "groupa.256": the bitmap archive's textures
	palette_colors credits_palette;  // "credits.256"
	std::vector<demo_picture> pictures;
	ham_data game_data;                // "quelvor2.ham": the complete profile
	std::vector<demo_bitmap> bitmaps;  // what the game data refers to, in archive order: bitmap 1 first
	std::vector<demo_sound> sounds;    // the same for the sounds: sound 0 first
	std::vector<demo_song_file> songs;  // "quelvor.sng" in order: title, briefing, end level, end game, credits, levels
};

// The manifest of the whole set.
demo_manifest make_demo_manifest();

// The text table's entries, in our own words where the program shows them.
std::vector<std::string> demo_text_entries();
// The palettes: seven colour ramps each, with a grey ramp and the pure colours.
palette_colors demo_default_palette();
palette_colors demo_level_palette();
palette_colors demo_credits_palette();

// One function per file.
std::string demo_text_table(const demo_manifest &m, bool scrambled = false);  // "quelvor.tex" / ".txb"
std::string demo_palette_file(const palette_colors &palette);                // ".256", with its fade table
std::vector<hog_file> demo_font_files();                                     // the ten game fonts
pcx_picture demo_picture_image(const demo_manifest &m, const demo_picture &picture);
std::string demo_picture_file(const demo_manifest &m, const demo_picture &picture);  // ".pcx"
std::string demo_game_data(const demo_manifest &m);                          // "quelvor2.ham", "q2demo.ham"
pig_result demo_bitmap_archive(const demo_manifest &m);                      // "groupa.pig"
sound_result demo_sound_archive(const demo_manifest &m, int rate);           // ".s22", ".s11"
std::string demo_song_list(const demo_manifest &m);                          // "quelvor.sng"

// The pixels of one archive bitmap (in the level palette) and the samples of one sound.
pig_bitmap demo_bitmap_pixels(const demo_manifest &m, const demo_bitmap &bitmap);
std::vector<uint8_t> demo_sound_samples(const demo_sound &sound, int rate);

// The mission: its levels (three, then the secret level), each a description of cells, their
// objects settled against the game data.
struct demo_level {
	std::string file;
	std::string description;
};
std::vector<demo_level> demo_levels();
level_result demo_level_file(const demo_level &level, const ham_data &data);
mission_text demo_mission();
companion_text demo_companion();
// "q2.mn2", "q2.mnc", the level files and the second level's bitmap replacements.
std::vector<hog_file> demo_mission_files(const demo_manifest &m);
constexpr const char *DEMO_POG_FILE = "q2run-2.pog";
pog_result demo_bitmap_replacements(const demo_manifest &m);
// The mission as its reader should find it, the companion's lines ("companion LINE"), and per
// level "levelfile NAME LENGTH" and the level's manifest, then "replacements FILE bitmap N".
std::string demo_mission_manifest(const demo_manifest &m);

// Every file of the main archive, in archive order, the padding file last: throws
// std::length_error, saying by how much, when they would outgrow DEMO_ARCHIVE_SIZE.
std::vector<hog_file> demo_archive_files(const demo_manifest &m);
// The files beside the archive in the data directory: the low-rate sound archive.
std::vector<hog_file> demo_beside_files(const demo_manifest &m);

// "demo quelvor2.hog", then "file NAME LENGTH" per archive file, "beside NAME LENGTH" per file
// beside it, "text N TEXT" per entry shown in our own words, "picture NAME WxH", "bitmap INDEX
// NAME FRAME WxH", "sound INDEX NAME", "song INDEX NAME TRACKS" (0 tracks for a song outside the
// archive) and the mission's manifest.
std::string demo_manifest_text(const demo_manifest &m, const std::vector<hog_file> &files,
                               const std::vector<hog_file> &beside);

// The movies beside the archive, each in its movie library: the title movie "intro.mve" in
// "intro-h.mvl" (with its subtitles "intro.tex"), the briefing robot movie "rba.mve" in
// "robots-h.mvl".
struct demo_movie {
	std::string library, name;
	mve_movie movie;
};
std::vector<demo_movie> demo_movies();
std::string demo_intro_subtitles();
// The libraries and the files each holds.
struct demo_library {
	std::string name;
	std::vector<hog_file> files;
};
std::vector<demo_library> demo_movie_libraries(const std::vector<demo_movie> &movies);
// "movie LIBRARY NAME WxH FRAMES frames" for each movie, "subtitles LIBRARY intro.tex".
std::string demo_movie_manifest(const std::vector<demo_movie> &movies);

// Writes DIR/quelvor2.hog, the files beside it, the movie libraries and DIR/manifest.txt;
// throws std::runtime_error when it cannot.
void write_demo_data(const std::string &dir);

} // namespace qtools
