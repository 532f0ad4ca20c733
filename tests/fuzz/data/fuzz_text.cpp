// Text tables from outside: the first byte chooses the plain ('p') or scrambled form, the rest
// is the file. Loading either ends in one of the fatal messages or gives 649 terminated entries.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_vfs.h"
#include "data/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	if (size == 0)
		return 0;
	const bool plain = data[0] == 'p';
	PHYSFS_delete("quelvor.tex");
	PHYSFS_delete("quelvor.txb");
	fuzz_vfs_put(plain ? "quelvor.tex" : "quelvor.txb", data + 1, size - 1);
	try {
		load_text();
		std::size_t total = 0;
		for (const char *t : Text_string)
			total += std::strlen(t);
		if (total > size + 649 * 64)
			std::abort();
	} catch (const fuzz_fatal &) {
	}
	free_text();
	return 0;
}
