#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> gPrefsLog;
void CapturePrefsLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    gPrefsLog.push_back(message);
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A store in a fresh folder (the folder of $KRELO_PREFS_DIR).
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/krelo-prefs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        setenv("KRELO_PREFS_DIR", folder.c_str(), 1);
        path = PlayerPrefs::StorePathForInstall("/games/Ball Course");
        PlayerPrefs::OpenStore(path);
        gPrefsLog.clear();
        RegisterLogToConsole(&CapturePrefsLog);
    }
    void TearDown() override
    {
        RegisterLogToConsole(nullptr);
        unsetenv("KRELO_PREFS_DIR");
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }
    // A new store over the same file, as the next run of the player opens it.
    void Reopen() { PlayerPrefs::OpenStore(path); }

    std::string folder;
    std::string path;
};

TEST_F(PlayerPrefsTest, ReadsGoThroughTheTextForm)
{
    struct Case
    {
        char const* what;
        void (*write)();
        int asInt;
        float asFloat;
        char const* asString;
    };
    Case const cases[] = {
        {"integer 42", [] { PlayerPrefs::SetInt("k", 42); }, 42, 42.0f, "42"},
        {"negative integer", [] { PlayerPrefs::SetInt("k", -7); }, -7, -7.0f, "-7"},
        {"float 2.75", [] { PlayerPrefs::SetFloat("k", 2.75f); }, 2, 2.75f, "2.75"},
        {"float 0.1", [] { PlayerPrefs::SetFloat("k", 0.1f); }, 0, 0.1f, "0.1"},
        {"letters", [] { PlayerPrefs::SetString("k", "abc"); }, 0, 0.0f, "abc"},
        {"leading integer", [] { PlayerPrefs::SetString("k", "12 apples"); }, 12, 12.0f, "12 apples"},
        {"empty string", [] { PlayerPrefs::SetString("k", ""); }, 0, 0.0f, ""},
    };
    for (Case const& c : cases)
    {
        c.write();
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt("k", 99)) << c.what;
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat("k", 99.0f)) << c.what;
        EXPECT_EQ(c.asString, PlayerPrefs::GetString("k", "default")) << c.what;
        EXPECT_TRUE(PlayerPrefs::HasKey("k")) << c.what;
    }
    PlayerPrefs::DeleteKey("k");
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(99, PlayerPrefs::GetInt("k", 99));
    EXPECT_EQ(1.5f, PlayerPrefs::GetFloat("k", 1.5f));
    EXPECT_EQ("default", PlayerPrefs::GetString("k", "default"));
}

TEST_F(PlayerPrefsTest, DeleteAllForgetsEveryKey)
{
    PlayerPrefs::SetInt("KreloGraphicsQuality", 1);
    PlayerPrefs::SetString("name", "x");
    PlayerPrefs::Sync();
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(3, PlayerPrefs::GetInt("KreloGraphicsQuality", 3));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    PlayerPrefs::Sync();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("KreloGraphicsQuality"));
}

TEST_F(PlayerPrefsTest, AnyKeyAndValueRoundTripsThroughTheFile)
{
    std::vector<std::pair<std::string, std::string>> const pairs = {
        {"plain", "value"},
        {"tab\tand\nnewline", "back\\slash\r\n"},
        {std::string("nul\0inside", 10), std::string("\0\x01\x7f", 3)},
        {"\xc3\xa9t\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xb3", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"", "empty key"},
        {"looks\\x41escaped", "\\t"},
    };
    for (auto const& pair : pairs)
        PlayerPrefs::SetString(pair.first, pair.second);
    PlayerPrefs::SetFloat("float", 1.0f / 3.0f);
    PlayerPrefs::Sync();
    Reopen();
    for (auto const& pair : pairs)
        EXPECT_EQ(pair.second, PlayerPrefs::GetString(pair.first, "missing")) << pair.first;
    EXPECT_EQ(1.0f / 3.0f, PlayerPrefs::GetFloat("float"));

    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_EQ(folder, path.substr(0, folder.size()));
    EXPECT_TRUE(gPrefsLog.empty());
}

