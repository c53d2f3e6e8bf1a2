// The preferences store on the real file system: values through the text form and across processes,
// when changes reach the file (timing, kills, forked children), damaged, foreign and oversized stores,
// two runs and two processes on one store, and the store's lock.
//
// Sections (each marked "[SECTION] name" below):
//   The fixture and the log it records
//   Values and their file
//   When writes happen: timing, kills and forks
//   Damaged, foreign and oversized stores
//   Two runs and two processes on one store
//   The lock

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStoreForTests.h"
#include "PlatformDependent/iPhonePlayer/PrivateFile.h"
#include "PlatformDependent/iPhonePlayer/PrivateFileForTests.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// [SECTION] The fixture and the log it records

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

// [SECTION] Values and their file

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

// [SECTION] When writes happen: timing, kills and forks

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
    PlayerPrefsStore& store = PlayerPrefs::GetStore();
    // A write SyncIfDue started is on the writer thread: Sync waits for it (and has nothing left to write).
    auto handedOver = [&store] {
        bool const handed = !store.IsDirty();
        PlayerPrefs::Sync();
        return handed;
    };
    PlayerPrefs::SyncIfDue(t);
    EXPECT_EQ("none", stored()) << "nothing changed, nothing written";
    PlayerPrefs::SetInt("best", 1);
    PlayerPrefs::SyncIfDue(t + 0.1);
    PlayerPrefs::WaitForShownChanges();
    EXPECT_EQ("1", stored()) << "a change after a quiet call is on disk before its frame shows";
    PlayerPrefs::SetInt("best", 2);
    PlayerPrefs::SyncIfDue(t + 0.6);
    EXPECT_TRUE(store.IsDirty()) << "half a second after the last write";
    EXPECT_EQ("1", stored());
    PlayerPrefs::SyncIfDue(t + 1.1);
    EXPECT_TRUE(handedOver());
    EXPECT_EQ("2", stored());
    // A change after a quiet call (a course's result after its end delay) is written in the same call,
    // however soon after the last write: the player sees it only after that.
    PlayerPrefs::SyncIfDue(t + 1.2);
    PlayerPrefs::SetInt("best", 3);
    PlayerPrefs::SyncIfDue(t + 1.3);
    PlayerPrefs::WaitForShownChanges();
    EXPECT_EQ("3", stored());
    // Changes in consecutive calls: once a second again.
    PlayerPrefs::SetInt("best", 4);
    PlayerPrefs::SyncIfDue(t + 1.4);
    PlayerPrefs::SetInt("best", 5);
    PlayerPrefs::SyncIfDue(t + 1.5);
    EXPECT_TRUE(store.IsDirty());
    PlayerPrefs::SetInt("best", 6);
    PlayerPrefs::SyncIfDue(t + 2.4);
    EXPECT_TRUE(handedOver());
    EXPECT_EQ("6", stored());
    EXPECT_TRUE(gPrefsLog.empty());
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
        PlayerPrefsStoreForTests::SetBeforeReplaceHook(PlayerPrefs::GetStore(), [] { _exit(9); });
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

// A child forked after the store's writer thread started has the parent's store but not its thread: its
// writes, handed over or made at once, still reach the file, and dropping its store waits for nothing.
// The child is ended by an alarm when it blocks.
TEST_F(PlayerPrefsTest, AForkedChildWritesWithoutItsParentsWriterThread)
{
    PlayerPrefs::SetInt("level", 1);
    PlayerPrefs::GetStore().WaitForWrite(PlayerPrefs::GetStore().SyncInBackground());
    struct Case
    {
        char const* what;
        std::function<void()> write;
    } const cases[] = {
        {"handed over", [] { PlayerPrefs::GetStore().WaitForWrite(PlayerPrefs::GetStore().SyncInBackground()); }},
        {"before the next draw", [] {
             PlayerPrefs::SyncBeforeNextDraw();
             PlayerPrefs::WaitForShownChanges();
         }},
        {"at once", [] { PlayerPrefs::Sync(); }},
    };
    int level = 1;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        level++;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            alarm(10);
            PlayerPrefs::SetInt("level", level);
            c.write();
            std::string const written = ReadFile(path);
            PlayerPrefs::OpenStore(path);
            _exit(written.find(Format("\tlevel\t%d\n", level)) != std::string::npos ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << "blocked (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
        EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        PlayerPrefsStore next(path);
        std::string text;
        EXPECT_TRUE(next.GetText("level", &text));
        EXPECT_EQ(std::to_string(level), text);
    }
    // The parent's own writer goes on.
    PlayerPrefs::SetInt("level", 9);
    PlayerPrefs::GetStore().WaitForWrite(PlayerPrefs::GetStore().SyncInBackground());
    Reopen();
    EXPECT_EQ(9, PlayerPrefs::GetInt("level"));
    EXPECT_TRUE(gPrefsLog.empty()) << gPrefsLog[0];
}

