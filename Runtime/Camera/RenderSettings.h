#pragma once

// The lighting environment of one level (fog, ambient light, skybox material, halo and flare strength,
// halo texture, default spot cookie), the list of every listed light, and the classification that
// decides for each visible renderer which lights are drawn per pixel, per vertex or folded into its
// ambient colour.

#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/DumbMemoryBlock.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class Light;
struct RendererNode;

// One light as seen from one object.
struct SortableLight
{
    Light* light;
    SInt32 order;
    SInt32 vertex;
    float importance;
    float weight;
};

// The answer of ClassifyLights: this header, then pixel entries, then vertex entries.
struct SortableLights
{
    float objectLightColor[4];
    SInt32 pixelCount;
    SInt32 vertexCount;

    SortableLight* Entries() { return reinterpret_cast<SortableLight*>(this + 1); }
    const SortableLight* Entries() const { return reinterpret_cast<const SortableLight*>(this + 1); }
    void AddObjectLight(const Light& light, const Vector3f& position, float weight);
};

class RenderSettings : public LevelGameManager
{
public:
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    struct LightInfo
    {
        AABB box;
        Light* light;
        bool operator<(const LightInfo& o) const { return light < o.light; }
    };
    typedef std::set<LightInfo> Lights;

    explicit RenderSettings(ObjectCreationMode mode);
    ~RenderSettings() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Settings.
    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float v);
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float v);
    Krelo::Material* GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    void SetSkyboxMaterial(Krelo::Material* material);
    float CalcFogFactor(float distance) const;

    // Lights.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    void LightHasChanged(Light& light);
    const Lights& GetLights() const { return m_Lights; }
    // Raised by every change to any light that classification reads (listed, removed, moved, any field
    // changed), so classifications kept between frames can tell they are stale.
    static UInt32 GetLightsVersion() { return s_LightsVersion; }
    static void NoteLightsChanged() { ++s_LightsVersion; }
    Texture2D* GetDefaultSpotCookie();
    void ApplyFlareAndHaloStrength();

    // Classification for the render queue.
    int GetPixelLightCount() const;
    int CullLights(const AABB& worldBox, const AABB& localBox, const Matrix4x4f& objectToWorld, UInt32 layerMask,
                   DumbMemoryBlock& scratch) const;
    // Appends one SortableLights answer to the answer block; returns its offset.
    size_t ClassifyLights(const RendererNode& node, int budget, bool pixelLightsAllowed, DumbMemoryBlock& answer,
                          DumbMemoryBlock& scratch) const;
    void SetupVertexLights(const SortableLights& lights, const ColorRGBAf& color) const;
    void SetupAmbient(const RendererNode& node, const SortableLights& lights, const ColorRGBAf& color) const;
    static void ClearLights();

    void ApplyFog();
    void ApplyHaloTexture();

private:
    static UInt32 s_LightsVersion;
    Lights m_Lights;
    ColorRGBAf m_AmbientLight;
    ColorRGBAf m_FogColor;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FogDensity;
    float m_FogStart;
    float m_FogEnd;
    int m_FogMode;
    bool m_Fog;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Krelo::Material> m_SkyboxMaterial;
};

RenderSettings* GetRenderSettings();
// The light's colour and luminance weighting, for tests of classification.
extern const int kRenderModeTable[3];
