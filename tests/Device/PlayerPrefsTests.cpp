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
// once after a quiet second, else when the second since the last write is over.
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

TEST_F(PlayerPrefsTest, ADamagedFileIsReadAsFarAsItIsValid)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    values["first"] = PlayerPrefsStore::Value{'i', "1"};
    values["second"] = PlayerPrefsStore::Value{'s', "two"};
    std::string good = PlayerPrefsStore::Serialize(values);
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
        {"a bad escape in the first line", "KreloPrefs 1\ni\tfirst\t\\q\ns\tsecond\ttwo\n", false, false},
        {"no tab between key and value", "KreloPrefs 1\ni\tfirst\t1\ns\tsecond\n", true, false},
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
} // namespace
