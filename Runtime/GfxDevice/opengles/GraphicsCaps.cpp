// The fixed device capabilities.

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

// Fills one global record with constants and never queries GL. Until InitGLES runs, limits read as
// 0 and features as false, so it has to run before code that relies on them.
GraphicsCaps gGraphicsCaps;

void GraphicsCaps::InitGLES()
{
    rendererString = "OpenGLES";
    vendorString = "POWERVR";
    rendererName = "MBXlite";
    driverString = "MBXlite";

    hasVertexPrograms = false;
    hasHighPrecision = false;
    maxLights = 8;
    hasAnisoFilter = true;
    // A level of 1 is plain isotropic filtering, even with the flag above set.
    maxAnisoLevel = 1;
    needsClearBeforeRender = true;
    hasAlphaToCoverage = false;
    hasBlendColor = false;
    hasBlendSquare = true;
    hasLightTextures = true;
    hasRenderTextureMipmaps = false;
    videoMemoryMB = 24.0f;
    // Immediate mode raises a value below 1 to 1; with 2 it takes coordinates for units 0 and 1 at
    // most.
    maxTextureUnits = 2;
    maxTextureSize = 1024;
    maxRenderTextureSize = 1024;
    supportsRenderTextureFormat[0] = false;
    supportsRenderTextureFormat[1] = false;
    hasCubeMaps = false;
    has3DTextures = false;
    hasRectTextures = false;
    hasRenderToTexture = true;
    hasRenderToTextureEffects = true;
    hasCubeShadows = false;
    needsSwappedVertexColors = false;
    rgbaEncodeBias = 0.0f;
    spotCookieFlag = false;
    renderTextureClearFlag = false;
    canWindow = false;
    cubeRenderFlag = true;
    clearColorUnderSkybox = false;
}
