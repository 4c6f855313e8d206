/*
 * Runs every Google Test with the process dump budget lifted first.
 */
#include "common/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    allowEveryDump();
    return RUN_ALL_TESTS();
}
