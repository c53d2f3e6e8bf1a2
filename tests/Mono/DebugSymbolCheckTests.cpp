// The structural check of debug-symbol files: every one the build makes passes, as does the empty one
// that stands in for a damaged file; cut or flipped files are refused with what is wrong, and no
// damage makes the check read outside the file.

#include "Runtime/Mono/DebugSymbolCheck.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string ReadSymbols(std::string const& name)
{
    std::ifstream in(AppendPathName(KRELO_MONO_TEST_DATA, name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Check(std::string const& file, std::string* problem)
{
    return CheckDebugSymbols(reinterpret_cast<unsigned char const*>(file.data()), file.size(), problem);
}

char const* const kSymbolFiles[] = {"KreloEngine.dll.mdb", "KreloDomainLoad.exe.mdb", "TestScripts.dll.mdb",
                                    "KreloScript.Lang.dll.mdb"};

TEST(DebugSymbolCheckTest, TheBuildsSymbolFilesAndTheEmptyOnePass)
{
    for (char const* name : kSymbolFiles)
    {
        std::string const file = ReadSymbols(name);
        ASSERT_GT(file.size(), 112u) << name;
        std::string problem;
        EXPECT_TRUE(Check(file, &problem)) << name << ": " << problem;
        std::string const empty = EmptyDebugSymbols(reinterpret_cast<unsigned char const*>(file.data()) + 16);
        EXPECT_TRUE(Check(empty, &problem)) << name << ": " << problem;
        EXPECT_EQ(file.substr(0, 32), empty.substr(0, 32)) << name << ": the magic, the version and the identifier";
    }
}

TEST(DebugSymbolCheckTest, DamagedFilesAreRefusedWithWhatIsWrong)
{
    std::string const good = ReadSymbols("KreloEngine.dll.mdb");
    ASSERT_GT(good.size(), 1000u);
    auto field = [](int index) { return size_t(32 + 4 * index); };
    struct Case
    {
        char const* what;
        std::string file;
        char const* problem;
    };
    auto flipped = [&good](size_t at, char bits) {
        std::string file = good;
        file[at] ^= bits;
        return file;
    };
    Case const cases[] = {
        {"empty", std::string(), "shorter than its header"},
        {"cut in the header", good.substr(0, 100), "shorter than its header"},
        {"cut in half", good.substr(0, good.size() / 2), "cut short"},
        {"another magic", flipped(0, 1), "not a symbol file"},
        {"another version", flipped(8, 1), "another version"},
        {"the method table far out", flipped(field(10) + 3, 0x40), "a table lies outside the file"},
        {"the source table far out", flipped(field(7) + 2, 0x40), "a table lies outside the file"},
        {"a zero line range", [&] {
             std::string file = good;
             for (int i = 0; i < 4; i++)
                 file[field(17) + i] = 0;
             return file;
         }(), "line-number parameters"},
    };
    for (Case const& c : cases)
    {
        std::string problem;
        EXPECT_FALSE(Check(c.file, &problem)) << c.what;
        EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.what << ": " << problem;
    }
}

// Each byte of the smallest file flipped, and the file cut at every length: the check reads nothing
// outside it (the address checker watches) and refuses the cuts.
TEST(DebugSymbolCheckTest, NoDamageMakesTheCheckReadOutsideTheFile)
{
    std::string const good = ReadSymbols("KreloDomainLoad.exe.mdb");
    ASSERT_GT(good.size(), 112u);
    int refused = 0;
    for (size_t at = 0; at < good.size(); at++)
    {
        std::string problem;
        refused += !Check(good.substr(0, at), &problem);
        std::string file = good;
        file[at] ^= static_cast<char>(0xFF);
        Check(file, &problem);
    }
    EXPECT_EQ(static_cast<int>(good.size()), refused);
}
} // namespace