// [SECTION] Damaged, foreign and oversized stores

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
// A link where the store goes is neither followed nor replaced: its target keeps its bytes and mode, and
// no copy of it is made.
TEST_F(PlayerPrefsTest, ALinkAtTheStoreIsNotFollowed)
{
    std::string const target = folder + "/passwd";
    std::string const bytes = "root:x:0:0:root:/root:/bin/sh\n";
    WriteFile(target, bytes);
    ASSERT_EQ(0, chmod(target.c_str(), 0644));
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
    Reopen();
    EXPECT_EQ(5, PlayerPrefs::GetInt("best", 5));
    ASSERT_EQ(1u, gPrefsLog.size());
    EXPECT_NE(std::string::npos, gPrefsLog[0].find("not a regular file")) << gPrefsLog[0];
    PlayerPrefs::SetInt("best", 9);
    EXPECT_FALSE(PlayerPrefs::GetStore().Sync());
    EXPECT_EQ(9, PlayerPrefs::GetInt("best")) << "the run keeps its values";

    struct stat info;
    ASSERT_EQ(0, stat(target.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 0777u);
    EXPECT_EQ(bytes, ReadFile(target));
    ASSERT_EQ(0, lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(0, lstat(PlayerPrefs::GetStore().GetDamagedCopyPath().c_str(), &info));
    EXPECT_EQ(1u, gPrefsLog.size());
}

// Each damage keeps its file: the newest as NAME.damaged, the earlier ones numbered, a few at most.
TEST_F(PlayerPrefsTest, EveryDamageKeepsItsOwnCopy)
{
    std::vector<std::string> damaged;
    for (int i = 0; i < PlayerPrefsStore::kKeptDamagedCopies + 1; i++)
    {
        std::map<std::string, PlayerPrefsStore::Value> values;
        values["best"] = PlayerPrefsStore::Value{'i', std::to_string(1000 + i)};
        damaged.push_back(PlayerPrefsStore::Serialize(values) + "q\tdamaged\n");
        WriteFile(path, damaged.back());
        Reopen();
        PlayerPrefs::SetInt("sound", i);
        ASSERT_TRUE(PlayerPrefs::GetStore().Sync());
        PlayerPrefsStore const& store = PlayerPrefs::GetStore();
        int const kept = std::min(i + 1, PlayerPrefsStore::kKeptDamagedCopies);
        for (int age = 0; age < kept; age++)
        {
            std::string const copy = store.GetDamagedCopyPath(age);
            EXPECT_EQ(damaged[i - age], ReadFile(copy)) << "damage " << i << ", copy " << copy;
            struct stat info;
            ASSERT_EQ(0, lstat(copy.c_str(), &info)) << copy;
            EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & 0777u) == 0600u) << copy;
        }
        EXPECT_NE(0, access(store.GetDamagedCopyPath(kept).c_str(), F_OK)) << "damage " << i;
    }
    Reopen();
    EXPECT_EQ(1000 + PlayerPrefsStore::kKeptDamagedCopies, PlayerPrefs::GetInt("best"));
}