// Two runs of a program: the first keeps a value, the second (a new process) reads it.
TEST_F(PlayerPrefsTest, AValueOutlivesTheProcessThatWroteIt)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlayerPrefs::OpenStore(PlayerPrefs::StorePathForInstall("/games/Ball Course"));
        PlayerPrefs::SetInt("best score", 1234);
        PlayerPrefs::Sync();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Reopen();
    EXPECT_EQ(1234, PlayerPrefs::GetInt("best score"));
    EXPECT_NE(PlayerPrefs::StorePathForInstall("/other/Ball Course"), path) << "one store per install";
}

// Between the start and the end of a run, SyncIfDue brings each change to the file within a second: at
// once after a quiet call, else when the second since the last write is over.
TEST_F(PlayerPrefsTest, AChangeReachesTheFileWithinASecond)
{
    auto stored = [this] {
        std::map<std::string, PlayerPrefsStore::Value> values;
        PlayerPrefsStore::Parse(ReadFile(path), &values);
        return values.count("best") ? values["best"].text : std::string("none");
    };
    double const t = 1.0e6; // after every earlier write of this process
    PlayerPrefs::SyncIfDue(t);
    EXPECT_EQ("none", stored()) << "nothing changed, nothing written";
    PlayerPrefs::SetInt("best", 1);
    PlayerPrefs::SyncIfDue(t + 0.1);
    EXPECT_EQ("1", stored());
    PlayerPrefs::SetInt("best", 2);
    PlayerPrefs::SyncIfDue(t + 0.6);
    EXPECT_EQ("1", stored()) << "half a second after the last write";
    PlayerPrefs::SyncIfDue(t + 1.1);
    EXPECT_EQ("2", stored());
    // A change after a quiet call (a course's result after its end delay) is written in the same call,
    // however soon after the last write: the player sees it only after that.
    PlayerPrefs::SyncIfDue(t + 1.2);
    PlayerPrefs::SetInt("best", 3);
    PlayerPrefs::SyncIfDue(t + 1.3);
    EXPECT_EQ("3", stored());
    // Changes in consecutive calls: once a second again.
    PlayerPrefs::SetInt("best", 4);
    PlayerPrefs::SyncIfDue(t + 1.4);
    PlayerPrefs::SetInt("best", 5);
    PlayerPrefs::SyncIfDue(t + 1.5);
    EXPECT_EQ("3", stored());
    PlayerPrefs::SetInt("best", 6);
    PlayerPrefs::SyncIfDue(t + 2.4);
    EXPECT_EQ("6", stored());
}

// The process dies after the new file is written and before it replaces the old one.
TEST_F(PlayerPrefsTest, AKillBeforeTheRenameLeavesTheOldFile)
{
    PlayerPrefs::SetInt("level", 1);
    PlayerPrefs::Sync();
    std::string before = ReadFile(path);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlayerPrefs::SetInt("level", 2);
        PlayerPrefs::GetStore().SetBeforeReplaceHook([] { _exit(9); });
        PlayerPrefs::Sync();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    EXPECT_EQ(before, ReadFile(path));
    Reopen();
    EXPECT_EQ(1, PlayerPrefs::GetInt("level"));
}

// Only damaged lines are lost: the lines after a damaged one (one bad byte near the start) are kept.
TEST_F(PlayerPrefsTest, ADamagedFileKeepsEveryIntactLine)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    values["first"] = PlayerPrefsStore::Value{'i', "1"};
    values["second"] = PlayerPrefsStore::Value{'s', "two"};
    std::string good = PlayerPrefsStore::Serialize(values);
    std::string letterAt14 = good, header = good;
    letterAt14[14] = 'x'; // the tab after the first line's kind
    header[3] = 'X';
    struct Case
    {
        char const* what;
        std::string bytes;
        bool first;
        bool second;
    };
    Case const cases[] = {
        {"intact", good, true, true},
        {"truncated in the last line", good.substr(0, good.size() - 3), true, false},
        {"a bad kind", good + "q\tk\tv\n", true, true},
        {"a bad escape in the first line", "KreloPrefs 1\ni\tfirst\t\\q\ns\tsecond\ttwo\n", false, true},
        {"a letter at offset 14", letterAt14, false, true},
        {"a damaged header", header, true, true},
        {"no tab between key and value", "KreloPrefs 1\ni\tfirst\t1\ns\tsecond\n", true, false},
        {"an empty line between", "KreloPrefs 1\ni\tfirst\t1\n\ns\tsecond\ttwo\n", true, true},
        {"not a preferences file", "\x89PNG\r\n", false, false},
        {"empty", "", false, false},
    };
    for (Case const& c : cases)
    {
        WriteFile(path, c.bytes);
        gPrefsLog.clear();
        Reopen();
        EXPECT_EQ(c.first, PlayerPrefs::HasKey("first")) << c.what;
        EXPECT_EQ(c.second, PlayerPrefs::HasKey("second")) << c.what;
        bool damaged = !c.bytes.empty() && c.bytes != good;
        EXPECT_EQ(damaged ? 1u : 0u, gPrefsLog.size()) << c.what;
        EXPECT_EQ(7, PlayerPrefs::GetInt("missing", 7)) << c.what;
    }
    // Writing again leaves a valid file.
    PlayerPrefs::SetInt("third", 3);
    PlayerPrefs::Sync();
    Reopen();
    gPrefsLog.clear();
    EXPECT_EQ(3, PlayerPrefs::GetInt("third"));
    EXPECT_TRUE(gPrefsLog.empty());
}

