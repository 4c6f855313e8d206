#include "common/TestSupport.h"

#include <easylogging++.h>
#include <gtest/gtest.h>

INITIALIZE_EASYLOGGINGPP

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    allowEveryDump();
    return RUN_ALL_TESTS();
}
