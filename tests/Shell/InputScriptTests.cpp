/*
 * Feeds scripted input events and player command lines, as literal text or temporary files, to
 * their two parsers and checks the values, warnings and error wording that come back. A script
 * enters through Parse (text in memory) or Load (a file), and is then asked for the events of a
 * frame, for what lies past a run's end or for the last frame that runs. A loaded script goes on
 * reading its file as frames are asked for, so several tests change or replace the file between
 * Load and the queries. The command-line test at the end touches no files.
 */
#include "app-shell/CommandLine.h"
#include "app-shell/InputScript.h"

#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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
    // The argument is a number of frames, not the last frame. A run of 21 plays frames 0 to 20 and
    // still delivers the quit; a run of 20 ends with frame 19 and misses it.
    EXPECT_EQ("in.txt:8: frame 20 is past the run's last frame (19): it and the events after it are never delivered",
              script.EventsAfter(20));
    EXPECT_EQ(0u, script.EventsAfter(5).find("in.txt:2: frame 10 is past")) << script.EventsAfter(5);
    ASSERT_TRUE(script.Parse("1 pause\n2 resume\n", "in.txt", &error));
    EXPECT_EQ("", script.OrderWarning());
}

// The last frame whose loop pass runs: the run's end, the frame before a quit, or the last before a pause
// that lasts to the end (a pause and a resume of the same frame leave its pass running).
TEST(InputScript, TheLastFrameWhosePassRuns)
{
    struct Case
    {
        char const* text;
        long frames, last;
    };
    // Frames count from 0, so 10 frames end with 9, and -1 means that no pass runs. A quit at 6
    // leaves 5 as the last, unless the run is shorter: 4 frames end with 3. With a pause at 4 and
    // a quit at 6 nothing resumes in between, so the answer is 3. Within one frame the file's
    // order decides: pause then resume gives 9, resume then pause gives 3.
    Case const cases[] = {
        {"", 10, 9},
        {"3 tilt 0 0 -1\n", 10, 9},
        {"6 quit\n", 10, 5},
        {"6 quit\n", 4, 3},
        {"0 quit\n", 10, -1},
        {"4 pause\n", 10, 3},
        {"4 pause\n7 resume\n", 10, 9},
        {"4 pause\n7 resume\n8 pause\n", 10, 7},
        {"4 pause\n6 quit\n", 10, 3},
        {"4 pause\n4 resume\n", 10, 9},
        {"4 resume\n4 pause\n", 10, 3},
        {"9 pause\n3 tilt 0 0 -1\n", 10, 8}, // listed late
        {"2 pause\n", 0, -1},
        {"4 pause\n7 resume\n", 100000000, 99999999}, // the longest run, read no further than its events
    };
    for (Case const& c : cases)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.text, "in.txt", &error)) << error;
        EXPECT_EQ(c.last, script.LastPassFrame(c.frames)) << c.text << c.frames << " frames";
    }
}

TEST(InputScript, AMalformedLineIsNamed)
{
    struct Case
    {
        std::string text;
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
        {"5 tilt 1e40 0 0\n", "in.txt:1: expected 'tilt X Y Z'"},
        {"1 pause\n\xef\xbb\xbf" "2 resume\n", "in.txt:2: the frame number '\xef\xbb\xbf" "2'"},
        {"\xef\xbb" "1 pause\n", "in.txt:1: the frame number '\xef\xbb" "1'"},
        {"1 pause " + std::string(5000, 'x') + "\n", "in.txt:1: the line is longer than 4096 characters"},
    };
    for (Case const& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "in.txt", &error)) << c.text;
        // The message has to start with the expected text; what follows it is left open, so
        // several cases give just the beginning.
        EXPECT_EQ(0u, error.find(c.message)) << error;
        // Nothing is kept from a refused script, even where a valid "1 pause" came before the bad
        // line.
        EXPECT_TRUE(script.GetEvents().empty());
    }
}