// A valid store over the size limit: the entries within the limit are read, and the file is never
// written over (its bytes past the limit stay).
TEST_F(PlayerPrefsTest, AStoreOverTheSizeLimitIsReadAndKeptAsItIs)
{
    std::string const head = "KreloPrefs 1\ni\tbest\t1250\ni\tdone\t1\ns\tpad\t";
    off_t const size = 65 * 1024 * 1024;
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(head.size()), write(fd, head.data(), head.size()));
        ASSERT_EQ(10, pwrite(fd, "\ni\tlast\t1\n", 10, size - 10)) << "a hole before it";
        close(fd);
    }
    Reopen();
    EXPECT_EQ(1250, PlayerPrefs::GetInt("best"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("done"));
    EXPECT_FALSE(PlayerPrefs::HasKey("last")) << "past the limit";
    ASSERT_EQ(1u, gPrefsLog.size());
    EXPECT_NE(std::string::npos, gPrefsLog[0].find("larger than 64 MB")) << gPrefsLog[0];
    PlayerPrefs::SetInt("best", 1300);
    EXPECT_FALSE(PlayerPrefs::GetStore().Sync());
    PlayerPrefs::SyncIfDue(1.0e7);
    PlayerPrefs::Sync();
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(size, info.st_size);
    std::ifstream in(path, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(&start[0], static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(head, start);
    EXPECT_NE(0, access(PlayerPrefs::GetStore().GetDamagedCopyPath().c_str(), F_OK));
}

int gReadError = 0;
ssize_t FailingRead(int, void*, size_t)
{
    errno = gReadError;
    return -1;
}

// A read that failed in a way that may pass is not damage: the store stays as it is for the run (the
// defaults serve, a warning says why), whether the read or the open failed.
TEST_F(PlayerPrefsTest, AReadErrorThatMayPassLeavesTheStoreAsItIs)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    values["best"] = PlayerPrefsStore::Value{'i', "1250"};
    std::string const good = PlayerPrefsStore::Serialize(values);
    WriteFile(path, good);
    for (int error : {EIO, ENOMEM})
    {
        gReadError = error;
        gPrefsLog.clear();
        SetPrivateFileReadFunction(&FailingRead);
        Reopen();
        EXPECT_EQ(0, PlayerPrefs::GetInt("best", 0)) << strerror(error);
        SetPrivateFileReadFunction(nullptr);
        ASSERT_EQ(1u, gPrefsLog.size()) << strerror(error);
        EXPECT_NE(std::string::npos, gPrefsLog[0].find(strerror(error))) << gPrefsLog[0];
        PlayerPrefs::SetInt("sound", 1);
        EXPECT_FALSE(PlayerPrefs::GetStore().Sync()) << strerror(error);
        EXPECT_EQ(good, ReadFile(path)) << strerror(error);
    }
    // Out of descriptors (EMFILE) at the load, in a child whose descriptors run out for real.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        rlimit limit = {64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> held;
        for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;)
            held.push_back(fd);
        gPrefsLog.clear();
        Reopen();
        bool const defaults = PlayerPrefs::GetInt("best", 0) == 0;
        for (int fd : held)
            close(fd);
        PlayerPrefs::SetInt("sound", 1);
        bool const refused = !PlayerPrefs::GetStore().Sync();
        _exit(defaults && refused && gPrefsLog.size() == 1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(good, ReadFile(path));
    Reopen();
    EXPECT_EQ(1250, PlayerPrefs::GetInt("best"));
}

// [SECTION] Two runs and two processes on one store

// Two runs of one install: each write changes only the keys its run changed, over what the file holds
// then, so neither run's results are lost; a key both changed holds the last write's value.
TEST_F(PlayerPrefsTest, TwoRunsOnOneStoreKeepBothResults)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    values["old"] = PlayerPrefsStore::Value{'i', "1"};
    values["kept"] = PlayerPrefsStore::Value{'s', "yes"};
    WriteFile(path, PlayerPrefsStore::Serialize(values));
    PlayerPrefsStore first(path), second(path);
    EXPECT_TRUE(first.Has("old"));
    EXPECT_TRUE(second.Has("old"));
    first.Set("best 1", PlayerPrefsStore::kInteger, "1250");
    first.Set("done 1", PlayerPrefsStore::kInteger, "1");
    first.Set("volume", PlayerPrefsStore::kFloat, "0.5");
    first.Delete("old");
    second.Set("best 2", PlayerPrefsStore::kInteger, "980");
    second.Set("pending 2", PlayerPrefsStore::kInteger, "980");
    second.Set("volume", PlayerPrefsStore::kFloat, "0.25");
    ASSERT_TRUE(first.Sync());
    // The second run writes on its writer thread.
    second.WaitForWrite(second.SyncInBackground());
    EXPECT_FALSE(second.IsDirty());
    PlayerPrefsStore next(path);
    std::string text;
    std::map<std::string, std::string> const expected = {{"best 1", "1250"}, {"done 1", "1"},      {"best 2", "980"},
                                                         {"pending 2", "980"}, {"volume", "0.25"}, {"kept", "yes"}};
    EXPECT_EQ(6u, next.Keys().size());
    for (auto const& entry : expected)
    {
        EXPECT_TRUE(next.GetText(entry.first, &text)) << entry.first;
        EXPECT_EQ(entry.second, text) << entry.first;
    }
    EXPECT_FALSE(next.Has("old"));
    EXPECT_TRUE(gPrefsLog.empty());
}

