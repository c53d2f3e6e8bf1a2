#pragma once

// Which mesh data channel feeds which vertex input of the pipeline.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{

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

enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5, // to 12: units 0 to 7
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,  // to 28: generic attributes 0 to 15
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

const char* GetShaderChannelName(int channel); // "<none>" outside 0-5
// The channel whose name equals the upper-cased text, or -1.
int GetShaderChannelFromName(const char* name);
bool CheckChannelBinding(int channel, int component);

class ChannelAssigns
{
public:
    ChannelAssigns();

    // Records an allowed binding; reports "Invalid channel binding (%s to %d)" otherwise.
    void Bind(int channel, int component);
    void Unbind(int component);
    void MergeWith(const ChannelAssigns& other);
    void Reset() { *this = ChannelAssigns(); }

    int GetChannel(int component) const
    {
        return component >= 0 && component < kVertexCompCount ? m_Channels[component] : kShaderChannelNone;
    }
    bool IsEmpty() const { return m_TargetMap == 0; }
    UInt32 GetTargetMap() const { return m_TargetMap; }
    UInt32 GetSourceMap() const { return m_SourceMap; }
    bool operator==(const ChannelAssigns& o) const;

private:
    SInt32 m_Channels[kVertexCompCount];
    UInt32 m_TargetMap;
    UInt32 m_SourceMap;
};

} // namespace Glazewerk
