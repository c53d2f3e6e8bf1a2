#include "app-shell/CommandLine.h"
#include "app-shell/InputScript.h"

#include <gtest/gtest.h>

namespace
{
TEST(InputScript, ReadsEventsByFrame)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment\n"
                             "10 touch 0 began 12.5 30   # finger down\n"
                             "\n"
                             "3 tilt 0 -0.5 -1\n"
                             "10 touch 0 moved 14 31\n"
                             "12 pause\n"
                             "13 resume\n"
                             "20 quit\n",
                             "in.txt", &error))
        << error;
    ASSERT_EQ(6u, script.GetEvents().size());
    EXPECT_EQ(ScriptedEvent::kTilt, script.GetEvents()[0].kind) << "sorted by frame";
    // ... which the line listed late is warned about
    EXPECT_EQ("in.txt:4: frame 3 is listed after frame 10 (events are delivered in frame order, not in the order listed)",
              script.OrderWarning());
    ScriptedEventRange ten = script.EventsOfFrame(10);
    ASSERT_EQ(2u, ten.size());
    EXPECT_EQ(0, ten[0].phase);
    EXPECT_EQ(12.5f, ten[0].x);
    EXPECT_EQ(1, ten[1].phase) << "file order within a frame";
    EXPECT_EQ(-0.5f, script.EventsOfFrame(3)[0].y);
    EXPECT_EQ(ScriptedEvent::kQuit, script.EventsOfFrame(20)[0].kind);
    EXPECT_TRUE(script.EventsOfFrame(11).empty());
    // A run that ends before an event is told which
    EXPECT_EQ("", script.EventsAfter(21));
    EXPECT_EQ("in.txt:8: frame 20 is past the run's last frame (19): it and the events after it are never delivered",
              script.EventsAfter(20));
    EXPECT_EQ(0u, script.EventsAfter(5).find("in.txt:2: frame 10 is past")) << script.EventsAfter(5);
    ASSERT_TRUE(script.Parse("1 pause\n2 resume\n", "in.txt", &error));
    EXPECT_EQ("", script.OrderWarning());
}

TEST(InputScript, AMalformedLineIsNamed)
{
    struct Case
    {
        char const* text;
        char const* message;
    };
    Case const cases[] = {
        {"1 pause\nx touch 0 began 1 1\n", "in.txt:2: the frame number 'x' is not a frame"},
        {"-1 pause\n", "in.txt:1: the frame number '-1' is not a frame"},
        {"5\n", "in.txt:1: an event is missing"},
        {"5 touch 0 pressed 1 1\n", "in.txt:1: expected 'touch ID PHASE X Y'"},
        {"5 touch 0 began 1\n", "in.txt:1: expected 'touch ID PHASE X Y'"},
        {"5 touch 0 began 1 nan\n", "in.txt:1: expected 'touch ID PHASE X Y'"},
        {"\n\n5 tilt 1 2\n", "in.txt:3: expected 'tilt X Y Z'"},
        {"5 pause now\n", "in.txt:1: 'pause' takes no arguments"},
        {"5 jump\n", "in.txt:1: unknown event 'jump'"},
        {"99999999999999999999 quit\n", "in.txt:1: the frame number"},
    };
    for (Case const& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "in.txt", &error)) << c.text;
        EXPECT_EQ(0u, error.find(c.message)) << error;
        EXPECT_TRUE(script.GetEvents().empty());
    }
}

TEST(CommandLine, OptionsAndErrors)
{
    char const* full[] = {"krelo-player", "--headless", "--frames", "12", "--input", "in.txt", "--shots", "out",
                          "--every", "4", "--size", "480x320", "bundle"};
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(13, full, &line, &error)) << error;
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(12, line.frames);
    EXPECT_EQ("in.txt", line.inputScript);
    EXPECT_EQ("out", line.shotsFolder);
    EXPECT_EQ(4, line.every);
    EXPECT_EQ(480, line.width);
    EXPECT_EQ(320, line.height);
    EXPECT_EQ("bundle", line.bundle);
    EXPECT_FALSE(line.help);

    // --help needs no bundle and stops the parse
    for (char const* help : {"--help", "-h"})
    {
        char const* asks[] = {"krelo-player", "--frames", "ten", help};
        CommandLine asked;
        EXPECT_TRUE(ParseCommandLine(2, std::vector<char const*>{"krelo-player", help}.data(), &asked, &error)) << help;
        EXPECT_TRUE(asked.help);
        EXPECT_FALSE(ParseCommandLine(4, asks, &asked, &error)) << "an error before it is still an error";
    }

    std::vector<std::vector<char const*>> const bad = {
        {"krelo-player"},
        {"krelo-player", "--frames", "-1", "b"},
        {"krelo-player", "--frames", "ten", "b"},
        {"krelo-player", "--every", "0", "b"},
        {"krelo-player", "--size", "480", "b"},
        {"krelo-player", "--size", "0x10", "b"},
        {"krelo-player", "--bogus", "b"},
        {"krelo-player", "b", "c"},
        {"krelo-player", "b", "--frames"},
    };
    for (auto const& arguments : bad)
    {
        error.clear();
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), &line, &error))
            << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}
} // namespace
