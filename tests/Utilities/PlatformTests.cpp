/*
 * Checks two clocks and the application path. The clock tests compare successive readings and then
 * sleep to see the clock advance. The path test changes a process-wide setting, so it keeps the
 * initial value and puts it back at the end.
 */
#include "Runtime/Utilities/ApplicationPath.h"
#include "Runtime/Utilities/PlatformTime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

namespace
{
TEST(PlatformTime, StartsNearZeroAndNeverGoesBack)
{
    double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i)
    {
        double now = GetTimeSinceStartup();
        EXPECT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The bound is a millisecond below the 20 slept, which leaves room for rounding between the
    // two clocks.
    EXPECT_GE(GetTimeSinceStartup() - first, 0.019);
}

TEST(PlatformTime, StatisticsTicksNeverGoBackAndMoveOnOverASleep)
{
    const UInt64 first = GetStatisticsTicks();
    UInt64 previous = first;
    for (int i = 0; i < 1000; ++i)
    {
        const UInt64 now = GetStatisticsTicks();
        EXPECT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(GetStatisticsTicks(), first);
}

TEST(ApplicationPath, DefaultsToTheExecutableFolderAndTakesTheShellsPath)
{
    std::string initial = GetApplicationPath();
    ASSERT_FALSE(initial.empty());
    EXPECT_EQ('/', initial[0]);
    // Ties the test to its binary's name: test_utilities must stand in that folder and be
    // executable.
    EXPECT_EQ(0, access((initial + "/test_utilities").c_str(), X_OK)) << initial;

    SetApplicationPath("/games/krelo/Bundle/");
    EXPECT_EQ("/games/krelo/Bundle", GetApplicationPath());
    EXPECT_EQ("/games/krelo", GetApplicationFolder());

    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // A relative path is resolved against the current working directory.
    SetApplicationPath("relative/Bundle");
    EXPECT_EQ(std::string(cwd) + "/relative/Bundle", GetApplicationPath());

    SetApplicationPath(initial);
}
} // namespace
