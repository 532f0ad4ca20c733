// The writer library's level checksum refuses the levels whose loaded form it cannot foresee,
// rather than give a sum the game would not: a side bent out of its plane (the loader splits it
// into triangles) and a level of version 1 (the loader converts its texture numbers).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "grid_builder.h"
#include "level_checksum.h"

namespace {

struct refusal_case {
	const char *name;
	std::function<void(qtools::level_data &)> spoil;
	const char *says;
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
	*os << c.name;
}

class LevelChecksumRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(LevelChecksumRefusal, NamesWhatItCannotForesee)
{
	qtools::level_data level = qtools::parse_grid("cells 0..1 0 0\n").build();
	EXPECT_NO_THROW(qtools::level_checksum(level));
	GetParam().spoil(level);
	try {
		qtools::level_checksum(level);
		ADD_FAILURE() << "no refusal";
	} catch (const std::invalid_argument &e) {
		EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
	}
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelChecksumRefusal,
    ::testing::Values(refusal_case{"bent_side", [](qtools::level_data &l) { l.vertices.at(0) += 0x8000; }, "not flat"},
                      refusal_case{"version_1", [](qtools::level_data &l) { l.header.version = 1; }, "version 1"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
