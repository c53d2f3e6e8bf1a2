#pragma once

// One subprogram of a program block: its text's GPU program, parameters, channel bindings and
// keywords.

#include <string>
#include <vector>

#include "External/glazewerk/Library/ChannelAssigns.h"
#include "External/glazewerk/Library/GpuProgram.h"

namespace Glazewerk
{

class SubProgram
{
public:
    SubProgram() : m_Program(nullptr) {}
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the GPU program; whether one exists.
    bool SetString(const std::string& text);
    void AddBinding(int channel, int component) { m_Bindings.Bind(channel, component); }
    void SetKeywords(const std::vector<std::string>& names);
    // Each texture parameter binds like a pass's default channels do for its stage.
    void CollectFragmentChannels(ChannelAssigns& assigns) const;

    GpuProgramParameters& GetParams() { return m_Params; }
    const ChannelAssigns& GetBindings() const { return m_Bindings; }
    const std::vector<int>& GetKeywords() const { return m_Keywords; }
    bool HasKeyword(int index) const;
    GpuProgram* GetGpuProgram() const { return m_Program; }
    GpuProgram* TakeGpuProgram() { GpuProgram* p = m_Program; m_Program = nullptr; return p; }

private:
    GpuProgramParameters m_Params;
    ChannelAssigns m_Bindings;
    std::vector<int> m_Keywords;
    GpuProgram* m_Program;
};

// Binds channels for texture stage i by the texture-generation mode of its property.
void BindTexGenChannels(ChannelAssigns& assigns, int stage, int texGen);

} // namespace Glazewerk
