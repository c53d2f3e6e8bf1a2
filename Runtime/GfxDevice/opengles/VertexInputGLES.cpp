// Vertex input set-up: client arrays from channel bindings, through the device's cache.

#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
typedef VertexInputStateGLES VIS;

GLenum ArrayName(int array)
{
    switch (array)
    {
    case VIS::kArrayVertex:
        return GL_VERTEX_ARRAY;
    case VIS::kArrayNormal:
        return GL_NORMAL_ARRAY;
    case VIS::kArrayColor:
        return GL_COLOR_ARRAY;
    default:
        return GL_TEXTURE_COORD_ARRAY;
    }
}

// The array a vertex component feeds, or -1 for components without a GL input.
int ArrayOfComponent(int component)
{
    switch (component)
    {
    case kVertexCompVertex:
        return VIS::kArrayVertex;
    case kVertexCompColor:
        return VIS::kArrayColor;
    case kVertexCompNormal:
        return VIS::kArrayNormal;
    case kVertexCompTexCoord0:
    case kVertexCompTexCoord1:
        return VIS::kArrayTexCoord0 + (component - kVertexCompTexCoord0);
    default:
        return -1;
    }
}

// Texture-coordinate arrays act on the client unit.
void SelectArrayUnit(VIS& state, int array)
{
    if (array >= VIS::kArrayTexCoord0)
        SetClientActiveTexture(state, array - VIS::kArrayTexCoord0);
}

// What one array should hold for a draw: off when pointer is null.
struct WantedArray
{
    const void* pointer;
    int size;
    GLenum type;
    GLsizei stride;
};

// One array brought to what the draw wants: off when unwanted, else on with the wanted pointer.
inline void UpdateArray(VIS& state, int array, const WantedArray* wanted, UInt32 wantedArrays)
{
    if ((wantedArrays & (1u << array)) == 0)
    {
        DisableClientArray(state, array);
        return;
    }
    const WantedArray& w = wanted[array];
    const VertexArrayStateGLES& cached = state.arrays[array];
    if (cached.enabled != 1 || cached.pointer != w.pointer || cached.size != w.size || cached.type != w.type ||
        cached.stride != w.stride)
        EnableClientArray(state, array, w.size, w.type, w.stride, w.pointer);
}
} // namespace

void SetClientActiveTexture(VIS& state, int unit)
{
    if (state.clientActiveTexture == unit)
        return;
    g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
    state.clientActiveTexture = unit;
}

void EnableClientArray(VIS& state, int array, int size, unsigned type, int stride, const void* pointer)
{
    VertexArrayStateGLES& cached = state.arrays[array];
    const bool enable = cached.enabled != 1;
    const bool point = cached.pointer != pointer || cached.size != size || cached.type != type || cached.stride != stride;
    if (!enable && !point)
        return;
    SelectArrayUnit(state, array);
    if (enable)
    {
        g_GL->EnableClientState(ArrayName(array));
        cached.enabled = 1;
        state.liveArrays |= 1u << array;
    }
    if (point)
    {
        switch (array)
        {
        case VIS::kArrayVertex:
            g_GL->VertexPointer(size, type, stride, pointer);
            break;
        case VIS::kArrayNormal:
            g_GL->NormalPointer(type, stride, pointer);
            break;
        case VIS::kArrayColor:
            g_GL->ColorPointer(size, type, stride, pointer);
            break;
        default:
            g_GL->TexCoordPointer(size, type, stride, pointer);
            break;
        }
        cached.size = size;
        cached.type = type;
        cached.stride = stride;
        cached.pointer = pointer;
    }
}

void DisableClientArray(VIS& state, int array)
{
    VertexArrayStateGLES& cached = state.arrays[array];
    if (cached.enabled == 0)
        return;
    SelectArrayUnit(state, array);
    g_GL->DisableClientState(ArrayName(array));
    cached.enabled = 0;
    state.liveArrays &= ~(1u << array);
}

