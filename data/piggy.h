#pragma once
// The bitmap archive and its paging. At start-up every bitmap of the ".pig" archive gets its
// slot in the bitmap table with name, size and flags but no pixels; its pixels are read when it
// is first needed, into one fixed cache block filled front to back. When the block is full every
// archive bitmap is dropped at once and loading starts again at the front.
// Paging a bitmap in stops game time while it reads, and a level's data is paged in by the level
// paging of the world: both calls go up.
#include <physfs.h>

#include <cstdint>

#include "graphics/gr.h"
#include "util/hash.h"

constexpr int MAX_BITMAP_FILES = 2620;
// Registered names hold at most this many characters.
constexpr int BITMAP_NAME_LENGTH = 12;
constexpr int PIGFILE_NAME_LENGTH = 13;
constexpr int PIGGY_BITMAP_CACHE_SIZE = 2457600;
constexpr int PIGGY_BITMAP_CACHE_SIZE_LOWMEM = 1433600;
constexpr int BOGUS_BITMAP_SIZE = 64;

// An index into the bitmap table; 0 is the built-in placeholder.
struct bitmap_index {
	uint16_t index;
};

// The bitmap table; archive bitmaps have no pixels until paged in.
extern grs_bitmap GameBitmaps[MAX_BITMAP_FILES];
// File position of each bitmap's data in the current archive; 0 = not in the archive.
extern int32_t GameBitmapOffset[MAX_BITMAP_FILES];
// The flags each bitmap gets when it is paged in (the archive's, masked with 0x2f).
extern uint8_t GameBitmapFlags[MAX_BITMAP_FILES];
// Low-memory substitutes: with "-lowmem" the pixels of entry i are those of bitmap
// GameBitmapXlat[i] (identity unless the game data says otherwise).
extern uint16_t GameBitmapXlat[MAX_BITMAP_FILES];
// Registered names, lower-cased; the name table's keys point into these.
extern char AllBitmaps[MAX_BITMAP_FILES][BITMAP_NAME_LENGTH + 1];
// Name to bitmap index.
extern hashtable AllBitmapsNames;
// Registered bitmaps; the placeholder is 0, so archive bitmaps start at 1.
extern int Num_bitmap_files;
// The open archive's name, its file (kept open for paging), and whether one was ever opened.
extern char Current_pigfile[PIGFILE_NAME_LENGTH];
extern PHYSFS_File *Piggy_fp;
extern int Pigfile_initialized;
// The cache block, its size, its first free byte, and how often it was emptied.
extern uint8_t *Piggy_bitmap_cache_data;
extern int Piggy_bitmap_cache_size;
extern int Piggy_bitmap_cache_next;
extern int piggy_page_flushed;
// The placeholder's pixels: blue with both diagonals red.
extern uint8_t bogus_data[BOGUS_BITMAP_SIZE * BOGUS_BITMAP_SIZE];
// The block holding the pixels of the current replacement bitmaps; null while none is loaded.
extern uint8_t *Bitmap_replacement_data;
// The next slot for bitmaps added after the archive's (taken as Num_bitmap_files while below
// it); such extra bitmaps own their pixels.
extern int extra_bitmap_num;

// Little-endian u16 values from a file; a short read is fatal.
bitmap_index bitmap_index_read(PHYSFS_File *fp);
void bitmap_index_read_n(bitmap_index *bi, int n, PHYSFS_File *fp);

// Empties the name table and the bitmap table, makes every low-memory substitute the bitmap
// itself, and registers the placeholder as "bogus" (bitmap 0).
void piggy_init_tables();
// Opens the first archive (falling back to "q2demo.pig") and registers its bitmaps after the
// placeholder. Fatal when no archive opens or it is not a bitmap archive.
void piggy_init_pigfile(const char *filename);
// Switches to another archive with the same bitmap list; nothing happens for the archive that
// is open unless replacement bitmaps are loaded.
void piggy_new_pigfile(const char *filename);
// Reads the bitmap's pixels into the cache unless they are there; the placeholder, indices past
// the table and bitmaps outside the archive are left alone.
void piggy_bitmap_page_in(bitmap_index bmp);
void piggy_bitmap_page_out_all();
// Drops every archive bitmap, then pages in what the level needs.
void piggy_load_level_data();
// What a level needs is the world's to say (world/paging.h): start-up sets this to page it in
// (install_layer_hooks); unset, nothing is paged in.
extern void (*piggy_touch_level_data)();
// Appends a bitmap under a name (its first 12 characters); returns its index.
bitmap_index piggy_register_bitmap(const grs_bitmap &bmp, const char *name);
// Case-insensitive; an unknown name gives 0, the placeholder.
bitmap_index piggy_find_bitmap(const char *name);
void piggy_close();
// The sums of red, green and blue over the bitmap's pixels that are neither 255 nor grey.
void compute_average_rgb(const grs_bitmap *bm, int32_t *rgb);

// The size of the cache block the next piggy_init_pigfile allocates, for tests and benchmarks
// that page through a small cache; 0 gives the normal size.
void piggy_set_cache_size(int bytes);

// Frees the replacement block.
void free_bitmap_replacements();
