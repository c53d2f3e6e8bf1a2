#pragma once

// A program block: its subprograms by type, the choice of subprogram by the current keywords,
// support and shadow flags.

#include <memory>
#include <vector>

#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/SubProgram.h"

namespace Glazewerk
{

enum { kShaderVertex = 1, kShaderFragment = 2 };
enum { kShadowNative = 1, kShadowScreen = 2, kShadowCube = 4 };

class Program
{
public:
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes the subprogram over; one without a supported GPU program is destroyed.
    void AddSubProgram(SubProgram* subProgram);
    // The subprogram of the type (1 vertex, 2 fragment) whose keywords match best, or null.
    SubProgram* GetSubProgram(int type);
    bool IsSupported() const { return m_SupportedTypes != 0 && m_SupportedTypes == m_AllTypes; }
    int GetSupportedTypes() const { return m_SupportedTypes; }
    int GetAllTypes() const { return m_AllTypes; }
    bool HasVertexParts() const { return (m_AllTypes & kShaderVertex) != 0; }
    bool HasFragmentParts() const { return (m_AllTypes & kShaderFragment) != 0; }
    void ComputeSupportsShadows();
    int GetShadowFlags() const { return m_ShadowFlags; }
    void CollectChannelsAndShadows(ChannelAssigns& assigns);
    void CollectFragmentChannels(ChannelAssigns& assigns) const;

private:
    typedef std::vector<std::unique_ptr<SubProgram>> SubPrograms;
    SubProgram* ChooseBest(const SubPrograms& first, const SubPrograms& second) const;

    SubPrograms m_Combined;
    SubPrograms m_Vertex;
    SubPrograms m_Fragment;
    keywords::KeywordSet m_CachedKeywords;
    SubProgram* m_Cached[3];
    int m_SupportedTypes;
    int m_AllTypes;
    int m_ShadowFlags;
};

} // namespace Glazewerk
