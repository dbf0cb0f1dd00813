/*
 * Runs a registered child function when started as a child; otherwise drops root if asked, then
 * runs the GoogleTest cases.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/TestSupport.h"

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (RunChildIfAsked(argc, argv, exitCode))
        return exitCode;
#ifndef _WIN32
    if (!BecomeUnprivilegedIfAsked()) {
        perror("cannot become the unprivileged user");
        return 2;
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
