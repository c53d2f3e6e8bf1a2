// The fixed device capabilities: the phone's limits, whatever Mesa offers.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

// Pins the values that InitGLES writes into a fresh GraphicsCaps. It is a plain test without the
// device fixture, so no GL context is created and the expected numbers do not depend on the
// driver.
TEST(GraphicsCapsTest, InitGLESSetsThePhonesFixedValues)
{
    GraphicsCaps caps;
    // Empty and zero beforehand show that the later values come from InitGLES and not from the
    // constructor.
    EXPECT_EQ(caps.rendererString, "");
    EXPECT_EQ(caps.maxTextureUnits, 0);
    caps.InitGLES();
    EXPECT_EQ(caps.rendererString, "OpenGLES");
    EXPECT_EQ(caps.vendorString, "POWERVR");
    EXPECT_EQ(caps.rendererName, "MBXlite");
    EXPECT_EQ(caps.driverString, "MBXlite");
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 24.0f);
    // The table copies the capabilities while it is being built, so it must come after InitGLES.
    // Flags are compared as 0 or 1. The limit of 2 for maxTextureUnits agrees with the combiner
    // tests, where a set of three stages is refused.
    const struct
    {
        const char* name;
        int value, expected;
    } values[] = {
        {"maxLights", caps.maxLights, 8},
        {"maxAnisoLevel", caps.maxAnisoLevel, 1},
        {"maxTextureUnits", caps.maxTextureUnits, 2},
        {"maxTextureSize", caps.maxTextureSize, 1024},
        {"maxRenderTextureSize", caps.maxRenderTextureSize, 1024},
        {"hasVertexPrograms", caps.hasVertexPrograms, 0},
        {"hasHighPrecision", caps.hasHighPrecision, 0},
        {"hasAnisoFilter", caps.hasAnisoFilter, 1},
        {"needsClearBeforeRender", caps.needsClearBeforeRender, 1},
        {"hasAlphaToCoverage", caps.hasAlphaToCoverage, 0},
        {"hasBlendColor", caps.hasBlendColor, 0},
        {"hasBlendSquare", caps.hasBlendSquare, 1},
        {"hasLightTextures", caps.hasLightTextures, 1},
        {"hasRenderTextureMipmaps", caps.hasRenderTextureMipmaps, 0},
        {"supportsRenderTextureFormat[0]", caps.supportsRenderTextureFormat[0], 0},
        {"supportsRenderTextureFormat[1]", caps.supportsRenderTextureFormat[1], 0},
        {"hasCubeMaps", caps.hasCubeMaps, 0},
        {"has3DTextures", caps.has3DTextures, 0},
        {"hasRectTextures", caps.hasRectTextures, 0},
        {"hasRenderToTexture", caps.hasRenderToTexture, 1},
        {"hasRenderToTextureEffects", caps.hasRenderToTextureEffects, 1},
        {"hasCubeShadows", caps.hasCubeShadows, 0},
        {"needsSwappedVertexColors", caps.needsSwappedVertexColors, 0},
        {"spotCookieFlag", caps.spotCookieFlag, 0},
        {"renderTextureClearFlag", caps.renderTextureClearFlag, 0},
        {"canWindow", caps.canWindow, 0},
        {"cubeRenderFlag", caps.cubeRenderFlag, 1},
        {"clearColorUnderSkybox", caps.clearColorUnderSkybox, 0},
    };
    // A mismatch does not stop the loop, so one run reports every wrong value by name.
    for (const auto& v : values)
        EXPECT_EQ(v.value, v.expected) << v.name;
    // Kept out of the table because its value column holds integers.
    EXPECT_FLOAT_EQ(caps.rgbaEncodeBias, 0.0f);
}
