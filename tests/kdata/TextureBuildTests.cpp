// kdata writes Texture2D objects from image files decoded at build time; anything the engine's
// decoder cannot read fails the build instead of becoming the placeholder.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using kdata::Json;

// Builds one Texture2D from an image file through the kdata command and checks either the dumped
// fields or the error text. The image goes into a temporary folder first, since the description
// names it by bare file name; Build then writes the description beside it and runs the command.
// The good case uses a real image from the game content, while the failing ones use a cut copy of
// it, plain text and headers put together by hand.
const char kCrate[] = KRELO_FIXTURES "/../../game/content/textures/crate.png";

void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    kdata::WriteBinaryFile(path, bytes);
}

// Returns the exit status and replaces errors with this run's error output, also on success.
// scene.json is overwritten on each call, so cases can share a folder and its image files.
int Build(TempFolder& folder, const Json& object, std::string& errors)
{
    Json description = {{"objects", Json::array({object})}};
    const std::string text = description.dump();
    WriteBytes(folder.File("scene.json"), std::vector<UInt8>(text.begin(), text.end()));
    std::ostringstream out, err;
    const int status = kdata::RunKdata({"build", folder.File("scene.json"), "-o", folder.File("scene.data")}, out, err);
    errors = err.str();
    return status;
}
} // namespace

TEST(KdataTextures, ImageFileBecomesATexture)
{
    TempFolder folder;
    WriteBytes(folder.File("crate.png"), kdata::ReadBinaryFile(kCrate));
    std::string errors;
    ASSERT_EQ(0, Build(folder,
                       {{"id", 1},
                        {"class", "Texture2D"},
                        {"textureFile", "crate.png"},
                        {"fields", {{"m_TextureSettings", {{"m_WrapMode", 1}}}}}},
                       errors))
        << errors;
    std::ostringstream out, err;
    ASSERT_EQ(0, kdata::RunKdata({"dump", folder.File("scene.data")}, out, err)) << err.str();
    const Json fields = Json::parse(out.str())["objects"][0]["fields"];
    // The description gives no m_Name, so the name is the file's name without its extension.
    EXPECT_EQ("crate", fields["m_Name"]);
    EXPECT_EQ(64, fields["m_Width"]);
    EXPECT_EQ(64, fields["m_Height"]);
    // The wrap mode given is laid over the image's settings; the rest keep their values.
    EXPECT_EQ(1, fields["m_TextureSettings"]["m_WrapMode"]);
    EXPECT_TRUE(fields["m_TextureSettings"].contains("m_FilterMode"));
}

TEST(KdataTextures, UnreadableImagesFailTheBuild)
{
    TempFolder folder;
    const std::vector<UInt8> png = kdata::ReadBinaryFile(kCrate);
    // A PNG signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep a valid header and
    // lose the pixels: the size is readable, the image is not.
    WriteBytes(folder.File("cut.png"), std::vector<UInt8>(png.begin(), png.begin() + 40));
    WriteBytes(folder.File("notes.txt"), std::vector<UInt8>{'h', 'e', 'l', 'l', 'o'});
    // Headers of images too large for the engine: a PNG of 4097 x 4097 (its IHDR chunk with its CRC) and
    // a JPEG of 16385 x 8 (a start of frame after an APP0 segment).
    std::vector<UInt8> large = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0,    0,   0x10, 0x01, 0, 0, 0x10, 0x01, 8, 6, 0, 0, 0};
    // The chunk's CRC covers its type and data but not its length, so the loop starts at 12, past
    // the 8-byte signature and the 4-byte length. It starts from all ones and is inverted at the
    // end.
    UInt32 crc = 0xffffffffu;
    for (size_t i = 12; i < large.size(); i++)
    {
        crc ^= large[i];
        // The subtraction turns the low bit into a mask of all ones or zero, so the polynomial is
        // applied just when the bit shifted out is 1.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // PNG stores numbers with the high byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        large.push_back(UInt8(crc >> shift));
    // 4097 x 4097 is 16785409 pixels, within both limits by itself; it is refused because the
    // power-of-two copies count too.
    WriteBytes(folder.File("large.png"), large);
    // Segment lengths include their own two bytes, so the APP0 length of 4 leaves two bytes of
    // data. The frame header gives height before width: 0, 8 is 8 and 0x40, 0x01 is 16385.
    WriteBytes(folder.File("wide.jpg"), {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0, 8, 0x40, 0x01, 1, 1, 0x11, 0});
    const struct
    {
        Json object;
        const char* message;
    } cases[] = {
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", "cut.png"}},
         "objects[0] (id 1).textureFile: cut.png: not a PNG or JPEG image the engine can read"},
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", "notes.txt"}},
         "objects[0] (id 1).textureFile: notes.txt: not a PNG or JPEG image the engine can read"},
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", "large.png"}},
         "objects[0] (id 1).textureFile: 'large.png' is 4097 x 4097 pixels, too large for the engine (no side above "
         "16384 pixels, at most 67108864 pixels with the power-of-two copies of an image whose sides are not powers of two)"},
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", "wide.jpg"}},
         "objects[0] (id 1).textureFile: 'wide.jpg' is 16385 x 8 pixels, too large for the engine"},
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", 7}}, "objects[0] (id 1).textureFile: expected a path"},
        {{{"id", 1}, {"class", "Material"}, {"textureFile", "cut.png"}},
         "objects[0] (id 1).textureFile: only a Texture2D object reads an image file"},
        {{{"id", 1}, {"class", "Texture2D"}, {"textureFile", "missing.png"}}, "missing.png"},
    };
    // The Material case names cut.png, which could not be decoded either; its message shows that
    // the class is what gets reported.
    for (const auto& c : cases)
    {
        std::string errors;
        EXPECT_EQ(1, Build(folder, c.object, errors)) << c.message;
        EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    }
}
