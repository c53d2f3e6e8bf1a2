// Atlas packing on real textures: pixels copied to their rectangles, DXT blocks copied or widened,
// repeated and empty entries, failure leaving the rectangles alone.

#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Graphics/Image/ImageDecompression.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Objects from Object::Produce are released through DestroyObject, so the smart pointers here need
// this in place of the default delete.
struct AtlasObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Texture2D, AtlasObjectDeleter> AtlasTexture;

AtlasTexture Solid(int w, int h, ColorRGBAf color)
{
    AtlasTexture t(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(t->InitTexture(w, h, kTexFormatARGB32, 0, 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(0, x, y, color);
    return t;
}

// A DXT1 texture of one colour (every block colour 0, indices 0).
AtlasTexture SolidDXT1(int w, int h, UInt16 color565)
{
    AtlasTexture t(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    EXPECT_TRUE(t->InitTexture(w, h, kTexFormatDXT1, 0, 1));
    UInt8* data = t->GetRawImageData();
    // A DXT1 block holds 4x4 texels in 8 bytes, so an 8x8 texture takes four steps here.
    for (SInt64 i = 0; i < t->GetCompleteImageSize(); i += 8)
    {
        // The format stores the colour low byte first: 0xF800 becomes 00 F8. The second colour and
        // all the indices are 0, so each texel picks the first colour.
        UInt8 block[8] = {UInt8(color565), UInt8(color565 >> 8), 0, 0, 0, 0, 0, 0};
        std::memcpy(data + i, block, 8);
    }
    return t;
}
} // namespace

// Packs four entries of which one is null and one repeats the first texture, then samples the
// atlas inside the two distinct rectangles.
TEST(PackTextureAtlas, UncompressedInputsLandInTheirRectangles)
{
    AtlasTexture red = Solid(32, 32, ColorRGBAf(1, 0, 0, 1)), green = Solid(16, 8, ColorRGBAf(0, 1, 0, 1));
    AtlasTexture atlas(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    Texture2D* inputs[] = {red.get(), nullptr, green.get(), red.get()};
    // The nines are outside anything a packer returns, so an entry that was not written would be
    // noticed. That matters for the null input, whose rectangle must become all zeros.
    Rectf rects[4] = {Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(), Rectf()};
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 4, inputs, rects, 0));
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    EXPECT_EQ(Rectf(0, 0, 0, 0), rects[1]);
    // A texture given twice is placed once, and both entries share its rectangle.
    EXPECT_EQ(rects[0], rects[3]);
    int W = atlas->GetDataWidth(), H = atlas->GetDataHeight();
    struct Check { Rectf r; ColorRGBAf color; };
    for (Check c : {Check{rects[0], ColorRGBAf(1, 0, 0, 1)}, Check{rects[2], ColorRGBAf(0, 1, 0, 1)}})
    {
        // Rectangles are fractions of the atlas, so they are scaled by its size: a width of 0.5 in
        // a 64-texel atlas is 32 texels. The end coordinates are exclusive.
        int x0 = int(c.r.x * W), y0 = int(c.r.y * H), x1 = int((c.r.x + c.r.width) * W), y1 = int((c.r.y + c.r.height) * H);
        // The interior: the bilinear copy may blend the outermost texels with the cleared border.
        for (int y = y0 + 1; y < y1 - 1; ++y)
            for (int x = x0 + 1; x < x1 - 1; ++x)
            {
                ColorRGBAf p = atlas->GetPixel(0, x, y);
                ASSERT_NEAR(c.color.r, p.r, 0.01f) << x << "," << y;
                ASSERT_NEAR(c.color.g, p.g, 0.01f) << x << "," << y;
            }
    }
    // Outside every rectangle the atlas is cleared.
    EXPECT_NEAR(0.0f, atlas->GetPixel(0, W - 1, H - 1).a, 0.01f);
}

TEST(PackTextureAtlas, DXTInputsCopyTheirBlocks)
{
    // In 5:6:5 form 0xF800 has just the five red bits set and 0x001F just the five blue ones, so
    // each decodes to a pure colour.
    AtlasTexture red = SolidDXT1(8, 8, 0xF800), blue = SolidDXT1(4, 4, 0x001F);
    AtlasTexture atlas(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    Texture2D* inputs[] = {red.get(), blue.get()};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 64, 2, inputs, rects, 0));
    // DXT1 inputs alone keep the atlas in DXT1. This is an ASSERT because the decoding below
    // relies on the format.
    ASSERT_EQ(kTexFormatDXT1, atlas->GetTextureFormat());
    int W = atlas->GetDataWidth(), H = atlas->GetDataHeight();
    std::vector<UInt8> rgba(size_t(W) * H * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT1, W, H, atlas->GetRawImageData(),
                                              size_t(atlas->GetCompleteImageSize()), W, H, rgba.data()));
    // Points at the first texel of a rectangle in the decoded RGBA bytes, where offset 0 is red, 2
    // is blue and 3 is alpha. For x = 0.5, y = 0 and W = 16 that is (0 * 16 + 8) * 4 = 32. W, H
    // and rgba are captured by reference, so the lambda stays usable after they change.
    auto at = [&](Rectf const& r) { return &rgba[(size_t(r.y * H) * W + size_t(r.x * W)) * 4]; };
    EXPECT_EQ(255, at(rects[0])[0]);
    EXPECT_EQ(0, at(rects[0])[2]);
    EXPECT_EQ(0, at(rects[1])[0]);
    EXPECT_EQ(255, at(rects[1])[2]);

    // A DXT5 input widens the DXT1 blocks: opaque alpha, same colour.
    AtlasTexture five(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    ASSERT_TRUE(five->InitTexture(4, 4, kTexFormatDXT5, 0, 1));
    // One 4x4 DXT5 block takes 16 bytes, which is the whole texture.
    std::memset(five->GetRawImageData(), 0, 16);
    Texture2D* mixed[] = {red.get(), five.get()};
    // The atlas and rects of the first packing are used again, so this also covers packing into a
    // texture that already has content.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 64, 2, mixed, rects, 0));
    ASSERT_EQ(kTexFormatDXT5, atlas->GetTextureFormat());
    // The second atlas may differ in size. The lambda above sees the new values too.
    W = atlas->GetDataWidth();
    H = atlas->GetDataHeight();
    // Clears the earlier pixels, so the checks below cannot pass on what the first decode left
    // behind.
    rgba.assign(size_t(W) * H * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT5, W, H, atlas->GetRawImageData(),
                                              size_t(atlas->GetCompleteImageSize()), W, H, rgba.data()));
    EXPECT_EQ(255, at(rects[0])[0]);
    EXPECT_EQ(255, at(rects[0])[3]);
}

// Five 4x4 textures cover 80 texels and an 8x8 atlas has 64, so the packing cannot succeed with
// the limit of 8.
TEST(PackTextureAtlas, FailureLeavesRectanglesAndAtlasAlone)
{
    // Keeps the textures alive, as inputs holds plain pointers to them.
    std::vector<AtlasTexture> owned;
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 5; ++i)
    {
        owned.push_back(Solid(4, 4, ColorRGBAf(1, 1, 1, 1)));
        inputs.push_back(owned.back().get());
    }
    // A 2x2 size that no packing of these inputs could give, so a touched atlas would show.
    AtlasTexture atlas = Solid(2, 2, ColorRGBAf(0, 0, 1, 1));
    std::vector<Rectf> rects(5, Rectf(1, 2, 3, 4));
    EXPECT_FALSE(PackTextureAtlasSimple(atlas.get(), 8, 5, inputs.data(), rects.data(), 0));
    for (Rectf const& r : rects)
        EXPECT_EQ(Rectf(1, 2, 3, 4), r);
    EXPECT_EQ(2, atlas->GetDataWidth());
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
}
