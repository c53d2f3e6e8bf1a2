// The GL state cache: invalid values and GL defaults.

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

namespace
{
// Ordinary colour components lie between 0 and 1, so -1 differs from a real colour in every
// component.
void InvalidateValue4(float* v)
{
    v[0] = v[1] = v[2] = v[3] = -1.0f;
}
} // namespace

void TextureUnitStateGLES::Invalidate()
{
    texID = static_cast<unsigned int>(-1);
    // All ones makes ApplyCombinerGLES resend the next word. As a colour word its operation would
    // be 0xFF, a multiply-add that TextureCombinersGLES::Create refuses.
    rgbCombiner = static_cast<unsigned int>(-1);
    alphaCombiner = static_cast<unsigned int>(-1);
    InvalidateValue4(constantColor);
    texGen = -1;
    matrix.SetIdentity();
    bias = 1000000.0f;
    enabled = 0;
    textureMatrixLoaded = 0;
}

void VertexArrayStateGLES::Invalidate()
{
    enabled = -1;
    size = -1;
    // Zero is not a GL data type, so it matches no real array format.
    type = 0;
    stride = -1;
    pointer = nullptr;
}

void VertexInputStateGLES::Invalidate()
{
    for (VertexArrayStateGLES& array : arrays)
        array.Invalidate();
    clientActiveTexture = -1;
    // Sets one bit per array: a count of 4 would give 15. The count must stay below the width of
    // unsigned for the shift to be valid.
    liveArrays = (1u << kArrayCount) - 1;
}

// Resets the cache and also calls GL, so g_GL must be set beforehand.
void DeviceStateGL::Invalidate()
{
    // Invalid values.
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    alphaToMask = -1;
    culling = -1;
    normalization = -1;
    scissor = -1;
    lighting = -1;
    InvalidateValue4(matDiffuse);
    InvalidateValue4(matAmbient);
    InvalidateValue4(matSpecular);
    InvalidateValue4(matEmissive);
    InvalidateValue4(ambient);
    matShininess = -1.0f;
    colorMaterial = -1;
    fogMode = -1;
    InvalidateValue4(fogColor);
    fogStart = fogEnd = -1.0f;
    fogDensity = -1.0f;
    colorWriteMask = -1;
    InvalidateValue4(color);
    activeTextureUnit = -1;
    for (TextureUnitStateGLES& unit : textures)
        unit.Invalidate();
    enabledTextureUnits = 0;
    for (LightStateGLES& light : lights)
    {
        light.enabled = -1;
        light.attenQuad = -1.0f;
        light.spotAngle = -1000.0f;
        light.sentKnown = 0;
    }
    liveLights = (1u << kMaxSupportedVertexLightsGLES) - 1;
    modelViewKnown = 0;
    viewportKnown = 0;
    projectionLoad = -1;
    vertexInput.Invalidate();

    // GL defaults.
    g_GL->Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    g_GL->LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    g_GL->Fogf(GL_FOG_DENSITY, 0.0f);
    g_GL->Disable(GL_FOG);
    // Fog mode and density are now known from the calls above, so they replace the invalid values;
    // set any earlier, they would be overwritten.
    fogMode = 0;
    fogDensity = 0.0f;
    ApplyFrontFace();
}

void DeviceStateGL::ApplyFrontFace() const
{
    // An odd number of set flags selects GL_CCW: one or three flip the winding, while two cancel
    // out to GL_CW.
    bool flipped = (appBackfacing != 0) ^ (userBackfacing != 0) ^ (invertProjMatrix != 0);
    g_GL->FrontFace(flipped ? GL_CCW : GL_CW);
}
