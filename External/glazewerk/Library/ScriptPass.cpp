// Script passes handing their work to the script host, and the resolution of pass references.

#include "External/glazewerk/Library/ScriptPass.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/SubShader.h"

namespace Glazewerk
{

namespace
{
const ScriptPassHost* s_Host = nullptr;
// The script pass applied last, until its clean-up ran.
ScriptPass* s_AppliedPass = nullptr;
} // namespace

void SetScriptPassHost(const ScriptPassHost* host)
{
    s_Host = host;
}

ScriptPass::~ScriptPass()
{
    if (s_AppliedPass == this)
    {
        s_AppliedPass = nullptr;
        if (g_CleanupFunction == &ScriptPass::DoCleanup)
            g_CleanupFunction = nullptr;
    }
    if (m_ScriptObject != nullptr && s_Host != nullptr)
        s_Host->destroy(m_ScriptObject);
}

bool ScriptPass::CallScript(const char* method, bool answerWhenMissing, bool wantRenderer)
{
    // The script object is made on first use.
    if (s_Host == nullptr || scriptClassName.empty())
        return false;
    if (m_ScriptObject == nullptr)
        m_ScriptObject = s_Host->create(scriptClassName);
    if (m_ScriptObject == nullptr)
        return false;
    return s_Host->call(m_ScriptObject, method, answerWhenMissing, wantRenderer);
}

bool ScriptPass::ApplyPass()
{
    g_CleanupFunction = &ScriptPass::DoCleanup;
    s_AppliedPass = this;
    return CallScript("OnApply", false, true);
}

void ScriptPass::DoCleanup()
{
    ScriptPass* pass = s_AppliedPass;
    s_AppliedPass = nullptr;
    if (pass != nullptr)
        pass->CallScript("OnCleanup", false, true);
}

void ScriptPass::BecameVisible()
{
    CallScript("OnBecameVisible", false, true);
}

void ScriptPass::BecameInvisible()
{
    CallScript("OnBecameInvisible", false, true);
}

bool ScriptPass::IsPassSupported()
{
    return CallScript("OnIsSupported", true, false);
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
