// Channel bindings: allowed pairs, binding, merging.

#include "External/glazewerk/Library/ChannelAssigns.h"

#include <cctype>
#include <cstring>
#include <string>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Runtime/Utilities/Word.h"

namespace Glazewerk
{

namespace
{
// Keeps a table from vertex component to the mesh channel feeding it, with a bit mask beside it.
// Bind writes table and masks together after CheckChannelBinding accepts the pair; MergeWith
// replays another object's bindings through Bind. The names here follow the ShaderChannel order,
// since both look-ups use the position as the channel number.
const char* const kShaderChannelName[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
                                                            "TANGENT"};
}

const char* GetShaderChannelName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kShaderChannelName[channel] : "<none>";
}

int GetShaderChannelFromName(const char* name)
{
    std::string upper(name ? name : "");
    // The cast keeps toupper defined for bytes above 127, which a signed char would pass as
    // negative.
    for (char& c : upper)
        c = char(std::toupper((unsigned char)c));
    // Whole names are compared, so "texcoord1" gives 4 and never stops at "TEXCOORD".
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kShaderChannelName[i])
            return i;
    return kShaderChannelNone;
}

bool CheckChannelBinding(int channel, int component)
{
    if (channel < 0 || channel >= kShaderChannelCount || component <= 0 || component >= kVertexCompCount)
        return false;
    // Generic attributes, 13 to 28, take any valid channel.
    if (component >= kVertexCompAttrib0)
        return true;
    switch (channel)
    {
    case kShaderChannelVertex:
        return component == kVertexCompVertex;
    case kShaderChannelNormal:
        return component == kVertexCompNormal;
    case kShaderChannelColor:
        return component == kVertexCompColor;
    default:
        // Both texture coordinate channels and the tangent may feed components 4 to 12: tangent to
        // 6 passes, tangent to 2 is refused.
        return component >= kVertexCompTexCoord && component < kVertexCompAttrib0;
    }
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0)
{
    for (int i = 0; i < kVertexCompCount; ++i)
        m_Channels[i] = kShaderChannelNone;
}

void ChannelAssigns::Bind(int channel, int component)
{
    if (!CheckChannelBinding(channel, component))
    {
        AddParseError(Format("Invalid channel binding (%s to %d)", GetShaderChannelName(channel), component), 0, 0);
        return;
    }
    m_Channels[component] = channel;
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

void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    // The other's bound components, lowest first.
    for (UInt32 targets = other.m_TargetMap; targets != 0; targets &= targets - 1)
    {
        // The loop clears the lowest set bit after use: 0x22 gives 1, then 5. Components the other
        // leaves unbound keep their channel here.
        int i = __builtin_ctz(targets);
        Bind(other.m_Channels[i], i);
    }
}

bool ChannelAssigns::operator==(const ChannelAssigns& o) const
{
    return m_TargetMap == o.m_TargetMap && m_SourceMap == o.m_SourceMap &&
           std::memcmp(m_Channels, o.m_Channels, sizeof(m_Channels)) == 0;
}

} // namespace Glazewerk
