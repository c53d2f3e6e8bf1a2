#pragma once

// The component that lights the scene: a spot, directional or point light with colour, intensity,
// range, cone, cookie, render mode and culling mask. It fills a fixed-function light slot as a vertex
// light, and its own global property sheet (plus light 0) as a pixel light; what does not depend on the
// drawn object is precomputed whenever the light changes.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"

namespace Glazewerk
{
class GlobalPropertySheet;
}
struct RendererNode;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

struct ShadowSettings
{
    SInt32 m_Type = 0;
    SInt32 m_Resolution = -1;
    float m_Strength = 0.8f;
    SInt32 m_Projection = 1;
    float m_ConstantBias = 0.07f;
    float m_ObjectSizeBias = 0.01f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Light : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    // How one light texture is addressed.
    enum RenderTexMode
    {
        kTexPointCookie = 0,
        kTexSpotCubeCookie = 1,
        kTexSpotCookie = 2,
        kTexPointFalloff3D = 3,
        kTexPointFalloffXY = 4,
        kTexPointFalloffZ = 5,
        kTexSpotFalloff = 6,
        kTexDirectionalCookie = 7,
        kTexNone = 8
    };

    explicit Light(ObjectCreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Activate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged(int mask);

    // Stored fields. Every setter marks the light dirty and raises the change counter.
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    bool GetAttenuate() const { return m_Attenuate; }
    void SetAttenuate(bool on);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(UInt32 mask);
    ShadowSettings const& GetShadows() const { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    float GetShadowStrength() const { return m_Shadows.m_Strength; }
    float GetShadowConstantBias() const { return m_Shadows.m_ConstantBias; }
    float GetShadowObjectSizeBias() const { return m_Shadows.m_ObjectSizeBias; }
    void SetShadowType(int type);
    void SetShadowStrength(float v);
    void SetShadowConstantBias(float v);
    void SetShadowObjectSizeBias(float v);
    Texture* GetCookie() const { return m_Cookie; }
    void SetCookie(Texture* cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool on) { m_DrawHalo = on; SetDirty(); SetupHalo(); }
    PPtr<Object> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Object> flare);

    // Raised by every change that affects lighting (stored fields, transform), so derived data kept
    // elsewhere can tell it is stale.
    UInt32 GetChangeCounter() const { return m_ChangeCounter; }

    // Queries.
    float GetImportance() const;
    ColorRGBAf CalculateColor(const Vector3f& position) const;
    float Attenuate(float sqrDistance) const;
    static float CalcQuadFac(float range) { return 25.0f / (range * range); }
    AABB GetWorldBoundingBox() const;
    int GetTextureCount() const;
    int GetKeywordIndex() const { return m_KeywordIndex; }
    RenderTexMode GetTextureMode0() const { return m_TextureMode0; }
    RenderTexMode GetTextureModeB0() const { return m_TextureModeB0; }
    bool GetFixedFunctionAttenuationOff() const { return m_FixedFunctionAttenuationOff != 0; }
    Glazewerk::GlobalPropertySheet* GetPropertySheet() const { return m_PropertySheet; }

    // Device set-up.
    void SetupVertexLight(int slot, float factor) const;
    static void ClearVertexLight(int slot);
    void SetupPixelLight(const RendererNode& node, const ColorRGBAf& diffuse, const ColorRGBAf& specular, float fade);
    Matrix4x4f GetMatrix(RenderTexMode mode, const Matrix4x4f& objectToLight) const;
    void Precalc();
    // Create, update or delete the light's halo and flare entries (through the installed effect hooks).
    void SetupHalo();
    void SetupFlare();
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }

    // The keyword currently switched on for pixel lighting (6: none).
    static int GetCurrentLightKeyword();
    static void ResetCurrentLightKeyword();

private:
    void Changed();
    // The world position and forward axis, taken from the transform when first asked after a change.
    Vector3f GetWorldPosition() const;
    Vector3f GetWorldForward() const;
    void KnowWorldPlace() const;
    void ForgetWorldPlace() { m_WorldPlaceKnown = false; }

    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    ShadowSettings m_Shadows;
    bool m_Attenuate;
    bool m_DrawHalo;
    SInt32 m_RenderMode;
    SInt32 m_Type;
    PPtr<Object> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;

    Glazewerk::GlobalPropertySheet* m_PropertySheet;
    RenderTexMode m_TextureMode0;
    RenderTexMode m_TextureModeB0;
    int m_KeywordIndex;
    int m_FixedFunctionAttenuationOff;
    UInt32 m_ChangeCounter;
    int m_HaloHandle;
    int m_FlareHandle;
    mutable Vector3f m_WorldPosition;
    mutable Vector3f m_WorldForward;
    mutable bool m_WorldPlaceKnown = false;
};

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", 2048);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Projection, "m_Projection");
    transfer.Transfer(m_ConstantBias, "m_ConstantBias");
    transfer.Transfer(m_ObjectSizeBias, "m_ObjectSizeBias");
}
