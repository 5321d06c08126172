// The calculation tests start as the programs do: the floating-point environment the
// library assumes (extended precision, rounding to nearest, no traps) is set before the
// first test, so no result depends on what the test runner's start-up left behind.
#include <gtest/gtest.h>

#include "calc/fp_environment.h"

int main(int argc, char** argv)
{
    gearspan::SetFloatingPointEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