// The next write after a damaged file was read keeps that file as it was beside the store, and writes
// the intact values with the new ones; later writes leave the kept file alone.
TEST_F(PlayerPrefsTest, ADamagedFileIsKeptBesideTheStoreBeforeItIsWrittenOver)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    values["best"] = PlayerPrefsStore::Value{'i', "1250"};
    values["done"] = PlayerPrefsStore::Value{'i', "1"};
    values["pending"] = PlayerPrefsStore::Value{'i', "1250"};
    std::string damaged = PlayerPrefsStore::Serialize(values);
    damaged[14] = 'x';
    WriteFile(path, damaged);
    Reopen();
    std::string const copy = PlayerPrefs::GetStore().GetDamagedCopyPath();
    EXPECT_EQ(path + ".damaged", copy);
    EXPECT_FALSE(PlayerPrefs::HasKey("best")) << "the damaged line";
    ASSERT_EQ(1u, gPrefsLog.size());
    EXPECT_NE(std::string::npos, gPrefsLog[0].find(copy)) << gPrefsLog[0];
    PlayerPrefs::SetInt("sound", 0);
    PlayerPrefs::Sync();
    EXPECT_EQ(damaged, ReadFile(copy));
    struct stat info;
    ASSERT_EQ(0, stat(copy.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    PlayerPrefs::SetInt("sound", 1);
    PlayerPrefs::Sync();
    EXPECT_EQ(damaged, ReadFile(copy));
    gPrefsLog.clear();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("best")) << "the damaged line";
    EXPECT_EQ(1, PlayerPrefs::GetInt("done"));
    EXPECT_EQ(1250, PlayerPrefs::GetInt("pending"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("sound"));
    EXPECT_TRUE(gPrefsLog.empty()) << gPrefsLog[0];
}

// A pipe (or any file that is not a regular file) where the store goes is refused without waiting for a
// writer: a warning, the defaults, and the run goes on. The child is ended by an alarm when it blocks.
TEST_F(PlayerPrefsTest, AStoreThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(60);
        Reopen();
        bool refused = !PlayerPrefs::HasKey("best") && PlayerPrefs::GetInt("best", 5) == 5 && gPrefsLog.size() == 1 &&
                       gPrefsLog[0].find("not a regular file") != std::string::npos;
        _exit(refused ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status)) << "blocked on the pipe (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Temporary files of writers that were killed before their rename are removed when the store is
// loaded; a live process's temporary file and other files stay.
TEST_F(PlayerPrefsTest, StaleTemporaryFilesAreRemovedAtStart)
{
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
    struct Case
    {
        std::string name;
        bool stays;
    };
    Case const cases[] = {
        {path + ".tmp" + std::to_string(gone), false},
        {path + ".tmp" + std::to_string(getpid()), false}, // this process writes none before it loads
        {path + ".tmp" + std::to_string(getppid()), true},
        {path + ".tmpx1", true},
        {path + ".tmp", true},
        {folder + "/other.prefs.tmp" + std::to_string(gone), true},
    };
    for (Case const& c : cases)
        WriteFile(c.name, "KreloPrefs 1\n");
    Reopen();
    EXPECT_EQ(3, PlayerPrefs::GetInt("missing", 3));
    for (Case const& c : cases)
        EXPECT_EQ(c.stays, access(c.name.c_str(), F_OK) == 0) << c.name;
}
} // namespace
