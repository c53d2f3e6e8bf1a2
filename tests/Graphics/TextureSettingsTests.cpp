// Texture base on the device: settings reach GL only on a change, the anisotropy modes and their limits,
// environments that bind a texture follow its mip bias and UV scale, the master texture limit reloads
// textures, non-power-of-two textures get a second device texture, and screen read-back.

#include "External/glazewerk/Library/TexEnv.h"
#include "tests/Graphics/GraphicsTestSupport.h"

// Each setter runs inside CountCalls, so the check is on the number of GL calls it makes: none
// when the value is already held, at least one when it changes.
TEST_F(TextureDeviceTest, SettingsReachTheDeviceOnlyOnChange)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    // Passing back the getter's own value keeps this check independent of the default filter mode.
    // The next two lines instead rely on a new texture having wrap mode 0 and aniso level 1.
    EXPECT_EQ(0u, CountCalls([&] { texture->SetFilterMode(texture->GetFilterMode()); }));
    EXPECT_EQ(0u, CountCalls([&] { texture->SetWrapMode(0); }));
    EXPECT_EQ(0u, CountCalls([&] { texture->SetAnisoLevel(1); }));
    EXPECT_LT(0u, CountCalls([&] { texture->SetMipMapBias(0.0f); })); // the mip bias always re-applies
    EXPECT_LT(0u, CountCalls([&] { texture->SetWrapMode(1); }));
    EXPECT_LT(0u, Calls(kGL_TexParameteri));
    // A call count cannot show which value was sent, so the wrap mode is read back from GL. This
    // works only while the texture is still the one bound to GL_TEXTURE_2D.
    GLint wrap = 0;
    g_GL->GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap);
}

TEST_F(TextureDeviceTest, AnisotropyModesSetTheClampRange)
{
    // Mode 2 also raises the minimum, to 9. Mode 5 gives the same range as mode 1, 1 to 16.
    struct Case
    {
        int mode, min, max;
    } cases[] = {{0, 1, 1}, {2, 9, 16}, {1, 1, 16}, {5, 1, 16}};
    for (Case const& c : cases)
    {
        Texture::SetAnisoLimit(c.mode);
        EXPECT_EQ(c.mode, Texture::GetAnisoLimit());
        EXPECT_EQ(c.min, TextureSettings::GetUserMinAniso()) << c.mode;
        EXPECT_EQ(c.max, TextureSettings::GetUserMaxAniso()) << c.mode;
    }
    Texture::SetAnisoLimit(1);
    // Both limits are out of range, 0 below 1 and 17 above 16, so each logs its own error, the
    // minimum first. The values are stored all the same.
    TextureSettings::SetAnisoLimits(0, 17);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("gUserMinAniso < 1", errors[0]);
    EXPECT_EQ("gUserMaxAniso > 16", errors[1]);
    EXPECT_EQ(0, TextureSettings::GetUserMinAniso()); // kept
    // The limits are static and outlive this test, so the normal range is put back.
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureDeviceTest, BoundEnvironmentsFollowMipBiasAndUVScale)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    Glazewerk::TexEnv env;
    env.SetTextureInfo(texture->GetInstanceID(), texture->GetInstanceID(), 2);
    ASSERT_TRUE(env.IsInTextureList());
    // Taken after binding, so the later difference counts just the two setters: one change for the
    // bias, one for the UV scale.
    SInt32 changes = env.GetChangeCount();
    texture->SetMipMapBias(-0.5f);
    EXPECT_FLOAT_EQ(-0.5f, env.GetMipBias());
    texture->SetUVScale(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(0.25f, env.GetUVScaleY());
    EXPECT_EQ(changes + 2, env.GetChangeCount());
    { TextureHolder other; } // destroying another texture leaves this list alone
    texture->SetMipMapBias(1.0f);
    EXPECT_FLOAT_EQ(1.0f, env.GetMipBias());
}

