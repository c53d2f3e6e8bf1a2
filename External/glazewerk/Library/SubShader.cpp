// Subshaders: pass lists, support, named passes and pass references.

#include "External/glazewerk/Library/SubShader.h"

#include <strings.h>

namespace Glazewerk
{

// Groups passes as one technique and answers for the whole group: whether the device can run it,
// which passes carry a name, which vertex channels it needs. Each pass in m_Passes is held by one
// reference, released in the destructor or when the list is replaced. A copy holds clones, so it
// shares no Pass object with its source.
SubShader::SubShader(const SubShader& other) : ShaderState(other)
{
    for (Pass* pass : other.m_Passes)
        m_Passes.push_back(pass->Clone());
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::SetPasses(const std::vector<Pass*>& passes)
{
    for (Pass* pass : m_Passes)
        pass->Release();
    m_Passes = passes;
}

bool SubShader::IsSubShaderSupported()
{
    for (Pass* pass : m_Passes)
    {
        if (pass->IsPassSupported())
            continue;
        // An unsupported pass is tolerated only when its light mode is one of the two shadow
        // modes, in either letter case. An empty pass list counts as supported.
        const std::string* mode = FindTag(pass->GetTags(), "LIGHTMODE");
        if (mode && (strcasecmp(mode->c_str(), "SHADOWCASTER") == 0 || strcasecmp(mode->c_str(), "SHADOWCOLLECTOR") == 0))
            continue;
        return false;
    }
    return true;
}

void SubShader::FindNamedPasses(const std::string& passName, std::vector<Pass*>& out) const
{
    out.clear();
    for (Pass* pass : m_Passes)
        if (pass->name == passName)
            out.push_back(pass);
}

void SubShader::ResolveUsePasses()
{
    for (size_t i = 0; i < m_Passes.size();)
    {
        std::vector<Pass*> resolved;
        if (m_Passes[i]->ResolveUsePasses(resolved) && !resolved.empty())
        {
            m_Passes[i]->Release();
            m_Passes.erase(m_Passes.begin() + i);
            m_Passes.insert(m_Passes.begin() + i, resolved.begin(), resolved.end());
            // Steps past the inserted passes, so they are not resolved again: with [A, U, B] and U
            // giving X and Y, the list becomes [A, X, Y, B] and i goes from 1 to 3, at B.
            i += resolved.size();
        }
        else
            ++i;
    }
}

void SubShader::CollectChannels(ChannelAssigns& assigns, bool& grabs)
{
    // Collected apart from assigns, so m_Collected holds just this subshader's channels.
    m_Collected.Reset();
    for (Pass* pass : m_Passes)
        pass->CollectChannels(m_Collected, grabs);
    assigns.MergeWith(m_Collected);
}

} // namespace Glazewerk
