// Replays the seed corpus of the texture fuzz targets, and any crashing input kept under
// tests/fixtures/Graphics/fuzz/<target>/, through the same entries.

#include "tests/Graphics/GraphicsTestSupport.h"
#include "tests/Graphics/TextureFuzzEntries.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// The seed corpus of a target, then (unless seedsOnly) the inputs kept from its findings.
std::vector<std::vector<UInt8>> Inputs(char const* target, bool seedsOnly = false)
{
    std::vector<std::vector<UInt8>> inputs;
    std::string root = KRELO_FIXTURES;
    std::vector<std::string> folders = {root + "/../fuzz/corpus/" + target};
    if (!seedsOnly)
        folders.push_back(root + "/Graphics/fuzz/" + target);
    for (std::string const& folder : folders)
    {
        if (!std::filesystem::is_directory(folder))
            continue;
        for (auto const& entry : std::filesystem::directory_iterator(folder))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return inputs;
}
} // namespace

TEST(TextureFuzzReplay, SeedsAndKeptInputsRunClean)
{
    size_t count = 0;
    for (auto const& input : Inputs("png"))
        FuzzImageLoaders(input.data(), input.size(), true), count++;
    for (auto const& input : Inputs("jpeg"))
        FuzzImageLoaders(input.data(), input.size(), false), count++;
    for (auto const& input : Inputs("texture2d"))
        FuzzTexture2DReader(input.data(), input.size()), count++;
    EXPECT_GE(count, 10u);

    // The texture seeds are valid stored textures.
    std::vector<UInt8> seed = Inputs("texture2d", true).front();
    TextureHolder texture;
    MemoryCacherRead cache(seed.data(), static_cast<int>(seed.size()));
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(seed.size()));
    texture->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    EXPECT_NE(nullptr, texture->GetRawImageData());
}
