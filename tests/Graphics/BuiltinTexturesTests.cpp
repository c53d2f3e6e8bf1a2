// Built-in textures: generated values, publication in the global sheet (aliases share one object), the
// globals, and generation happening once.

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "tests/Graphics/GraphicsTestSupport.h"

#include <cmath>

namespace
{
// Generates the built-in textures and checks them from name to texel. The helpers turn a published
// name into an instance ID, then into an object, then into the bytes of one texel, which the test
// compares with values worked out by hand. A name with no entry in the shared sheet gives 0, the
// same number that stands for no texture. The sheet is global state, so Glazewerk is initialised
// and the textures generated before the first lookup.
SInt32 Published(char const* name)
{
    Glazewerk::TexEnv* env =
        Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared)->GetTexEnv(Glazewerk::FastPropertyName(name));
    return env != nullptr ? env->GetTextureInstanceID() : 0;
}

Texture2D* PublishedTexture(char const* name)
{
    // The cast is unchecked, so the name must be one published for a 2D texture.
    return static_cast<Texture2D*>(Object::IDToPointer(Published(name)));
}

UInt8 Alpha(Texture2D* texture, int x, int y)
{
    // Reads one byte per texel, so this suits Alpha8 data; x and y must lie inside level 0.
    return texture->GetRawImageData()[y * texture->GetDataWidth() + x];
}

std::vector<UInt8> RGBA(Texture2D* texture, int x, int y)
{
    // Four bytes per texel, returned in memory order without any channel swap.
    UInt8 const* p = texture->GetRawImageData() + (y * texture->GetDataWidth() + x) * 4;
    return std::vector<UInt8>(p, p + 4);
}
} // namespace

