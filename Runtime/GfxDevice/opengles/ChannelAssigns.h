#pragma once

// Which mesh channel feeds which vertex input of the pipeline, for one draw. The shader system fills
// it from a pass's bindings; the vertex buffers read it.

#include "Runtime/Utilities/Types.h"

// Mesh data channels, interleaved in this order.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount
};

// Pipeline inputs.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4, // generic texture coordinate
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

namespace Glazewerk
{
class ChannelAssigns
{
public:
    ChannelAssigns();

    // Records the binding (no validation here) and sets the component's and channel's mask bits;
    // out-of-range components or channels are ignored.
    void Bind(int channel, int component);
    // Clears the component's binding and mask bit (the channel's bit stays).
    void Unbind(int component);
    int GetBoundChannel(int component) const;
    UInt32 GetTargetMap() const { return m_TargetMap; }
    UInt32 GetSourceMap() const { return m_SourceMap; }
    bool IsEmpty() const { return m_TargetMap == 0; }

private:
    SInt32 m_Channels[kVertexCompCount];
    UInt32 m_TargetMap; // bit n: component n is bound
    UInt32 m_SourceMap; // bit n: channel n is used
};
} // namespace Glazewerk
