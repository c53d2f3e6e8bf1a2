// The WAV writer of a rendered mix: what it writes over, and what it leaves alone.

#include "Runtime/Audio/AudioOutput.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WavFileTest : public ::testing::Test
{
protected:
    TempFolder temp;
    std::string const folder = temp.Path();
    std::vector<SInt16> const samples = {1, -1, 300, -300};
};

// A new name and a regular file are written (44 header bytes and the samples); a link to a regular file
// is replaced by the file, its target left alone.
TEST_F(WavFileTest, ARegularFileOrANewNameIsWritten)
{
    std::string const target = folder + "/target", link = folder + "/link.wav", plain = folder + "/plain.wav";
    std::ofstream(target) << "kept";
    std::ofstream(plain) << "old";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    for (std::string const& path : {folder + "/new.wav", plain, link})
    {
        std::string error;
        ASSERT_TRUE(CanWriteWavFileAt(path, &error)) << path;
        ASSERT_TRUE(WriteWavFile(path, samples, 2, 44100, &error)) << error;
        std::string const bytes = ReadBytes(path);
        EXPECT_EQ(44u + 2 * samples.size(), bytes.size()) << path;
        EXPECT_EQ("RIFF", bytes.substr(0, 4)) << path;
        EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK)) << path;
    }
    EXPECT_EQ("kept", ReadBytes(target));
}

// A device, a pipe or a folder is refused and stays; a link at the temporary file's name is not followed.
TEST_F(WavFileTest, WhatIsNotARegularFileIsNeverReplaced)
{
    std::string const pipe = folder + "/pipe.wav", sub = folder + "/sub";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ASSERT_EQ(0, mkdir(sub.c_str(), 0700));
    struct Case
    {
        std::string path;
        mode_t type;
    } const cases[] = {{"/dev/null", S_IFCHR}, {pipe, S_IFIFO}, {sub, S_IFDIR}};
    for (Case const& c : cases)
    {
        std::string error;
        EXPECT_FALSE(CanWriteWavFileAt(c.path, &error)) << c.path;
        EXPECT_NE(std::string::npos, error.find("not a regular file")) << error;
        error.clear();
        EXPECT_FALSE(WriteWavFile(c.path, samples, 2, 44100, &error)) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
        struct stat info;
        ASSERT_EQ(0, lstat(c.path.c_str(), &info));
        EXPECT_EQ(c.type, info.st_mode & S_IFMT) << c.path;
    }

    std::string const victim = folder + "/victim", out = folder + "/out.wav";
    std::ofstream(victim) << "kept";
    ASSERT_EQ(0, symlink(victim.c_str(), (out + ".tmp").c_str()));
    std::string error;
    EXPECT_TRUE(WriteWavFile(out, samples, 2, 44100, &error)) << error;
    EXPECT_EQ("kept", ReadBytes(victim));
    EXPECT_EQ("RIFF", ReadBytes(out).substr(0, 4));
}

// A new name in a folder that is missing (or is a file) is refused before the run, with the reason.
TEST_F(WavFileTest, ANameWhoseFolderCantTakeItIsRefusedAtOnce)
{
    std::ofstream(folder + "/plain") << "x";
    for (std::string const& path : {folder + "/missing/out.wav", folder + "/plain/out.wav"})
    {
        std::string error;
        EXPECT_FALSE(CanWriteWavFileAt(path, &error)) << path;
        EXPECT_NE(std::string::npos, error.find("can't write '" + path + "'")) << error;
        EXPECT_NE(std::string::npos, error.find(path.find("missing") != std::string::npos ? strerror(ENOENT) : strerror(ENOTDIR)))
            << error;
    }
}
} // namespace
