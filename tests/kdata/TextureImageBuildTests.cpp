// kdata writes Texture2D objects from PNG and JPEG files: the engine's loader decodes, the pixels are
// converted to the described format with their mip chain and settings; bad descriptions fail the build.

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

namespace
{
using kdata::Json;

Json BuildTexture(TempFolder& folder, Json const& image)
{
    kdata::InstallShaderBuild(folder.Path());
    Json description = {{"objects", {{{"id", 1}, {"class", "Texture2D"}, {"image", image}}}}};
    return kdata::DumpDataFile(kdata::BuildDataFile(description), "texture")["objects"][0]["fields"];
}

// A 4 × 2 RGBA image: red columns on the left, translucent blue on the right.
void WritePNG(std::string const& path)
{
    UInt8 pixels[4 * 2 * 4];
    // The remainder of i by 4 is the column, so both rows come out alike and the expected texels
    // hold whichever row is stored first.
    for (int i = 0; i < 8; ++i)
    {
        bool left = i % 4 < 2;
        UInt8 const texel[4] = {UInt8(left ? 255 : 0), 0, UInt8(left ? 0 : 255), UInt8(left ? 255 : 128)};
        std::copy(texel, texel + 4, pixels + 4 * i);
    }
    // The row stride is 16 bytes, 4 texels of 4 bytes. A failed assertion leaves just this helper,
    // so the calling test still runs on.
    ASSERT_TRUE(ConvertImageToPNGFile(ImageReference(4, 2, 16, kTexFormatRGBA32, pixels), path));
}
} // namespace

TEST(KdataTextures, ImagesBecomeTexturesInTheDescribedFormat)
{
    TempFolder folder;
    WritePNG(folder.File("two.png"));
    struct Case
    {
        char const* name;
        Json image;
        // A size of -1 skips the size check, and the numbers are the values stored in the file,
        // not the names used in descriptions.
        int format, size, filter, wrap, aniso;
        bool mipMaps;
        char const* firstTexels; // hex of the first texels of level 0
    };
    // With mips the levels hold 8 + 2 + 1 = 11 texels, 44 bytes at 4 bytes each; without them
    // RGB565 takes 16 bytes and Alpha8 takes 8. Red in RGB565 is 0xF800, stored low byte first as
    // 00f8, and the Alpha8 texels are one row of alphas, 255 twice and then 128 twice.
    Case const cases[] = {
        {"PNG as decoded (ARGB32, mip chain 4x2, 2x1, 1x1)", {{"file", "two.png"}}, 5, 44, 1, 0, 1, true,
         "ffff0000ffff0000"},
        {"PNG to RGB565 without mips", {{"file", "two.png"}, {"format", "RGB565"}, {"mipMaps", false}}, 7, 16, 1, 0, 1,
         false, "00f800f8"},
        {"PNG to Alpha8, settings", {{"file", "two.png"}, {"format", "Alpha8"}, {"filter", "point"},
                                     {"wrap", "clamp"}, {"aniso", 4}, {"mipMaps", false}},
         1, 8, 0, 1, 4, false, "ffff8080"},
        {"JPEG as decoded (RGB24)", {{"file", KRELO_FIXTURES "/Graphics/rgb.jpg"}, {"mipMaps", false}}, 3, -1, 1, 0, 1,
         false, ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json fields = BuildTexture(folder, c.image);
        EXPECT_EQ(c.format, fields["m_TextureFormat"]);
        EXPECT_EQ(c.mipMaps, fields["m_MipMap"]);
        EXPECT_EQ(c.filter, fields["m_TextureSettings"]["m_FilterMode"]);
        EXPECT_EQ(c.wrap, fields["m_TextureSettings"]["m_WrapMode"]);
        EXPECT_EQ(c.aniso, fields["m_TextureSettings"]["m_Aniso"]);
        // The dump gives the pixel data either as a plain string or as an object with the digits
        // under hex, so both forms are accepted.
        std::string data = fields["image data"].is_string() ? fields["image data"].get<std::string>()
                                                             : fields["image data"]["hex"].get<std::string>();
        if (c.size >= 0)
        {
            // Two hex digits stand for one byte, so 44 bytes make 88 characters.
            EXPECT_EQ(size_t(c.size) * 2, data.size());
        }
        // The empty string of the JPEG case compares nothing, so that case checks the format and
        // settings but no pixel values.
        EXPECT_EQ(c.firstTexels, data.substr(0, std::strlen(c.firstTexels)));
    }
}

TEST(KdataTextures, BadImageDescriptionsFailTheBuild)
{
    TempFolder folder;
    WritePNG(folder.File("two.png"));
    // The name ends in .png but the content is text, so the refusal has to come from the bytes.
    kdata::WriteBinaryFile(folder.File("text.png"), std::vector<UInt8>{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    struct Case
    {
        Json image;
        char const* message;
    };
    // Filters are given by name even though the file stores a number, so 1 is refused. An aniso of
    // 17 is one above the range, and an unknown key such as size is an error instead of being
    // ignored.
    Case const cases[] = {
        {"two.png", "objects[0] (id 1).image: expected {\"file\": \"image.png\", ...}"},
        {{{"file", "missing.png"}}, "missing.png"},
        {{{"file", "text.png"}}, "objects[0] (id 1).image.file: 'text.png' is not a PNG or JPEG image the engine can read"},
        {{{"file", "two.png"}, {"format", "DXT1"}}, "objects[0] (id 1).image.format: expected one of Alpha8, ARGB4444"},
        {{{"file", "two.png"}, {"filter", 1}}, "objects[0] (id 1).image.filter: expected one of point, bilinear, trilinear"},
        {{{"file", "two.png"}, {"mipMaps", "yes"}}, "objects[0] (id 1).image.mipMaps: expected true or false"},
        {{{"file", "two.png"}, {"aniso", 17}}, "objects[0] (id 1).image.aniso: expected 0 to 16"},
        {{{"file", "two.png"}, {"size", 4}}, "objects[0] (id 1).image.size: not a texture setting"},
    };
    for (Case const& c : cases)
    {
        try
        {
            BuildTexture(folder, c.image);
            // Reached when the build did not throw, which is itself the failure.
            ADD_FAILURE() << "built: " << c.image.dump();
        }
        catch (kdata::Error const& error)
        {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
}
