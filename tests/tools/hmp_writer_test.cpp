// The HMP writer: its two kinds of variable-length numbers and where its layout puts things.
#include <gtest/gtest.h>

#include "hmp_writer.h"

namespace {

TEST(HmpWriter, NumbersAndLayout)
{
	EXPECT_EQ(qtools::hmp_number(0), std::string("\x80", 1));
	EXPECT_EQ(qtools::hmp_number(133), std::string("\x05\x81", 2));
	EXPECT_EQ(qtools::hmp_number(0x3fff), std::string("\x7f\xff", 2));
	EXPECT_EQ(qtools::midi_number(133), std::string("\x81\x05", 2));
	EXPECT_EQ(qtools::midi_number(0x200000), std::string("\x81\x80\x80\x00", 4));

	qtools::hmp_song song;
	song.tracks.resize(2);
	song.tracks[1].events = {{0, {0x90, 60, 100}}, {200, {0x80, 60, 0}}};
	const std::string f = qtools::hmp_file(song);
	EXPECT_EQ(f.substr(0, 8), "HMIMIDIP");
	EXPECT_EQ(f[48], 2);
	// Track 0: its head and an end of track; track 1: its head, two events and an end of track.
	EXPECT_EQ(f.substr(776 + 4, 4), std::string("\x10\0\0\0", 4));
	EXPECT_EQ(f.substr(776 + 12, 4), std::string("\x80\xff\x2f\x00", 4));
	EXPECT_EQ(f.substr(776 + 16 + 12), std::string("\x80\x90\x3c\x64\x48\x81\x80\x3c\x00\x80\xff\x2f\x00", 13));
	EXPECT_EQ(f.size(), 776u + 16 + 12 + 13);
	EXPECT_EQ(qtools::hmp_manifest(song),
	          "tracks 2\ntrack 0 events 0 length 16\ntrack 1 events 2 length 25\nevent 1 0 903c64\nevent 1 200 803c00\n");
	song.tracks[1].events.push_back({100, {0x90, 1, 1}});
	EXPECT_THROW(qtools::hmp_file(song), std::invalid_argument);
}

} // namespace