TEST_F(TextureDeviceTest, MasterTextureLimitReloadsTextures)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 1, 1));
    ImageReference level1;
    ASSERT_TRUE(texture->GetWriteImageReference(&level1, 0, 1));
    // Level 1 gets a colour of its own. The upload below must not rebuild the mip maps from level
    // 0, or this marker would be lost.
    level1.ClearImage(ColorRGBA32(9, 8, 7, 6));
    texture->UpdateImageDataDontTouchMipmap();
    UInt32 name = static_cast<UInt32>(texture->GetInstanceID());
    Texture::SetMasterTextureLimit(1);
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    // With a limit of 1 the 4 × 4 level is skipped and the 2 × 2 level becomes GL's level 0, hence
    // the size read here.
    std::vector<UInt8> level0 = ReadTexture(name, 2, 2);
    EXPECT_EQ((std::vector<UInt8>{9, 8, 7, 6}), std::vector<UInt8>(level0.begin(), level0.begin() + 4));
    EXPECT_EQ(0u, CountCalls([] { Texture::SetMasterTextureLimit(1); }));
    // The limit is shared by all textures, so it goes back to 0.
    Texture::SetMasterTextureLimit(0);
}

TEST_F(TextureDeviceTest, NonPowerOfTwoTexturesUseTwoDeviceTextures)
{
    TextureHolder npot, pot;
    ASSERT_TRUE(npot->InitTexture(3, 2, kTexFormatRGB24, 0, 1));
    ASSERT_TRUE(pot->InitTexture(2, 2, kTexFormatRGB24, 0, 1));
    // The instance ID serves as the GL name, and the unscaled copy of a non-power-of-two texture
    // takes the next name.
    UInt32 name = static_cast<UInt32>(npot->GetInstanceID());
    EXPECT_TRUE(m_Device->IsTextureCreated(name));
    EXPECT_TRUE(m_Device->IsTextureCreated(name + 1));
    EXPECT_FALSE(m_Device->IsTextureCreated(static_cast<UInt32>(pot->GetInstanceID()) + 1));
    npot->SetPixel(0, 2, 1, ColorRGBAf(1, 0, 0, 1));
    npot->UpdateImageData();
    // Unscaled: the image in the corner of 4 × 2 with its last column repeated.
    std::vector<UInt8> unscaled = ReadTexture(name + 1, 4, 2);
    ASSERT_EQ(32u, unscaled.size());
    // Row 1 starts at byte 16 (4 texels of 4 bytes), so the red pixel at x = 2 is at byte 24 and
    // its repeat at x = 3 is at byte 28.
    EXPECT_EQ((std::vector<UInt8>{255, 0, 0, 255}), std::vector<UInt8>(unscaled.begin() + 24, unscaled.begin() + 28));
    EXPECT_EQ((std::vector<UInt8>{255, 0, 0, 255}), std::vector<UInt8>(unscaled.begin() + 28, unscaled.end()));
    npot.get()->Reload();
    EXPECT_TRUE(m_Device->IsTextureCreated(name + 1));
}

TEST_F(TextureDeviceTest, ReadPixelsCopiesTheScreenClipped)
{
    g_GL->ClearColor(1, 0, 0, 1);
    g_GL->Clear(GL_COLOR_BUFFER_BIT);
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(128, 4, kTexFormatARGB32, 0, 1));
    ImageReference ref;
    ASSERT_TRUE(texture->GetWriteImageReference(&ref, 0, 0));
    // Cleared to zero so that any pixel the copy does not write reads red as 0.
    ref.ClearImage(ColorRGBA32(0, 0, 0, 0));
    // x = -10, width 100: 90 pixels from screen x 0 land at destination x 5.
    texture->ReadPixels(0, -10, 0, 100, 2, 5, 1, false, false);
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, 4, 1).r);
    EXPECT_FLOAT_EQ(1.0f, texture->GetPixel(0, 5, 1).r);
    EXPECT_FLOAT_EQ(1.0f, texture->GetPixel(0, 94, 2).r);
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, 95, 1).r);
    // Two rows are copied to destination y 1, filling rows 1 and 2, so rows 0 and 3 keep their
    // zeros.
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, 5, 0).r);
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, 5, 3).r);

    // Three refused reads, each logging one error in call order: an undefined image index, an
    // Alpha8 destination, and a destination x of -1.
    texture->ReadPixels(1, 0, 0, 4, 4, 0, 0, false, false);
    TextureHolder alpha;
    ASSERT_TRUE(alpha->InitTexture(4, 4, kTexFormatAlpha8, 0, 1));
    alpha->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    texture->ReadPixels(0, 0, 0, 4, 4, -1, 0, false, false);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ("ReadPixels called on undefined image 1 (valid values are 0 - 0", errors[0]);
    EXPECT_EQ("Unsupported image format - the texture needs to be ARGB32 or RGB24", errors[1]);
    EXPECT_EQ("Texture rectangle is out of bounds", errors[2]);
}
