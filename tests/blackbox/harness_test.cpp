// The display the black-box tests rely on: a private X server rendering OpenGL with llvmpipe.
#include <gtest/gtest.h>

#include "harness.h"

TEST(Harness, PrivateXServerRendersWithTheSoftwareRenderer)
{
	harness::xvfb x(800, 600);
	std::string out;
	int status = harness::run_command({"glxinfo", "-B"}, &out,
	                                  {{"DISPLAY", x.display()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}});
	ASSERT_EQ(status, 0) << out;
	EXPECT_NE(out.find("llvmpipe"), std::string::npos) << out;
}
