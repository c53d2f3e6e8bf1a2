#pragma once

// A pass that hands its work to a behaviour script class, and a pass reference ("usepass") that
// stands for the named passes of another shader.

#include <string>

#include "External/glazewerk/Library/Pass.h"

namespace Glazewerk
{

class ScriptPass : public Pass
{
public:
    explicit ScriptPass(const ShaderState& state) : Pass(state) {}
    bool WantsVisibilityEvents() const override { return true; }
    // The script's "OnApply" is not called yet: nothing is drawn.
    bool ApplyPass() override { return false; }
    bool IsPassSupported() override;
    Pass* Clone() const override { return new ScriptPass(static_cast<const ShaderState&>(*this)); }

    std::string scriptClassName;
};

// Answers "OnIsSupported" of a script class; installed by the script host. Without it, script
// passes are unsupported.
typedef bool (*ScriptPassSupportFunc)(const std::string& className);
void SetScriptPassSupport(ScriptPassSupportFunc func);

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
