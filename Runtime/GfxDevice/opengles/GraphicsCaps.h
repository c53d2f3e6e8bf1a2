#pragma once

// The fixed capabilities of the graphics device: one global record that steers the renderer, the
// shader system and the script-visible system information away from what the device lacks. The
// values are the phone's, whatever the driver underneath offers.

#include <string>

class GraphicsCaps
{
public:
    std::string rendererString;
    std::string vendorString;
    std::string rendererName;
    std::string driverString;
    std::string reserved; // the fifth string the record carries; not read

    bool hasVertexPrograms = false;
    bool hasHighPrecision = false;
    int maxLights = 0;
    bool hasAnisoFilter = false;
    int maxAnisoLevel = 0;
    bool needsClearBeforeRender = false;
    bool hasAlphaToCoverage = false;
    bool hasBlendColor = false;
    bool hasBlendSquare = false;
    bool hasLightTextures = false;
    bool hasRenderTextureMipmaps = false;
    float videoMemoryMB = 0.0f;
    int maxTextureUnits = 0;
    int maxTextureSize = 0;
    int maxRenderTextureSize = 0;
    bool supportsRenderTextureFormat[2] = {false, false}; // colour, depth
    bool hasCubeMaps = false;
    bool has3DTextures = false;
    bool hasRectTextures = false;
    bool hasRenderToTexture = false;
    bool hasRenderToTextureEffects = false;
    bool hasCubeShadows = false;
    bool needsSwappedVertexColors = false;
    float rgbaEncodeBias = 0.0f;
    bool spotCookieFlag = false;
    bool renderTextureClearFlag = false;
    bool canWindow = false;
    bool cubeRenderFlag = false;
    bool clearColorUnderSkybox = false;

    // Sets the fixed values of the device; needs no GL context.
    void InitGLES();
};

extern GraphicsCaps gGraphicsCaps;
