// Every unit test program starts as the program does: the layers' hook tables filled, so a lower
// layer reaches the higher ones the way it does in play.
#include <gtest/gtest.h>

#include "main/program.h"

int main(int argc, char **argv)
{
	install_layer_hooks();
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
