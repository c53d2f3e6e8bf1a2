// Script passes' support and the resolution of pass references.

#include "External/glazewerk/Library/ScriptPass.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/SubShader.h"

namespace Glazewerk
{

namespace
{
ScriptPassSupportFunc s_ScriptPassSupport = nullptr;
}

void SetScriptPassSupport(ScriptPassSupportFunc func)
{
    s_ScriptPassSupport = func;
}

bool ScriptPass::IsPassSupported()
{
    if (scriptClassName.empty() || s_ScriptPassSupport == nullptr)
        return false;
    return s_ScriptPassSupport(scriptClassName);
}

UsePass::PassReference::PassReference(Pass* pass) : m_Pass(pass)
{
    m_Pass->Ref();
    name = pass->name;
}

UsePass::PassReference::~PassReference()
{
    m_Pass->Release();
}

bool UsePass::ResolveUsePasses(std::vector<Pass*>& out)
{
    out.clear();
    // Shader name and pass name, split at the last "/".
    size_t slash = m_Reference.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash > 255)
    {
        AddParseError("UsePass: unable to separate shader/passname part in '" + m_Reference + "'", -1,
                      kParseErrorSyntax);
        return false;
    }
    IntShader* shader = FindGlazewerkShader(m_Reference.substr(0, slash));
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return false;
    // The named passes of its first subshader, by reference.
    std::vector<Pass*> found;
    shader->GetSubShader(0).FindNamedPasses(m_Reference.substr(slash + 1), found);
    for (Pass* pass : found)
        out.push_back(new PassReference(pass));
    return true;
}

} // namespace Glazewerk