TEST(BuiltinTextures, GeneratedOnceAndPublished)
{
    Glazewerk::InitGlazewerk();
    builtintex::GenerateBuiltinTextures();
    std::vector<Object*> before;
    // Counting Texture2D objects on both sides of the second call exposes a repeat: a regenerated
    // set would make the second count larger.
    Object::FindObjectsOfType(ClassID(Texture2D), &before);
    builtintex::GenerateBuiltinTextures();
    std::vector<Object*> after;
    Object::FindObjectsOfType(ClassID(Texture2D), &after);
    EXPECT_EQ(before.size(), after.size());

    // Checked against 0 first, because two missing names would also compare equal in the alias
    // check that follows.
    EXPECT_NE(0, Published("gray"));
    EXPECT_EQ(Published("gray"), Published("grey"));
    EXPECT_EQ(Published("greyscaleRamp"), Published("grayscaleRamp"));
    EXPECT_EQ(Published("black"), Published("lightmap"));
    // Only the "lightmap" stage is marked, and its change count moved on.
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    Glazewerk::TexEnv* lightmap = sheet->GetTexEnv(Glazewerk::FastPropertyName("lightmap"));
    Glazewerk::TexEnv* black = sheet->GetTexEnv(Glazewerk::FastPropertyName("black"));
    EXPECT_TRUE(lightmap->IsLightmapMode());
    EXPECT_FALSE(black->IsLightmapMode());
    EXPECT_GT(lightmap->GetChangeCount(), black->GetChangeCount());
    EXPECT_EQ(Published("white"), builtintex::GetWhiteTexture()->GetInstanceID());
    EXPECT_EQ(Published("_2DFalloff"), builtintex::GetFalloffTexture(builtintex::kFalloff2D)->GetInstanceID());
    EXPECT_EQ(13, PublishedTexture("white")->GetHideFlags());

    struct Colour
    {
        char const* name;
        std::vector<UInt8> rgba;
    } colours[] = {
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 0}},      {"red", {255, 0, 0, 0}},
        {"gray", {127, 127, 127, 127}},  {"bump", {127, 127, 255, 0}},
    };
    for (Colour const& c : colours)
        EXPECT_EQ(c.rgba, RGBA(PublishedTexture(c.name), 3, 3)) << c.name;
    EXPECT_EQ((std::vector<UInt8>{77, 77, 77, 77}), RGBA(PublishedTexture("grayscaleRamp"), 77, 1));
    // 673 is 21 * 32 + 1, and the expected bytes are that remainder and quotient, 1 and 21. The BA
    // texture holds the same pair in its last two bytes.
    EXPECT_EQ((std::vector<UInt8>{1, 21, 0, 0}), RGBA(PublishedTexture("RainbowRG"), 673, 0));
    EXPECT_EQ((std::vector<UInt8>{0, 0, 1, 21}), RGBA(PublishedTexture("RainbowBA"), 673, 0));
    EXPECT_EQ(0, PublishedTexture("RainbowRG")->GetFilterMode());
    EXPECT_EQ(1, PublishedTexture("grayscaleRamp")->GetWrapMode());

    Texture2D* spot = builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffAttenuated);
    EXPECT_EQ(0, Alpha(spot, 0, 0));
    EXPECT_EQ(251, Alpha(spot, 1, 3));
    EXPECT_EQ(0, Alpha(spot, 63, 7));
    Texture2D* noAtten = builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffNotAttenuated);
    EXPECT_EQ(0, Alpha(noAtten, 0, 0));
    EXPECT_EQ(255, Alpha(noAtten, 40, 2));

    Texture2D* falloff1D = builtintex::GetFalloffTexture(builtintex::kFalloff1D);
    // The peak is at column 32 and the value falls linearly to 0 at column 0, so column 16 is
    // halfway. Rows 5 and 0 are both sampled.
    EXPECT_EQ(255, Alpha(falloff1D, 32, 5));
    EXPECT_EQ(0, Alpha(falloff1D, 0, 5));
    EXPECT_EQ(128, Alpha(falloff1D, 16, 0)); // t = 0.5 → 127.5 rounds away from zero
    Texture2D* falloff2D = builtintex::GetFalloffTexture(builtintex::kFalloff2D);
    // These values fit 255 * (1 - r²), with r measured from texel (32, 32) in units of 32 texels
    // and negative results held at 0. Texel (48, 32) is 0.5 away, giving 255 * 0.75 = 191.25; the
    // corner (0, 0) has r² = 2 and so gives 0.
    EXPECT_EQ(255, Alpha(falloff2D, 32, 32));
    EXPECT_EQ(0, Alpha(falloff2D, 0, 0));
    EXPECT_EQ(0, Alpha(falloff2D, 63, 32 + 31)); // beyond the unit circle
    EXPECT_EQ(0, Alpha(falloff2D, 0, 32));       // r² = 1
    EXPECT_EQ(191, Alpha(falloff2D, 48, 32));    // r² = 0.25 → 191.25

    Texture2D* specular = builtintex::GetSpecularFalloffTexture();
    // The format matters to the reads below, since Alpha steps one byte per texel.
    EXPECT_EQ(kTexFormatAlpha8, specular->GetTextureFormat());
    // The curve is a square root over 128 columns: column 32 gives 255 * sqrt(32 / 127), about
    // 128, and column 127 gives exactly 255.
    for (int x : {0, 1, 32, 100, 127})
        EXPECT_EQ(std::lround(255.0 * std::sqrt(x / 127.0)), Alpha(specular, x, 0)) << x;
    for (int y = 0; y < 64; y++)
        EXPECT_EQ(255, Alpha(specular, 127, y));

    // On this device: no cube, 3D or rectangle defaults, no 3D falloff.
    EXPECT_EQ(0, builtintex::GetDefaultTexture(4));
    EXPECT_EQ(nullptr, builtintex::GetFalloffTexture(builtintex::kFalloff3D));
    EXPECT_EQ(nullptr, builtintex::GetFalloffTexture(7));
    EXPECT_NE(0, builtintex::GetDefaultTexture(2));
    EXPECT_EQ(builtintex::GetDefaultTexture(2), builtintex::GetDefaultTexture(6));
    // The default 2D texture holds 128 in each channel, while the published "gray" holds 127, so
    // one cannot stand in for the other in exact comparisons.
    EXPECT_EQ((std::vector<UInt8>{128, 128, 128, 128}),
              RGBA(static_cast<Texture2D*>(Object::IDToPointer(builtintex::GetDefaultTexture(2))), 15, 15));
}
