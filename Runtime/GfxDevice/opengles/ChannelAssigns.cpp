// Channel assignments: the channel bound to each vertex component.

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"

namespace Glazewerk
{
ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0)
{
    // Each component starts unbound, in step with the empty target map. GetBoundChannel gives the
    // same kShaderChannelNone for an out-of-range component, so a caller cannot tell the two cases
    // apart.
    for (SInt32& channel : m_Channels)
        channel = kShaderChannelNone;
}

void ChannelAssigns::Bind(int channel, int component)
{
    if (channel < 0 || channel >= kShaderChannelCount || component < 0 || component >= kVertexCompCount)
        return;
    m_Channels[component] = channel;
    // Bit n stands for component n, so binding component 3 sets bit 3, value 8.
    m_TargetMap |= 1u << component;
    m_SourceMap |= 1u << channel;
}

void ChannelAssigns::Unbind(int component)
{
    if (component < 0 || component >= kVertexCompCount)
        return;
    m_Channels[component] = kShaderChannelNone;
    m_TargetMap &= ~(1u << component);
}

int ChannelAssigns::GetBoundChannel(int component) const
{
    if (component < 0 || component >= kVertexCompCount)
        return kShaderChannelNone;
    return m_Channels[component];
}
} // namespace Glazewerk