void SetupVertexInput(const Glazewerk::ChannelAssigns& channels, void* const* channelData, const UInt16* strides,
                      unsigned excludedComponents)
{
    // Without a device nothing is cached and no unit generates coordinates.
    GfxDevice* device = IsGfxDeviceCreated() ? &GetGfxDevice() : nullptr;
    VIS uncached;
    if (device == nullptr)
        uncached.Invalidate();
    VIS& state = device != nullptr ? device->GetVertexInputState() : uncached;
    const int units = device != nullptr ? std::max(2, std::min<int>(gGraphicsCaps.maxTextureUnits,
                                                                  kMaxSupportedTextureUnitsGLES))
                                        : 2;
    const UInt32 active = channels.GetTargetMap() & ~excludedComponents;
    // Entries are read only where their bit in wantedArrays is set.
    WantedArray wanted[VIS::kArrayCount];
    UInt32 wantedArrays = 0;

    // One GL input per bound component that has data.
    for (UInt32 bound = active; bound != 0; bound &= bound - 1)
    {
        const int c = __builtin_ctz(bound);
        const int array = ArrayOfComponent(c);
        if (array < 0)
        {
            printf_console("Unsupported vertex component\n");
            continue;
        }
        const int src = channels.GetChannel(c);
        const void* pointer = (src >= 0 && src < kShaderChannelCount) ? channelData[src] : nullptr;
        if (pointer == nullptr)
            continue;
        wanted[array] = {pointer, kChannelSizes[src], kChannelTypes[src],
                         GLsizei(strides[src] != 0 ? strides[src] : kChannelVertexSize[src])};
        wantedArrays |= 1u << array;
    }

    // Positions or normals as the texture coordinates of units that generate them (only a unit with a
    // texture generates any).
    if (device != nullptr)
    {
        const DeviceStateGL& deviceState = device->GetState();
        const UInt32 textured = deviceState.enabledTextureUnits & ((1u << units) - 1);
        for (UInt32 m = textured; m != 0; m &= m - 1)
        {
            const int unit = __builtin_ctz(m);
            const int texGen = deviceState.textures[unit].texGen;
            int sourceArray;
            if (texGen == kTexGenObject || texGen == kTexGenEyeLinear)
                sourceArray = VIS::kArrayVertex;
            else if (texGen == kTexGenSphereMap)
                sourceArray = VIS::kArrayNormal;
            else
                continue;
            if ((wantedArrays & (1u << sourceArray)) == 0)
                continue;
            const WantedArray& source = wanted[sourceArray];
            wanted[VIS::kArrayTexCoord0 + unit] = {source.pointer, 3, source.type, source.stride};
            wantedArrays |= 1u << (VIS::kArrayTexCoord0 + unit);
        }
    }

    // Only the differences reach GL (the cache is checked here, so a draw whose input is unchanged
    // makes no calls), and only the arrays wanted or possibly on are visited. The texture-coordinate
    // arrays start at the client unit already selected, so two units take one glClientActiveTexture
    // per draw, not two.
    const UInt32 visit = (wantedArrays | state.liveArrays) & ((1u << (VIS::kArrayTexCoord0 + units)) - 1);
    for (UInt32 m = visit & ((1u << VIS::kArrayTexCoord0) - 1); m != 0; m &= m - 1)
        UpdateArray(state, __builtin_ctz(m), wanted, wantedArrays);
    const UInt32 unitArrays = visit >> VIS::kArrayTexCoord0;
    if (unitArrays != 0)
    {
        const int firstUnit =
            state.clientActiveTexture >= 0 && state.clientActiveTexture < units ? state.clientActiveTexture : 0;
        const UInt32 allUnits = (1u << units) - 1;
        // The units' bits turned so that bit 0 is the selected unit.
        const UInt32 turned = ((unitArrays >> firstUnit) | (unitArrays << (units - firstUnit))) & allUnits;
        for (UInt32 m = turned; m != 0; m &= m - 1)
        {
            int unit = firstUnit + __builtin_ctz(m);
            if (unit >= units)
                unit -= units;
            UpdateArray(state, VIS::kArrayTexCoord0 + unit, wanted, wantedArrays);
        }
    }
    // Drawing with a colour array leaves the current colour undefined.
    if (device != nullptr && (wantedArrays & (1u << VIS::kArrayColor)) != 0)
        device->InvalidateColor();
}
