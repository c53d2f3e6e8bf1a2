// The whole-file writer: what may stand at the target, and a write that fails part way (a file size
// limit, as a full disk) leaving the old file and no temporary file.

#include "Runtime/Utilities/WholeFileWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class WholeFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/krelo-whole-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str())); }
    static std::string Read(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder, temporary files among them.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        DIR* listing = opendir(folder.c_str());
        while (dirent* entry = listing != nullptr ? readdir(listing) : nullptr)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        if (listing != nullptr)
            closedir(listing);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Write(std::string const& path, std::string const& bytes, WholeFileLink link, std::string* error)
    {
        return WriteWholeFile(path, bytes.data(), bytes.size(), 0644, link, error);
    }

    std::string folder;
};

// A new name and a regular file are written (mode 0644 whatever the umask); a link is refused, or replaced
// itself where allowed, and its target keeps its bytes; a folder or a pipe is refused without waiting.
TEST_F(WholeFileWriteTest, WhatStandsAtTheTarget)
{
    std::string const target = folder + "/target";
    std::ofstream(target) << "kept";
    std::ofstream(folder + "/plain") << "old";
    ASSERT_EQ(0, symlink(target.c_str(), (folder + "/link").c_str()));
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0700));
    ASSERT_EQ(0, mkfifo((folder + "/pipe").c_str(), 0600));
    struct Case
    {
        char const* name;
        WholeFileLink link;
        bool written;
        char const* reason;
    } const cases[] = {
        {"new", kRefuseLinkAtTarget, true, ""},
        {"plain", kRefuseLinkAtTarget, true, ""},
        {"link", kRefuseLinkAtTarget, false, "a symbolic link stands there"},
        {"sub", kReplaceLinkAtTarget, false, "not a regular file"},
        {"pipe", kReplaceLinkAtTarget, false, "not a regular file"},
        {"link", kReplaceLinkAtTarget, true, ""},
    };
    mode_t const mask = umask(077);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string const path = folder + "/" + c.name;
        std::string error;
        EXPECT_EQ(c.written, Write(path, "new bytes", c.link, &error)) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        struct stat info;
        ASSERT_EQ(0, lstat(path.c_str(), &info));
        if (c.written)
        {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(0644u, info.st_mode & 0777u);
            EXPECT_EQ("new bytes", Read(path));
        }
        EXPECT_EQ("kept", Read(target));
    }
    umask(mask);
    EXPECT_EQ((std::vector<std::string>{"link", "new", "pipe", "plain", "sub", "target"}), Names());
}

// A write that fails part way (over the file size limit, in a child) leaves the old file as it was and no
// temporary file; the reason is the system's.
TEST_F(WholeFileWriteTest, AFailedWriteLeavesTheOldFile)
{
    std::string const path = folder + "/data";
    std::ofstream(path) << "old bytes";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool const written = Write(path, std::string(100000, 'x'), kRefuseLinkAtTarget, &error);
        _exit(!written && error == strerror(EFBIG) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("old bytes", Read(path));
    EXPECT_EQ(std::vector<std::string>{"data"}, Names());

    // A new synced file is made beside nothing: a taken name (a link among them) is refused.
    std::string const fresh = folder + "/fresh";
    EXPECT_TRUE(WriteNewSyncedFile(fresh, "abc", 3, 0644));
    EXPECT_EQ("abc", Read(fresh));
    EXPECT_FALSE(WriteNewSyncedFile(fresh, "def", 3, 0644));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ("abc", Read(fresh));
}
} // namespace