TEST(InputScript, AByteOrderMarkAndTinyNumbersAreRead)
{
    InputScript script;
    std::string error;
    // Both tilt numbers are below the smallest normal float (about 1.2e-38), where a conversion
    // may report a range error although the value is usable. The 10,000 dashes stand in a comment,
    // so the limit of 4096 characters doesn't refuse the line.
    ASSERT_TRUE(script.Parse("\xef\xbb\xbf" "1 tilt 1e-40 -1e-45 0 # a long comment " + std::string(10000, '-') + "\n2 quit\n",
                             "in.txt", &error))
        << error;
    std::vector<ScriptedEvent> const events = script.GetEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(1, events[0].frame);
    EXPECT_EQ(1e-40f, events[0].x);
    EXPECT_GT(events[0].x, 0.0f);
    EXPECT_EQ(ScriptedEvent::kQuit, events[1].kind);
    // A mark alone is an empty script
    ASSERT_TRUE(script.Parse("\xef\xbb\xbf", "in.txt", &error)) << error;
    EXPECT_TRUE(script.GetEvents().empty());
}

TEST(InputScript, AFileIsReadAsTheRunGoes)
{
    TempFolder folder;
    std::string const path = folder.File("in.txt");
    auto write = [&](std::string const& text) { std::ofstream(path, std::ios::binary) << text; };
    // Comments between the first events and the last put these far past what a read takes in at once
    std::string comments;
    // 4000 lines of 76 bytes put some 300,000 bytes between the third event and the fourth.
    for (int i = 0; i < 4000; i++)
        comments += "# a comment line that takes up room in the file, beyond the reader's buffer\n";
    write("1 pause\n4 resume\n2 tilt 0 0 -1\n" + comments + "9 pause\n9 touch 0 began 1 2\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(path, &error)) << error;
    EXPECT_EQ(0u, script.OrderWarning().find(path + ":3: frame 2 is listed after frame 4")) << script.OrderWarning();
    EXPECT_EQ(path + ":4004: frame 9 is past the run's last frame (8): it and the events after it are never delivered",
              script.EventsAfter(9));
    // The copy a driver keeps reads on its own, from the start
    InputScript run = script;
    ASSERT_EQ(1u, run.EventsOfFrame(1).size());
    // Lines not yet reached are read when their frame comes: the file is not held
    write("1 pause\n4 resume\n2 tilt 0 0 -1\n" + comments + "9 quit \n9 touch 0 began 1 2\n");
    // The text just written is as long as the old one: "9 quit " with its trailing blank replaces
    // "9 pause". Byte positions that the reader already holds therefore still fall on the starts
    // of lines.
    ScriptedEventRange two = run.EventsOfFrame(2);
    ASSERT_EQ(1u, two.size()) << "the event listed late comes in its frame";
    EXPECT_EQ(ScriptedEvent::kTilt, two[0].kind);
    EXPECT_EQ(ScriptedEvent::kResume, run.EventsOfFrame(4)[0].kind);
    ScriptedEventRange nine = run.EventsOfFrame(9);
    ASSERT_EQ(2u, nine.size());
    // The quit exists just in the rewritten text, which shows that this line was read after the
    // rewrite.
    EXPECT_EQ(ScriptedEvent::kQuit, nine[0].kind);
    EXPECT_EQ(ScriptedEvent::kTouch, nine[1].kind);
    EXPECT_TRUE(run.EventsOfFrame(10).empty());
    EXPECT_EQ(2.0f, script.EventsOfFrame(9)[1].y) << "an earlier frame reads from the start again";
}

TEST(InputScript, OnlyARegularFileIsRead)
{
    TempFolder folder;
    std::string const fifo = folder.File("fifo");
    // Opening a pipe for reading normally waits for a writer. If Load did so, this test would hang
    // instead of failing.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    struct Case
    {
        std::string path;
        char const* message;
    } const cases[] = {
        {folder.Path(), ": is not a regular file"},
        {fifo, ": is not a regular file"}, // no writer: refused at once, not waited on
        {"/dev/zero", ": is not a regular file"},
        {folder.File("missing.txt"), ": cannot be read"},
    };
    for (Case const& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Load(c.path, &error)) << c.path;
        // Here the whole message is compared, path included, unlike the prefix checks of the parse
        // errors.
        EXPECT_EQ(c.path + c.message, error);
        EXPECT_TRUE(script.EventsOfFrame(0).empty());
    }
}

