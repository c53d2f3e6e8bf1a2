// Replays the seed corpus of the texture fuzz targets, and any crashing input kept under
// tests/fixtures/Graphics/fuzz/<target>/, through the same entries.

#include "tests/Graphics/GraphicsTestSupport.h"
#include "tests/Graphics/TextureFuzzEntries.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <fstream>
#include <iterator>
#include <set>

#include "tests/Utilities/FuzzInputs.h"
#include "tests/Utilities/LogCapture.h"

namespace
{
std::vector<std::vector<UInt8>> SeedsOf(char const* target)
{
    std::vector<std::vector<UInt8>> seeds;
    for (FuzzTargetEntry const& entry : ReadFuzzTargets())
        if (entry.name == target)
            for (std::string const& file : FuzzFolderFiles(entry.corpusFolder))
            {
                std::ifstream in(file, std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
    return seeds;
}
} // namespace

TEST(TextureFuzzReplay, SeedsAndKeptInputsRunClean)
{
    for (auto const& input : FuzzReplayInputs("png"))
        FuzzImageLoaders(input.data(), input.size(), true);
    for (auto const& input : FuzzReplayInputs("jpeg"))
        FuzzImageLoaders(input.data(), input.size(), false);
    for (auto const& input : FuzzReplayInputs("texture2d"))
        FuzzTexture2DReader(input.data(), input.size());
}

// The texture seeds are valid stored textures of plain and compressed formats (DXT, PVRTC): each
// loads and extracts (decoding compressed levels) without a message, so the fuzzer starts inside every decoder.
TEST(TextureFuzzReplay, TextureSeedsAreValidTexturesOfEveryFormatKind)
{
    std::vector<std::vector<UInt8>> seeds = SeedsOf("texture2d");
    std::set<int> formats;
    for (std::vector<UInt8>& seed : seeds)
    {
        TextureHolder texture;
        LogRecorder log;
        MemoryCacherRead cache(seed.data(), static_cast<int>(seed.size()));
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(seed.size()));
        texture->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        EXPECT_NE(nullptr, texture->GetRawImageData());
        Image extracted(8, 8, kTexFormatRGBA32);
        texture->ExtractImage(&extracted, 0);
        EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().message;
        formats.insert(texture->GetTextureFormat());
    }
    for (int format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2,
                       kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4, kTexFormatARGB32})
        EXPECT_EQ(1u, formats.count(format)) << "no seed of format " << format;
}
