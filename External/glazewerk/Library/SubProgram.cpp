// Subprograms: program text, keywords and fragment channels.

#include "External/glazewerk/Library/SubProgram.h"

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/TexEnv.h"

namespace Glazewerk
{

// The normal-based modes need the mesh normal whatever the stage, while the default case feeds
// mesh texcoord 0 to the stage's own coordinate, so stage 2 binds kVertexCompTexCoord0 + 2.
void BindTexGenChannels(ChannelAssigns& assigns, int stage, int texGen)
{
    switch (texGen)
    {
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
        assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
        break;
    case kTexGenObject:
        break;
    default:
        // A stage outside 0 to 7 binds nothing, which keeps the sum within eight consecutive
        // components.
        if (stage >= 0 && stage < 8)
            assigns.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + stage);
        break;
    }
}

SubProgram::~SubProgram()
{
    if (m_Program != nullptr)
        m_Program->Release();
}

// The old program is released first, so a failed creation leaves m_Program null and returns false
// rather than keeping the previous program.
bool SubProgram::SetString(const std::string& text)
{
    if (m_Program != nullptr)
        m_Program->Release();
    m_Program = CreateGpuProgram(text, m_Params, m_Bindings);
    return m_Program != nullptr;
}

// Appends to the indices already held; repeated names are not filtered out.
void SubProgram::SetKeywords(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        m_Keywords.push_back(keywords::Create(name));
}

bool SubProgram::HasKeyword(int index) const
{
    for (int k : m_Keywords)
        if (k == index)
            return true;
    return false;
}

// A texture's position in m_Params.textures serves as its stage number, so reordering that list
// changes which coordinates are bound.
void SubProgram::CollectFragmentChannels(ChannelAssigns& assigns) const
{
    for (size_t i = 0; i < m_Params.textures.size(); ++i)
    {
        int dimension = -1, texGen = -1;
        GetTexEnvInfoFromName(m_Params.textures[i].name, dimension, texGen);
        BindTexGenChannels(assigns, int(i), texGen);
    }
}

} // namespace Glazewerk
