#pragma once
// Golden frames: a PNG a test made against the committed one of its name under
// tests/view/golden, pixel for pixel. The frame is kept under the build tree's test-output (with a
// difference picture when they differ); Q_UPDATE_GOLDENS=1 writes the golden anew from it, for a
// person to look at before it is committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"

namespace harness {

inline void expect_golden_frame(const std::string &frame_png, const std::string &name)
{
	ASSERT_TRUE(std::filesystem::exists(frame_png)) << frame_png;
	const std::string golden = source_dir() + "/tests/view/golden/" + name + ".png";
	const std::string kept_dir = build_dir() + "/test-output/";
	std::filesystem::create_directories(kept_dir);
	const std::string kept = kept_dir + name + ".png";
	if (!std::filesystem::exists(kept) || !std::filesystem::equivalent(frame_png, kept))
		std::filesystem::copy_file(frame_png, kept, std::filesystem::copy_options::overwrite_existing);
	// The frames a test writes are not compressed; the committed ones are.
	if (std::getenv("Q_UPDATE_GOLDENS")) {
		ASSERT_EQ(run_command({"convert", frame_png, golden}), 0);
	}
	ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
	std::string made, want;
	ASSERT_EQ(run_command({"convert", frame_png, "-depth", "8", "ppm:-"}, &made), 0);
	ASSERT_EQ(run_command({"convert", golden, "-depth", "8", "ppm:-"}, &want), 0);
	if (made != want) {
		const std::string diff = kept_dir + name + "-diff.png";
		run_command({"compare", golden, frame_png, diff});
		ADD_FAILURE() << "the frame differs from " << golden << ": see " << kept << " and " << diff;
	}
}

} // namespace harness
