// Device identity texts and their caching, the install identifier kept beside the preferences, the
// fixed system information, and URL opening (scheme allow-list, one argument, no shell).

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/DeviceUniqueIdentifier.h"
#include "PlatformDependent/iPhonePlayer/PrivateFile.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Runs the device services against the real file system and real processes, giving each test a
// fresh temporary folder and a log captured in gLog. The sources and the URL opener are plain
// function pointers without state, so what they see passes through the globals gAsked, gAnswer and
// gOpened, which the tests reset before use. Results are checked together with the log, since a
// refusal must leave a message and a quiet repair must not.
std::vector<std::string> gLog;
void CaptureLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    gLog.push_back(message);
}

class DeviceServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/krelo-device-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        gLog.clear();
        RegisterLogToConsole(&CaptureLog);
    }
    void TearDown() override
    {
        RegisterLogToConsole(nullptr);
        // The opener is process-wide: left set, the recorder would swallow the address in the test
        // that needs the real handler.
        SetURLOpenFunction(nullptr);
        ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
    }
    std::string folder;
};

int gAsked = 0;
std::string gAnswer;
// Counts its calls so that a test can tell a kept text from one asked for again.
std::string CountingSource()
{
    gAsked++;
    return gAnswer;
}
std::string Fixed()
{
    return "fixed";
}

TEST_F(DeviceServicesTest, TextsAreAskedUntilTheyAreNotEmpty)
{
    DeviceSettings settings(DeviceSettings::Sources{&CountingSource, &Fixed, &Fixed, &Fixed, &Fixed});
    gAsked = 0;
    gAnswer = "";
    EXPECT_STREQ("", settings.GetUniqueIdentifier());
    EXPECT_STREQ("", settings.GetUniqueIdentifier());
    EXPECT_EQ(2, gAsked) << "an empty answer is not kept";
    gAnswer = "abc";
    EXPECT_STREQ("abc", settings.GetUniqueIdentifier());
    gAnswer = "other";
    EXPECT_STREQ("abc", settings.GetUniqueIdentifier());
    // Two empty answers and the first "abc" make three calls; the read after the source changed to
    // "other" adds none.
    EXPECT_EQ(3, gAsked);
    EXPECT_STREQ("fixed", settings.GetModel());
}

TEST_F(DeviceServicesTest, MachineTextsAndFixedSystemInformation)
{
    EXPECT_STRNE("", iphone::GetDeviceName());
    EXPECT_STREQ("Krelo Linux player", iphone::GetDeviceModel());
    EXPECT_STREQ("Linux", iphone::GetDeviceSystemName());
    EXPECT_STRNE("", iphone::GetDeviceSystemVersion());
    EXPECT_EQ(1, systeminfo::GetProcessorCount());
    EXPECT_EQ(64, systeminfo::GetPhysicalMemoryMB());
    EXPECT_STREQ("ARMv6", systeminfo::GetProcessorType());
    EXPECT_STREQ("OS X", systeminfo::GetOperatingSystem());
    EXPECT_TRUE(iphone::IsIdleTimerEnabled());
    iphone::SetIdleTimerEnabled(false);
    EXPECT_FALSE(iphone::IsIdleTimerEnabled());
    // The idle timer flag outlives the fixture, so it goes back to the state expected above.
    iphone::SetIdleTimerEnabled(true);
}

TEST_F(DeviceServicesTest, TheIdentifierIsARandomUUIDKeptPerInstall)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; i++)
    {
        std::string id = NewRandomUUID();
        ASSERT_TRUE(IsWellFormedUUID(id)) << id;
        // In the 8-4-4-4-12 form index 14 (8+1+4+1) starts the third group and holds the version,
        // 4 for random. Index 19 starts the fourth group, whose top two bits are 10, which leaves
        // 8, 9, a or b.
        EXPECT_EQ('4', id[14]) << id;
        EXPECT_NE(std::string::npos, std::string("89ab").find(id[19])) << id;
        seen.insert(id);
    }
    // The set drops duplicates, so a size of 50 means no identifier came twice.
    EXPECT_EQ(50u, seen.size());

    EXPECT_EQ(folder + "/game-1234.id", DeviceIdentifierPathForStore(folder + "/game-1234.prefs"));
    // The folder "sub" does not exist yet, so the first load has to create it too.
    std::string path = folder + "/sub/game.id";
    std::string first = LoadOrCreateDeviceIdentifier(path);
    EXPECT_TRUE(IsWellFormedUUID(first));
    EXPECT_EQ(first, LoadOrCreateDeviceIdentifier(path)) << "kept across runs";
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    // A damaged or foreign file is replaced.
    for (char const* damaged : {"", "not a uuid\n", "ABCDEF00-0000-4000-8000-000000000000", "0000000-00000-4000-8000-000000000000"})
    {
        // The last two texts have the full 36 characters: one fails only by its capitals, the
        // other by a hyphen at index 7 instead of 8, so checking the length alone would accept
        // both.
        std::string error;
        ASSERT_TRUE(WritePrivateFile(path, damaged, nullptr, &error)) << error;
        std::string made = LoadOrCreateDeviceIdentifier(path);
        EXPECT_TRUE(IsWellFormedUUID(made)) << damaged;
        EXPECT_NE(first, made);
        EXPECT_EQ(made, LoadOrCreateDeviceIdentifier(path));
    }
    EXPECT_TRUE(gLog.empty());
}

