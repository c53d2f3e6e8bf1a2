#pragma once

// The vertex input set-up shared by both vertex buffer kinds and immediate mode: maps a draw's channel
// bindings onto GL client arrays, and feeds positions or normals to texture units whose coordinate
// generation needs them. Every client-array call goes through the device's cache of them, so a draw
// whose input did not change sends none.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{
class ChannelAssigns;
}
struct VertexInputStateGLES;

// channelData and strides are indexed by channel; a stride of 0 means the channel's own size. A bound
// channel without data leaves its array disabled, so GL never reads absent memory; so does a texture
// unit that gets no coordinates.
void SetupVertexInput(const Glazewerk::ChannelAssigns& channels, void* const* channelData, const UInt16* strides,
                      unsigned excludedComponents);

// One client array (VertexInputStateGLES::kArray...) switched on with its pointer, or off, and the
// client texture unit; each call reaches GL only when the cached state differs.
void EnableClientArray(VertexInputStateGLES& state, int array, int size, unsigned type, int stride,
                       const void* pointer);
void DisableClientArray(VertexInputStateGLES& state, int array);
void SetClientActiveTexture(VertexInputStateGLES& state, int unit);
