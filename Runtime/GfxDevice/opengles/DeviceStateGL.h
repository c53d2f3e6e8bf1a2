#pragma once

// The device's cache of GL state: every setter compares with it and calls GL only on a change.
// Invalidate stores values no caller passes, so the next request of each kind reaches GL.

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

enum
{
    kMaxSupportedTextureUnitsGLES = 16,
    kMaxSupportedVertexLightsGLES = 8
};

// One texture unit's cached state.
struct TextureUnitStateGLES
{
    unsigned int texID;
    unsigned int rgbCombiner;
    unsigned int alphaCombiner;
    float constantColor[4];
    int texGen;
    Matrix4x4f matrix;
    float bias;
    UInt8 enabled; // GL_TEXTURE_2D enabled on the unit
    // The unit's GL texture matrix when it is a plain copy of `matrix` (coordinates not generated,
    // or generated in object space): a draw with the same matrix loads nothing. Cleared by the
    // eye-space modes, whose texture matrix follows the model-view, and by Invalidate.
    UInt8 textureMatrixLoaded;
    Matrix4x4f loadedTextureMatrix;

    void Invalidate();
};

// One client array as last sent to GL. The pointer values stay while the array is off, as GL keeps
// them; GL reads client memory only at draw time, so an equal pointer needs no new call.
struct VertexArrayStateGLES
{
    int enabled; // -1 unknown
    int size;    // -1 unknown
    unsigned int type;
    int stride;
    const void* pointer;

    void Invalidate();
};

// The client arrays: positions, normals, colours and each unit's texture coordinates, and the unit
// that glClientActiveTexture selected.
struct VertexInputStateGLES
{
    enum
    {
        kArrayVertex,
        kArrayNormal,
        kArrayColor,
        kArrayTexCoord0 // then one per texture unit
    };
    static const int kArrayCount = kArrayTexCoord0 + kMaxSupportedTextureUnitsGLES;

    VertexArrayStateGLES arrays[kArrayCount];
    int clientActiveTexture; // -1 unknown
    // Bit per array that may be on (enabled 1 or unknown), so a draw skips the arrays that are off.
    UInt32 liveArrays;

    // Every array and the client unit unknown: the next request of each reaches GL.
    void Invalidate();
};

struct LightStateGLES
{
    int enabled;
    float attenQuad;
    float spotAngle;
    // The light as last sent and the model-view it was sent under (GL keeps the position and spot
    // direction in eye space): sending the same light under the same model-view changes nothing.
    // Cleared when the light is switched off (its diffuse is zeroed) and by Invalidate.
    UInt8 sentKnown;
    GfxVertexLight sent;
    float sentModelView[16];
};

struct DeviceStateGL
{
    int depthFunc;
    int depthWrite;
    int blending;
    int srcBlend, destBlend;
    int alphaFunc;
    float alphaValue;
    int alphaToMask;
    int culling;
    UInt8 appBackfacing = 0;
    UInt8 userBackfacing = 0;
    UInt8 invertProjMatrix = 0;
    int normalization;
    int scissor;
    int lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;
    int colorMaterial;
    int fogMode;
    float fogColor[4];
    float fogStart, fogEnd;
    float fogDensity;
    int colorWriteMask;
    float color[4];            // the current colour (glColor4f); invalid once a colour array drew
    int activeTextureUnit;     // glActiveTexture's unit, -1 unknown
    TextureUnitStateGLES textures[kMaxSupportedTextureUnitsGLES];
    UInt32 enabledTextureUnits; // bit per unit: textures[unit].enabled, so a draw visits only those
    LightStateGLES lights[kMaxSupportedVertexLightsGLES];
    // Bit per light that may be on (enabled 1 or unknown), so switching the rest off visits only those.
    UInt32 liveLights;
    // The model-view matrix as loaded (SetMatrix, SetIdentityMatrix, restored by a pop); unknown after
    // a multiplication (GL's product is not recomputed here) and after Invalidate.
    UInt8 modelViewKnown;
    float modelView[16];
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    // The view as GL holds it, so a repeated load sends nothing: the viewport in the bound target's
    // pixels, and the projection matrix as given with how it was loaded (as it is, flipped or turned;
    // -1 unknown: after a pop of the matrices and after Invalidate).
    UInt8 viewportKnown;
    int viewportPixels[4];
    int projectionLoad;
    float projection[16];
    VertexInputStateGLES vertexInput;

    // Stores the invalid values (the winding bytes, viewport and scissor rectangle are kept), then
    // sets GL's defaults that the cache relies on: perspective hint, one-sided lighting, fog off and
    // the front-face winding.
    void Invalidate();
    // glFrontFace from the three winding bytes: counter-clockwise when an odd number is set.
    void ApplyFrontFace() const;
};
