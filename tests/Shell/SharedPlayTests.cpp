// The kept plays that several tests read (tests/Shell/SharedPlay.h), each played anew in a test of its
// own: ctest runs these first, as the fixtures of the tests that read them.

#include "tests/Shell/SharedPlay.h"

#include <gtest/gtest.h>

TEST(SharedPlayTest, CourseOne)
{
    SharedPlay const play = CourseOnePlay(true);
    EXPECT_EQ(0, play.run.status) << RunReport(play.run);
}

TEST(SharedPlayTest, WholeGame)
{
    SharedPlay const play = WholeGamePlay(true);
    EXPECT_EQ(0, play.run.status) << RunReport(play.run);
}

TEST(SharedPlayTest, AllScenes)
{
    SharedPlay const play = AllScenesPlay(true);
    EXPECT_EQ(0, play.run.status) << RunReport(play.run);
}

TEST(SharedPlayTest, ReplayCourse)
{
    SharedPlay const kept = ReplayCourseBundle(true);
    EXPECT_EQ(0, kept.run.status) << kept.run.output;
}
