#pragma once

// A pass that hands its work to a behaviour script class, and a pass reference ("usepass") that
// stands for the named passes of another shader.

#include <string>

#include "External/glazewerk/Library/Pass.h"

namespace Glazewerk
{

// The script host's side of script passes, installed at start-up; without it script passes are
// unsupported and their callbacks answer false.
struct ScriptPassHost
{
    // A new script object of the class (an opaque handle), or null when it can't be made.
    void* (*create)(const std::string& className);
    void (*destroy)(void* object);
    // Gives the object the material being set up (and the current renderer when wanted), then calls
    // its method and answers its result; answerWhenMissing when the class has no such method; false
    // when the object can't be set up.
    bool (*call)(void* object, const char* method, bool answerWhenMissing, bool wantRenderer);
};
void SetScriptPassHost(const ScriptPassHost* host);

class ScriptPass : public Pass
{
public:
    explicit ScriptPass(const ShaderState& state) : Pass(state), m_ScriptObject(nullptr) {}
    ~ScriptPass() override;
    bool WantsVisibilityEvents() const override { return true; }
    // Leaves "OnCleanup" pending for the next pass change, then answers "OnApply".
    bool ApplyPass() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    bool IsPassSupported() override;
    // A copy of the state only: no class name, so unsupported.
    Pass* Clone() const override { return new ScriptPass(static_cast<const ShaderState&>(*this)); }

    std::string scriptClassName;

private:
    bool CallScript(const char* method, bool answerWhenMissing, bool wantRenderer);
    // Calls "OnCleanup" of the pass applied last, once.
    static void DoCleanup();

    void* m_ScriptObject;
};

class UsePass : public Pass
{
public:
    explicit UsePass(const std::string& reference) : m_Reference(reference) {}
    bool ApplyPass() override { return false; }
    bool IsPassSupported() override { return false; }
    bool ResolveUsePasses(std::vector<Pass*>& out) override;
    Pass* Clone() const override { return new UsePass(m_Reference); }
    const std::string& GetReference() const { return m_Reference; }

    // Forwards to the referenced pass, holding one reference to it.
    class PassReference : public Pass
    {
    public:
        explicit PassReference(Pass* pass);
        ~PassReference() override;
        const ShaderTagMap& GetTags() const override { return m_Pass->GetTags(); }
        void CollectChannels(ChannelAssigns& assigns, bool& grabs) override { m_Pass->CollectChannels(assigns, grabs); }
        const ChannelAssigns& GetChannels() const override { return m_Pass->GetChannels(); }
        int GetSupportsShadows() const override { return m_Pass->GetSupportsShadows(); }
        bool ApplyPass() override { return m_Pass->ApplyPass(); }
        bool IsPassSupported() override { return m_Pass->IsPassSupported(); }
        Pass* Clone() const override { return new PassReference(m_Pass); }
        void BuildDefaultChannels(ChannelAssigns& assigns) const override { m_Pass->BuildDefaultChannels(assigns); }
        Pass* GetReferenced() const { return m_Pass; }

    private:
        Pass* m_Pass;
    };

private:
    std::string m_Reference;
};

} // namespace Glazewerk
