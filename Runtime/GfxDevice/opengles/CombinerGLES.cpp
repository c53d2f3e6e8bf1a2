// Texture combiners programmed from combiner words.

#include "Runtime/GfxDevice/opengles/CombinerGLES.h"

#include <cstdio>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const GLint kCombinerSourceTable[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// The order matters: index bit 0 selects alpha and bit 1 one-minus, so OR-ing 1 into an index
// turns a colour operand into its alpha counterpart.
const GLint kCombinerOperandTable[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_ALPHA};
// Indexed directly by the operation number; ApplyCombiner checks that it is below 8 first.
const GLint kCombinerFuncTable[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                     GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

struct CombinerTargets
{
    GLenum combine;
    GLenum src[3];
    GLenum operand[3];
    GLenum scale;
    int operandMask; // 0 for colour operands; 1 forces the alpha variant
};

const CombinerTargets kRGBTargets = {GL_COMBINE_RGB,
                                     {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                     {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                     GL_RGB_SCALE,
                                     0};
const CombinerTargets kAlphaTargets = {GL_COMBINE_ALPHA,
                                       {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                       {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                       GL_ALPHA_SCALE,
                                       1};

unsigned OperationByte(unsigned word)
{
    return (word >> 8) & 0xFF;
}

// Bit 7 plus bit 5 or 6: 0xA0 qualifies, while 0x81 is a lerp.
bool IsMultiplyAdd(unsigned op)
{
    return (op & 0x80) != 0 && (op & 0x60) != 0;
}

void SetArgument(const CombinerTargets& t, int index, unsigned byte)
{
    g_GL->TexEnvi(GL_TEXTURE_ENV, t.src[index], kCombinerSourceTable[byte & 3]);
    // Byte 0x08 gives index 2, GL_ONE_MINUS_SRC_COLOR; the alpha targets' mask of 1 makes it 3,
    // GL_ONE_MINUS_SRC_ALPHA.
    g_GL->TexEnvi(GL_TEXTURE_ENV, t.operand[index], kCombinerOperandTable[((byte >> 2) & 3) | t.operandMask]);
}

void ApplyCombiner(const CombinerTargets& t, unsigned word)
{
    unsigned op = OperationByte(word);
    if ((op & 0x80) == 0)
    {
        if (op < 8)
        {
            g_GL->TexEnvi(GL_TEXTURE_ENV, t.combine, kCombinerFuncTable[op]);
            SetArgument(t, 0, (word >> 16) & 0xFF);
            SetArgument(t, 1, word & 0xFF);
        }
        else
        {
            char text[128];
            snprintf(text, sizeof text, "Combiner function %u is not supported by OpenGLES!", op);
            ErrorString(text);
        }
    }
    else if ((op & 0x60) == 0)
    {
        // Lerp: interpolate between the arguments by the third source's alpha.
        g_GL->TexEnvi(GL_TEXTURE_ENV, t.combine, GL_INTERPOLATE);
        // GL_INTERPOLATE weights the first argument by the third source and the second by one
        // minus it, so swapping these two would reverse the blend.
        SetArgument(t, 0, (word >> 16) & 0xFF);
        SetArgument(t, 1, word & 0xFF);
        g_GL->TexEnvi(GL_TEXTURE_ENV, t.src[2], kCombinerSourceTable[op & 3]);
        // OR-ing 1 picks an alpha operand even for the colour half. Operation 0x89 takes source 1,
        // GL_TEXTURE, and 9 >> 2 = 2 becomes operand 3, GL_ONE_MINUS_SRC_ALPHA.
        g_GL->TexEnvi(GL_TEXTURE_ENV, t.operand[2], kCombinerOperandTable[((op & 0x1F) >> 2) | 1]);
    }
    else
    {
        ErrorString("Advanced 3 arguments combiner functions are not supported by OpenGLES (only LERP is supported)!");
    }
    // The top byte is sent as a plain number, so 0x02 there means a scale of 2.0. GL accepts only
    // 1, 2 and 4.
    g_GL->TexEnvf(GL_TEXTURE_ENV, t.scale, float(word >> 24));
}
} // namespace

// The caller owns the returned record, which holds the bindings pointer without copying the array,
// so the array must outlive it. An empty set succeeds even with null bindings, since the loop that
// needs the hooks never runs.
TextureCombinersGLES* TextureCombinersGLES::Create(int count, const Glazewerk::TextureBinding* bindings)
{
    if (count < 0 || count > gGraphicsCaps.maxTextureUnits)
        return nullptr;
    if (count > 0 && bindings == nullptr)
        return nullptr;
    const TextureBindingHooks& hooks = GetTextureBindingHooks();
    for (int i = 0; i < count; ++i)
    {
        if (hooks.bindingAt == nullptr || hooks.describe == nullptr)
            return nullptr;
        const Glazewerk::TextureBinding* binding = hooks.bindingAt(bindings, i);
        TextureStageGLES stage;
        hooks.describe(*binding, &stage);
        // Refused up front, because ApplyCombiner can only log an error for such an operation.
        if (IsMultiplyAdd(OperationByte(stage.rgbCombiner)))
            return nullptr;
        if (hooks.isSupported != nullptr && !hooks.isSupported(*binding))
            return nullptr;
    }
    return new TextureCombinersGLES{count, bindings};
}

// Texture environment calls act on the active unit, so both cached words must belong to that unit.
// Each is updated only after its word has been sent.
void ApplyCombinerGLES(unsigned int& cachedRGB, unsigned int& cachedAlpha, unsigned int rgb, unsigned int alpha)
{
    if (rgb != cachedRGB)
    {
        ApplyRGBCombiner(rgb);
        cachedRGB = rgb;
    }
    // Dot3 writes all channels: the alpha combiner is left alone.
    unsigned op = OperationByte(rgb);
    // cachedAlpha is left alone too, so the next word that is not dot3 is compared with the alpha
    // word last sent through here.
    if ((op & 0x80) == 0 && (op == 6 || op == 7))
        return;
    if (alpha != cachedAlpha)
    {
        ApplyAlphaCombiner(alpha);
        cachedAlpha = alpha;
    }
}

void ApplyRGBCombiner(unsigned int word)
{
    g_GL->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    ApplyCombiner(kRGBTargets, word);
}

// Does not set GL_COMBINE mode itself; it relies on ApplyRGBCombiner having run on this unit.
void ApplyAlphaCombiner(unsigned int word)
{
    ApplyCombiner(kAlphaTargets, word);
}
