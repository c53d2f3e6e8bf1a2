// The structural check of assembly images: every assembly the build makes passes; damage to the headers,
// the metadata root, the stream bounds, the row counts and the rows' indices is refused with what is
// wrong; and flipped bits anywhere in the metadata never make the check read outside the image.

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> ReadImage(std::string const& name)
{
    std::ifstream in(AppendPathName(KRELO_MONO_TEST_DATA, name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    return std::vector<unsigned char>(text.begin(), text.end());
}

bool Check(std::vector<unsigned char> const& image, std::string* problem)
{
    return CheckAssemblyImage(image.data(), image.size(), problem);
}

uint32_t U32(std::vector<unsigned char> const& image, size_t at)
{
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (uint32_t(image[at + 3]) << 24);
}

void PutU32(std::vector<unsigned char>& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        image[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

size_t Find(std::vector<unsigned char> const& image, std::string const& what)
{
    auto found = std::search(image.begin(), image.end(), what.begin(), what.end());
    return found == image.end() ? 0 : static_cast<size_t>(found - image.begin());
}

// Where the metadata root and the tables stream lie in the file.
struct Layout
{
    size_t root = 0, tables = 0, tablesSize = 0, tablesHeader = 0;
};

Layout LayoutOf(std::vector<unsigned char> const& image)
{
    Layout layout;
    layout.root = Find(image, "BSJB");
    size_t name = Find(image, std::string("#~\0\0", 4));
    if (layout.root == 0 || name < layout.root + 8)
        return layout;
    layout.tablesHeader = name - 8;
    layout.tables = layout.root + U32(image, name - 8);
    layout.tablesSize = U32(image, name - 4);
    return layout;
}

TEST(AssemblyImageCheck, TheBuildsAssembliesPass)
{
    for (char const* name : {kEngineAssemblyFileName, "KreloScript.Lang.dll", "TestScripts.dll", "KreloDomainLoad.exe"})
    {
        std::vector<unsigned char> image = ReadImage(name);
        ASSERT_FALSE(image.empty()) << name;
        std::string problem;
        EXPECT_TRUE(Check(image, &problem)) << name << ": " << problem;
    }
}

TEST(AssemblyImageCheck, DamagedImagesAreRefusedWithWhatIsWrong)
{
    std::vector<unsigned char> const good = ReadImage(kEngineAssemblyFileName);
    ASSERT_FALSE(good.empty());
    Layout const layout = LayoutOf(good);
    ASSERT_NE(0u, layout.tables);
    struct Case
    {
        char const* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        char const* problem;
    };
    Case const cases[] = {
        {"empty", [](std::vector<unsigned char>& image) { image.clear(); }, "no DOS header"},
        {"not an image", [](std::vector<unsigned char>& image) { image[1] = 'X'; }, "no DOS header"},
        {"PE header past the end", [](std::vector<unsigned char>& image) { PutU32(image, 0x3C, 0x7FFFFFF0); }, "no PE signature"},
        {"cut in half", [](std::vector<unsigned char>& image) { image.resize(image.size() / 2); }, "outside"},
        {"metadata signature", [&](std::vector<unsigned char>& image) { image[layout.root + 3] ^= 0x10; }, "no metadata signature"},
        {"tables stream past the metadata",
         [&](std::vector<unsigned char>& image) { PutU32(image, layout.tablesHeader + 4, 0x00FFFFFF); },
         "the stream #~ is outside the metadata"},
        {"unknown table", [&](std::vector<unsigned char>& image) { image[layout.tables + 13] |= 0x40; }, "unknown tables"},
        {"two modules", [&](std::vector<unsigned char>& image) { PutU32(image, layout.tables + 24, 2); }, "module"},
        {"too many type references",
         [&](std::vector<unsigned char>& image) { PutU32(image, layout.tables + 28, 0x00FFFFFF); }, "TypeRef table"},
        {"the module's name past the string heap",
         [&](std::vector<unsigned char>& image) {
             // The module row follows the row counts: generation, then the name index.
             size_t counts = 0;
             for (int bit = 0; bit < 64; bit++)
                 counts += (image[layout.tables + 8 + bit / 8] >> (bit % 8)) & 1;
             size_t name = layout.tables + 24 + 4 * counts + 2;
             image[name] = 0xFF;
             image[name + 1] = 0xFF;
             if (image[layout.tables + 6] & 1)
                 image[name + 2] = image[name + 3] = 0xFF;
         },
         "row 1 of the Module table"},
    };
    for (Case const& c : cases)
    {
        std::vector<unsigned char> image = good;
        c.damage(image);
        std::string problem;
        EXPECT_FALSE(Check(image, &problem)) << c.what;
        EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.what << ": " << problem;
    }
}

// Random bit flips in the metadata, as a disk or a download damages a file: the check reads only inside
// the image (the sanitizer build would stop on anything else) and refuses most of them.
TEST(AssemblyImageCheck, FlippedBitsInTheMetadataAreCheckedInsideTheImage)
{
    std::vector<unsigned char> const good = ReadImage(kEngineAssemblyFileName);
    Layout const layout = LayoutOf(good);
    ASSERT_NE(0u, layout.tables);
    std::mt19937 random(15);
    int const rounds = 300;
    int refused = 0;
    for (int round = 0; round < rounds; round++)
    {
        std::vector<unsigned char> image = good;
        for (int flip = 0; flip < 16; flip++)
        {
            size_t at = layout.tables + random() % layout.tablesSize;
            image[at] ^= static_cast<unsigned char>(1u << (random() % 8));
        }
        std::string problem;
        refused += !Check(image, &problem);
    }
    EXPECT_GT(refused, rounds / 2);
}
} // namespace
