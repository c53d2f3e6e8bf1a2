#pragma once

// A pass: a shader state plus its texture stages, pass options and the device's prepared texture
// set. Passes are shared by reference count between subshaders and pass references.

#include <vector>

#include "External/glazewerk/Library/ShaderState.h"
#include "External/glazewerk/Library/TextureBinding.h"

namespace Glazewerk
{

enum PassLightMode
{
    kLightModeVertex = 0, kLightModeVertexOrNone, kLightModeVertexOnly, kLightModePixelOnly, kLightModePixel,
    kLightModeVertexOrPixel, kLightModeVertexAndPixel, kLightModePixelOrNone, kLightModeNone, kLightModeAlways,
    kLightModeShadowCaster, kLightModeShadowCollector, kLightModeCount
};
extern const char* const kPassLightModeTypeNames[kLightModeCount];

class Pass : public ShaderState
{
public:
    Pass() : m_SetTextures(0), m_RefCount(1), m_Options(0) {}
    explicit Pass(const ShaderState& state) : ShaderState(state), m_SetTextures(0), m_RefCount(1), m_Options(0) {}
    ~Pass() override;

    void SetTexEnvs(const std::vector<TextureBinding>& stages) { m_Stages = stages; }
    const std::vector<TextureBinding>& GetTexEnvs() const { return m_Stages; }
    void SetupPassOptions();
    UInt32 GetOptions() const { return m_Options; }
    int GetLightMode() const { return int((m_Options >> 16) & 0xFF); }
    int GetLightTexCountMask() const { return int(m_Options >> 24); }
    bool RequiresSoftVegetation() const { return (m_Options & 0xFFFF) != 0; }
    SInt32 GetSetTextures() const { return m_SetTextures; }

    void Ref() { ++m_RefCount; }
    void Release();

    // Makes this the current pass and applies its state and texture stages; true when the caller is
    // to draw with it.
    virtual bool ApplyPass();
    virtual bool WantsVisibilityEvents() const { return false; }
    virtual void BecameVisible() {}
    virtual void BecameInvisible() {}
    virtual bool IsPassSupported();
    // Replaces a pass reference by the passes it stands for; false when this is no reference.
    virtual bool ResolveUsePasses(std::vector<Pass*>& out) { (void)out; return false; }
    virtual Pass* Clone() const;
    virtual void BuildDefaultChannels(ChannelAssigns& assigns) const;
    void CollectChannels(ChannelAssigns& assigns, bool& grabs) override;
    virtual bool IsGrabPass() const { return false; }

protected:
    Pass(const Pass& other);

    std::vector<TextureBinding> m_Stages;
    SInt32 m_SetTextures;
    int m_RefCount;
    UInt32 m_Options;
};

// The pass applied last; cleared when that pass is destroyed.
Pass* GetCurrentPass();
void SetCurrentPass(Pass* pass);

} // namespace Glazewerk