// A writer killed between its temporary file and the rename leaves IDENTIFIER.tmpPID: the next load
// removes it when its process is gone, and keeps a live process's.
TEST_F(DeviceServicesTest, AStaleTemporaryFileOfTheIdentifierIsRemoved)
{
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child keeps its process id and would still look alive.
    ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
    std::string const path = folder + "/game-1234.id";
    std::string const stale = path + ".tmp" + std::to_string(gone);
    // The parent process is sure to be running and is not the process doing the load.
    std::string const live = path + ".tmp" + std::to_string(getppid());
    std::string error;
    ASSERT_TRUE(WritePrivateFile(stale, "half", nullptr, &error)) << error;
    ASSERT_TRUE(WritePrivateFile(live, "half", nullptr, &error)) << error;
    EXPECT_TRUE(IsWellFormedUUID(LoadOrCreateDeviceIdentifier(path)));
    EXPECT_NE(0, access(stale.c_str(), F_OK));
    EXPECT_EQ(0, access(live.c_str(), F_OK));
}

std::vector<std::string> gOpened;
bool RecordURL(std::string const& url)
{
    gOpened.push_back(url);
    return true;
}

TEST_F(DeviceServicesTest, OnlyWebAndMailAddressesAreOpened)
{
    struct Case
    {
        char const* url;
        bool opened;
    };
    // Schemes match in any letter case. The refused entries include a bare path, an option-like
    // start, a missing colon, an empty scheme and a scheme starting with a digit.
    Case const cases[] = {{"http://example.com/a?b=c", true}, {"HTTPS://example.com", true},
                          {"mailto:someone@example.com", true}, {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false}, {"/usr/bin/xterm", false}, {"", false},
                          {"-e http://example.com", false}, {"ftp://example.com", false},
                          {"http", false}, {":http://x", false}, {"1http://x", false}};
    SetURLOpenFunction(&RecordURL);
    for (Case const& c : cases)
    {
        gOpened.clear();
        gLog.clear();
        EXPECT_EQ(c.opened, OpenURL(c.url)) << c.url;
        EXPECT_EQ(c.opened ? 1u : 0u, gOpened.size()) << c.url;
        // A refused address never reaches the opener and logs exactly one message; an opened one
        // logs nothing.
        EXPECT_EQ(c.opened ? 0u : 1u, gLog.size()) << c.url;
    }
}

TEST_F(DeviceServicesTest, TheHandlerGetsTheAddressAsOneArgumentWithoutAShell)
{
    // A stand-in xdg-open on PATH that writes its arguments, one a line.
    std::string handler = folder + "/xdg-open";
    std::string record = folder + "/args";
    {
        std::ofstream script(handler);
        // The quoted "$@" keeps each argument whole, so an address split at its space would give
        // two lines.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
    }
    ASSERT_EQ(0, chmod(handler.c_str(), 0755));
    std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // Put first, the folder wins over any installed xdg-open.
    setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    // A shell would split this at the space, run touch after the semicolon and expand the $( )
    // part, creating the two files checked below.
    std::string url = "http://example.com/?q=a b;touch " + folder + "/pwned&x=$(touch " + folder + "/pwned2)";
    bool opened = OpenURL(url);
    // Restored before the assertion, which leaves the test on failure.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(opened);
    std::string lines;
    // The handler is a process of its own and may write after OpenURL returns, so poll for up to
    // 200 × 10 ms, two seconds.
    for (int i = 0; i < 200 && lines.empty(); i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ReadPrivateFile(record, 4096, &lines);
    }
    EXPECT_EQ(url + "\n", lines);
    struct stat info;
    EXPECT_NE(0, stat((folder + "/pwned").c_str(), &info));
    EXPECT_NE(0, stat((folder + "/pwned2").c_str(), &info));
}
} // namespace
