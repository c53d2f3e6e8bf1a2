#pragma once

// The vertex input set-up shared by both vertex buffer kinds: maps a draw's channel bindings onto GL
// client arrays, and feeds positions or normals to texture units whose coordinate generation needs
// them. Runs before every draw, without caching.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{
class ChannelAssigns;
}

// channelData and strides are indexed by channel; a stride of 0 means the channel's own size. A bound
// channel without data leaves its array disabled, so GL never reads absent memory.
void SetupVertexInput(const Glazewerk::ChannelAssigns& channels, void* const* channelData, const UInt16* strides,
                      unsigned excludedComponents);