// The script is read from the file opened when it was loaded: a name removed or taken over later changes
// nothing.
TEST(InputScript, TheFileLoadedIsTheOneRead)
{
    TempFolder folder;
    std::string const path = folder.File("in.txt");
    std::ofstream(path, std::ios::binary) << "1 pause\n3 resume\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(path, &error)) << error;
    // Removing the name leaves the opened file in existence, and the write below creates a
    // different file under that name. The test before this one rewrites the same file in place, so
    // there the change is seen.
    ASSERT_EQ(0, unlink(path.c_str()));
    std::ofstream(path, std::ios::binary) << "1 quit\n";
    // The copy is made after the name was taken over. Had it opened the path again, frame 1 would
    // bring a quit and frame 3 nothing.
    InputScript run = script;
    ASSERT_EQ(1u, run.EventsOfFrame(1).size());
    EXPECT_EQ(ScriptedEvent::kPause, run.EventsOfFrame(1)[0].kind);
    ASSERT_EQ(1u, run.EventsOfFrame(3).size());
    EXPECT_EQ(ScriptedEvent::kResume, run.EventsOfFrame(3)[0].kind);
    EXPECT_EQ(2u, script.GetEvents().size());
    EXPECT_TRUE(run.ReadError().empty());
}

// A file that fails to read is refused by its line, never read as an empty script: here a regular file
// whose first read fails (the process's memory at address 0).
TEST(InputScript, AFileThatFailsToReadIsRefused)
{
    std::string error;
    InputScript unreadable;
    EXPECT_FALSE(unreadable.Load("/proc/self/mem", &error));
    // The system's own error text follows the bracket, so the comparison stops there.
    EXPECT_EQ(0u, error.find("/proc/self/mem:1: cannot be read (")) << error;
    EXPECT_TRUE(unreadable.EventsOfFrame(0).empty());
}

TEST(CommandLine, OptionsAndErrors)
{
    char const* full[] = {"krelo-player", "--headless", "--frames", "12", "--input", "in.txt", "--shots", "out",
                          "--every", "4", "--size", "480x320", "--draw-every-frame", "bundle"};
    CommandLine line;
    std::string error;
    // The count includes the program's name and has to match the array, which has no null at its
    // end.
    ASSERT_TRUE(ParseCommandLine(14, full, &line, &error)) << error;
    EXPECT_TRUE(line.headless);
    EXPECT_TRUE(line.drawEveryFrame);
    EXPECT_EQ(12, line.frames);
    EXPECT_EQ("in.txt", line.inputScript);
    EXPECT_EQ("out", line.shotsFolder);
    EXPECT_EQ(4, line.every);
    EXPECT_EQ(480, line.width);
    EXPECT_EQ(320, line.height);
    EXPECT_EQ("bundle", line.bundle);
    EXPECT_FALSE(line.help);
    char const* largest[] = {"krelo-player", "--size", "4096x4096", "bundle"};
    // The CommandLine filled above is used again. That drawEveryFrame comes back false shows that
    // a parse resets what an earlier one set.
    ASSERT_TRUE(ParseCommandLine(4, largest, &line, &error)) << error;
    EXPECT_EQ(4096, line.width);
    EXPECT_FALSE(line.drawEveryFrame);

    // --help needs no bundle and stops the parse
    for (char const* help : {"--help", "-h"})
    {
        char const* asks[] = {"krelo-player", "--frames", "ten", help};
        CommandLine asked;
        // The temporary vector lives until the end of the full expression, long enough for the
        // call that reads its data.
        EXPECT_TRUE(ParseCommandLine(2, std::vector<char const*>{"krelo-player", help}.data(), &asked, &error)) << help;
        EXPECT_TRUE(asked.help);
        EXPECT_FALSE(ParseCommandLine(4, asks, &asked, &error)) << "an error before it is still an error";
    }

    // Besides malformed values these cover the limits: "every" starts at 1, and a size side runs
    // from 1 to 4096, with "0x10" read as a width of 0. There has to be exactly one bundle, and an
    // option at the end still needs its value.
    std::vector<std::vector<char const*>> const bad = {
        {"krelo-player"},
        {"krelo-player", "--frames", "-1", "b"},
        {"krelo-player", "--frames", "ten", "b"},
        {"krelo-player", "--every", "0", "b"},
        {"krelo-player", "--size", "480", "b"},
        {"krelo-player", "--size", "0x10", "b"},
        {"krelo-player", "--size", "4097x10", "b"},
        {"krelo-player", "--size", "10x8192", "b"},
        {"krelo-player", "--bogus", "b"},
        {"krelo-player", "b", "c"},
        {"krelo-player", "b", "--frames"},
    };
    for (auto const& arguments : bad)
    {
        // Cleared first, so a message left by the case before can't satisfy the check that this
        // failure set one.
        error.clear();
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), &line, &error))
            << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}
} // namespace
