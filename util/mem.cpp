/*
 * Counts the live bytes handed out by a malloc wrapper, so that leftovers can be reported when the
 * program ends. Allocation puts the size in a header in front of the block and adds it to a
 * running total; freeing steps back to that header and subtracts the same amount. The first
 * allocation initialises the tracker if needed, which also registers the report with atexit. The
 * counters are plain statics without a lock, so calls must not run at the same time on several
 * threads.
 */
#include "util/mem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/args.h"
#include "util/console.h"

static int Initialized = 0;
static int BytesMalloced = 0;
static std::uintptr_t SmallestAddress = 0xfffffff;
static std::uintptr_t LargestAddress = 0;

// Each block carries its size in front, in a header of this many bytes.
constexpr std::size_t HEADER = 16;

static void mem_display_blocks_at_exit()
{
	mem_display_blocks();
}

void mem_init()
{
	Initialized = 1;
	SmallestAddress = 0xfffffff;
	LargestAddress = 0;
	std::atexit(mem_display_blocks_at_exit);
}

int mem_bytes_allocated()
{
	return BytesMalloced;
}

void *mem_malloc(std::size_t size, const char *var, const char *file, int line, int fill_zero)
{
	if (!Initialized)
		mem_init();
	if (size == 0) {
		con_printf(CON_CRITICAL, "\nMEM_MALLOC_ZERO: Attempting to malloc 0 bytes.\n");
		con_printf(CON_CRITICAL, "\tVar %s, file %s, line %d.\n", var, file, line);
		Error("MEM_MALLOC_ZERO");
	}
	// The 16-byte header keeps the caller's pointer aligned to 16 when malloc's is: a request for
	// 100 bytes takes 116 and hands out raw + 16.
	auto *raw = static_cast<unsigned char *>(std::malloc(size + HEADER));
	if (!raw) {
		con_printf(CON_CRITICAL, "\nMEM_OUT_OF_MEMORY: Malloc returned NULL\n");
		con_printf(CON_CRITICAL, "\tVar %s, file %s, line %d.\n", var, file, line);
		Error("MEM_OUT_OF_MEMORY");
	}
	std::memcpy(raw, &size, sizeof size);
	auto addr = reinterpret_cast<std::uintptr_t>(raw);
	if (addr < SmallestAddress)
		SmallestAddress = addr;
	if (addr + size + HEADER > LargestAddress)
		LargestAddress = addr + size + HEADER;
	BytesMalloced += static_cast<int>(size);
	if (fill_zero)
		std::memset(raw + HEADER, 0, size);
	return raw + HEADER;
}

void mem_free(void *block)
{
	if (!block) {
		con_printf(CON_CRITICAL, "\nMEM_FREE_NULL: An attempt was made to free the null pointer.\n");
		Warning("MEM: Freeing the NULL pointer!");
		return;
	}
	// The block must come from mem_malloc: the size is read from the 16 bytes before it, and
	// std::free needs the address that malloc gave.
	auto *raw = static_cast<unsigned char *>(block) - HEADER;
	std::size_t size;
	std::memcpy(&size, raw, sizeof size);
	BytesMalloced -= static_cast<int>(size);
	std::free(raw);
}

void mem_display_blocks()
{
	if (!Initialized)
		return;
	if (BytesMalloced != 0)
		con_printf(CON_CRITICAL, "\nMEM_LEAKAGE: %d bytes of memory have not been freed.\n", BytesMalloced);
	if (GameArg.DbgShowMemInfo) {
		// The report counts from the traditional start of a program's image; on a machine whose
		// heap lies elsewhere the figures only make sense relative to each other.
		constexpr std::uintptr_t image_start = 0x3ffe00;
		auto kib = [](std::uintptr_t from, std::uintptr_t to) {
			// An end below its start counts as 0 instead of wrapping round in unsigned arithmetic.
			// The division cuts, so 3000 bytes show as 2.
			return static_cast<unsigned>((to > from ? to - from : 0) / 1024);
		};
		// Before the first allocation the largest address is still 0; it is raised to the smallest
		// so that the range is empty rather than reversed.
		std::uintptr_t smallest = SmallestAddress, largest = LargestAddress;
		if (largest < smallest)
			largest = smallest;
		con_printf(CON_CRITICAL, "\n\nMEMORY USAGE:\n");
		con_printf(CON_CRITICAL, "  %u Kbytes dynamic data\n", kib(smallest, largest + 512));
		con_printf(CON_CRITICAL, "  %u Kbytes code/static data.\n", kib(image_start, smallest));
		con_printf(CON_CRITICAL, "  ---------------------------\n");
		con_printf(CON_CRITICAL, "  %u Kbytes required.\n", kib(image_start, largest));
	}
}

void mem_validate_heap() {}
void mem_print_all() {}
