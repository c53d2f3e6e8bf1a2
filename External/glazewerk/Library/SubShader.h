#pragma once

// A subshader: a shader state and its passes, in order.

#include <vector>

#include "External/glazewerk/Library/Pass.h"

namespace Glazewerk
{

class SubShader : public ShaderState
{
public:
    explicit SubShader(const ShaderState& state) : ShaderState(state) {}
    // Clones every pass.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader() override;

    // Takes over one reference of every pass.
    void SetPasses(const std::vector<Pass*>& passes);
    int GetPassCount() const { return int(m_Passes.size()); }
    Pass& GetPass(int i) const { return *m_Passes[i]; }
    bool IsSubShaderSupported();
    // Every pass whose (upper-cased) name equals name exactly.
    void FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const;
    void ResolveUsePasses();
    void CollectChannels(ChannelAssigns& assigns, bool& grabs) override;

private:
    std::vector<Pass*> m_Passes;
    ChannelAssigns m_Collected;
};

} // namespace Glazewerk
