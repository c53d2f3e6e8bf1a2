// Vertex input set-up: client arrays from channel bindings.

#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GLenum ArrayOfComponent(int component)
{
    switch (component)
    {
    case kVertexCompVertex:
        return GL_VERTEX_ARRAY;
    case kVertexCompColor:
        return GL_COLOR_ARRAY;
    case kVertexCompNormal:
        return GL_NORMAL_ARRAY;
    default:
        return GL_TEXTURE_COORD_ARRAY;
    }
}

void DisableComponent(int component)
{
    if (component == kVertexCompTexCoord0 || component == kVertexCompTexCoord1)
        g_GL->ClientActiveTexture(GL_TEXTURE0 + (component - kVertexCompTexCoord0));
    g_GL->DisableClientState(ArrayOfComponent(component));
}
} // namespace

void SetupVertexInput(const Glazewerk::ChannelAssigns& channels, void* const* channelData, const UInt16* strides,
                      unsigned excludedComponents)
{
    UInt32 active = channels.GetTargetMap() & ~excludedComponents;

    // One GL input per bound component.
    for (int c = 0; c < kVertexCompCount; ++c)
    {
        bool hasInput = c == kVertexCompVertex || c == kVertexCompColor || c == kVertexCompNormal ||
                        c == kVertexCompTexCoord0 || c == kVertexCompTexCoord1;
        if ((active & (1u << c)) == 0)
        {
            if (hasInput)
                DisableComponent(c);
            continue;
        }
        if (!hasInput)
        {
            printf_console("Unsupported vertex component\n");
            continue;
        }
        int src = channels.GetChannel(c);
        const void* pointer = (src >= 0 && src < kShaderChannelCount) ? channelData[src] : nullptr;
        if (pointer == nullptr)
        {
            DisableComponent(c);
            continue;
        }
        GLint size = kChannelSizes[src];
        GLenum type = kChannelTypes[src];
        GLsizei stride = strides[src] != 0 ? strides[src] : kChannelVertexSize[src];
        switch (c)
        {
        case kVertexCompVertex:
            g_GL->EnableClientState(GL_VERTEX_ARRAY);
            g_GL->VertexPointer(size, type, stride, pointer);
            break;
        case kVertexCompColor:
            g_GL->EnableClientState(GL_COLOR_ARRAY);
            g_GL->ColorPointer(size, type, stride, pointer);
            // Drawing with a colour array leaves the current colour undefined.
            if (IsGfxDeviceCreated())
                GetGfxDevice().InvalidateColor();
            break;
        case kVertexCompNormal:
            g_GL->EnableClientState(GL_NORMAL_ARRAY);
            g_GL->NormalPointer(type, stride, pointer);
            break;
        default:
            g_GL->ClientActiveTexture(GL_TEXTURE0 + (c - kVertexCompTexCoord0));
            g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
            g_GL->TexCoordPointer(size, type, stride, pointer);
            break;
        }
    }

    // Positions or normals as the texture coordinates of units that generate them.
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    const int sources[2] = {kVertexCompVertex, kVertexCompNormal};
    for (int c : sources)
    {
        if ((active & (1u << c)) == 0)
            continue;
        int src = channels.GetChannel(c);
        if (src < 0 || src >= kShaderChannelCount || channelData[src] == nullptr)
            continue;
        GLsizei stride = strides[src] != 0 ? strides[src] : kChannelVertexSize[src];
        for (int unit = 0; unit < gGraphicsCaps.maxTextureUnits; ++unit)
        {
            bool needed = c == kVertexCompVertex ? device.IsPositionRequiredForTexGen(unit)
                                                 : device.IsNormalRequiredForTexGen(unit);
            if (!needed)
                continue;
            g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
            g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
            g_GL->TexCoordPointer(3, kChannelTypes[src], stride, channelData[src]);
        }
    }
}
