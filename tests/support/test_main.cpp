// The main of every test binary: the real file system is installed before the
// first test, as the program installs it before it reads a file.
#include "support/test_ports.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetTestPorts({});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
