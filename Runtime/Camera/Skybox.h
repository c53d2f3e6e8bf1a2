#pragma once

// A camera's own skybox material, and the drawing of a skybox: a cube centred on the camera, just
// inside its far plane, one face per pass for six-pass shaders.

#include <string>

#include "Runtime/Camera/RenderLayer.h"
#include "Runtime/Shaders/Material.h"

class Shader;

class Skybox : public RenderLayer
{
public:
    REGISTER_DERIVED_CLASS(Skybox, RenderLayer)
    DECLARE_OBJECT_SERIALIZE()

    explicit Skybox(ObjectCreationMode mode) : RenderLayer(mode) {}

    // Unlike other layers a skybox is read by its camera directly.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void PreRender(Shader*, std::string const&) override {}
    void PostRender(Shader*, std::string const&) override {}

    void SetMaterial(Krelo::Material* material) { m_CustomSkybox = material; SetDirty(); }
    Krelo::Material* GetMaterial() const { return m_CustomSkybox; }

    // Draws the material for the render manager's current camera; nothing for a null material or one
    // without a shader after replacement.
    static void RenderSkybox(Object* material, bool depthWrite, Shader* replacementShader, std::string const& tag);
    // The cube's uniform scale for a far clip distance.
    static float CalcScale(float farClip) { return 0.576f * farClip; }

private:
    PPtr<Krelo::Material> m_CustomSkybox;
};

// The cube: 6 faces of 4 vertices, position then texture coordinate.
struct SkyboxVertex
{
    float x, y, z, u, v;
};
extern const SkyboxVertex kSkyboxVB[24];