// Two processes writing one store at once, each a key per write: every key of both is there.
TEST_F(PlayerPrefsTest, WritesOfTwoProcessesAtOnceLoseNothing)
{
    int const writes = 12;
    pid_t children[2];
    for (int run = 0; run < 2; run++)
    {
        children[run] = fork();
        ASSERT_GE(children[run], 0);
        if (children[run] == 0)
        {
            PlayerPrefsStore store(path);
            bool written = true;
            for (int i = 0; i < writes; i++)
            {
                store.Set(Format("run %d key %d", run, i), PlayerPrefsStore::kInteger, std::to_string(i));
                written = store.Sync() && written;
            }
            _exit(written ? 0 : 3);
        }
    }
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Reopen();
    for (int run = 0; run < 2; run++)
        for (int i = 0; i < writes; i++)
            EXPECT_EQ(i, PlayerPrefs::GetInt(Format("run %d key %d", run, i), -1)) << run << " " << i;
}

// [SECTION] The lock

// A folder, a link or a pipe where the store's lock goes makes the store read-only for the run, with one
// warning (as a store path that is not a regular file does): the run keeps its values, and the first
// write reports it, not every later one.
TEST_F(PlayerPrefsTest, ALockPathThatIsNotARegularFileMakesTheStoreReadOnly)
{
    std::string const lock = path + ".lock";
    std::string const target = folder + "/target";
    WriteFile(target, "kept");
    struct Case
    {
        char const* what;
        std::function<int()> make;
    } const cases[] = {
        {"a folder", [&] { return mkdir(lock.c_str(), 0700); }},
        {"a link", [&] { return symlink(target.c_str(), lock.c_str()); }},
        {"a pipe", [&] { return mkfifo(lock.c_str(), 0600); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, system(("rm -rf '" + lock + "' '" + path + "'").c_str()));
        ASSERT_EQ(0, c.make());
        Reopen();
        gPrefsLog.clear();
        PlayerPrefs::SetInt("best", 9);
        EXPECT_FALSE(PlayerPrefs::GetStore().Sync());
        PlayerPrefs::SetInt("best", 10);
        EXPECT_FALSE(PlayerPrefs::GetStore().Sync());
        PlayerPrefs::GetStore().WaitForWrite(PlayerPrefs::GetStore().SyncInBackground());
        EXPECT_EQ(10, PlayerPrefs::GetInt("best")) << "the run keeps its values";
        ASSERT_EQ(1u, gPrefsLog.size());
        EXPECT_NE(std::string::npos, gPrefsLog[0].find("lock file " + lock + " is not a regular file")) << gPrefsLog[0];
        EXPECT_TRUE(PlayerPrefs::GetStore().IsReadOnly());
        EXPECT_NE(0, access(path.c_str(), F_OK));
        EXPECT_EQ("kept", ReadFile(target));
    }
}

// A store whose folder is removed during the run is written again with every key the run holds, not only
// those changed since: the screen settings written at the start come back with the result.
TEST_F(PlayerPrefsTest, AStoreRemovedDuringTheRunComesBackWhole)
{
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 480);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 320);
    PlayerPrefs::SetString("name", "Ann");
    ASSERT_TRUE(PlayerPrefs::GetStore().Sync());
    for (int write = 0; write < 2; write++)
    {
        SCOPED_TRACE(write == 0 ? "on this thread" : "on the writer thread");
        ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
        PlayerPrefs::SetInt("best", 1200 + write);
        if (write == 0)
            ASSERT_TRUE(PlayerPrefs::GetStore().Sync());
        else
            PlayerPrefs::GetStore().WaitForWrite(PlayerPrefs::GetStore().SyncInBackground());
        PlayerPrefsStore next(path);
        std::string text;
        for (auto const& key : {"Screenmanager Resolution Width", "Screenmanager Resolution Height", "name", "best"})
            EXPECT_TRUE(next.Has(key)) << key;
        EXPECT_TRUE(next.GetText("best", &text));
        EXPECT_EQ(std::to_string(1200 + write), text);
    }
    EXPECT_TRUE(gPrefsLog.empty()) << gPrefsLog[0];
}
} // namespace
