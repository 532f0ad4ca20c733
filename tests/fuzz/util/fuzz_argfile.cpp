// The argument file reader on any file. Besides the sanitizers, it checks the stored tokens
// against a plain splitting of the file and the bounds of the options.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_vfs.h"
#include "util/args.h"
#include "util/physfsx.h"

// Lines end at "\n", "\r\n" or a lone "\r"; a line is text up to its first NUL; tokens are
// separated by spaces.
static std::vector<std::string> expected_tokens(const uint8_t *data, size_t size)
{
	std::vector<std::string> tokens = {"prog"};
	std::string line;
	bool line_open = false;
	auto end_line = [&] {
		std::string text = line.substr(0, line.find('\0'));
		std::size_t at = 0;
		while (at < text.size()) {
			std::size_t space = text.find(' ', at);
			if (space == std::string::npos)
				space = text.size();
			if (space > at)
				tokens.push_back(text.substr(at, space - at));
			at = space + 1;
		}
		line.clear();
		line_open = false;
	};
	for (size_t i = 0; i < size; ++i) {
		char c = static_cast<char>(data[i]);
		if (c == '\n' || c == '\r') {
			if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
				++i;
			end_line();
		} else {
			line += c;
			line_open = true;
		}
	}
	if (line_open)
		end_line();
	if (tokens.size() > MAX_ARGS)
		tokens.resize(MAX_ARGS);
	return tokens;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_vfs_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_vfs_put("q2k.ini", data, size);

	char prog[] = "prog";
	char *argv[] = {prog, nullptr};
	InitArgs(1, argv);
	std::vector<std::string> stored(Args, Args + Num_args);
	if (stored != expected_tokens(data, size)) {
		std::fprintf(stderr, "argument file tokens differ from a plain splitting\n");
		abort();
	}
	if (GameArg.SysMaxFps < 1 || GameArg.SysMaxFps > 200 || GameArg.DbgVerbosity < 0 || GameArg.DbgVerbosity > 2)
		abort();
	if (GameArg.SysPilotName && !PHYSFSX_isPlainName(GameArg.SysPilotName))
		abort();
	args_exit();
	return 0;
}
