#pragma once

// The projector: a frustum that throws its material onto the renderers standing in it (blob shadows,
// decals). Registered with the render manager at queue position 2501, it redraws, for every camera,
// each receiver inside both its own frustum and the camera's with its material, whose shader reads
// the projection through the "_Projector", "_ProjectorDistance" and "_ProjectorClip" matrices.

#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Shaders/Material.h"

class Projector : public Behaviour, public Renderable
{
public:
    REGISTER_DERIVED_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    // Position of the projections in every camera's render queue.
    enum
    {
        kRenderQueuePosition = 2501
    };

    explicit Projector(ObjectCreationMode mode);
    ~Projector() override;
    static void InitializeClass();

    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the projection for the render manager's current camera.
    void RenderRenderable(int queueIndex, Shader* replacementShader, std::string const& replacementTag) override;

    Matrix4x4f CalculateProjectionMatrix() const;
    // The three texture matrices of a receiver at world space (before its object matrix) and the
    // frustum of the projector in world space.
    void CalculateMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip, Plane* planes) const;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float v) { m_NearClipPlane = v; SetDirty(); }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float v) { m_FarClipPlane = v; SetDirty(); }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float v) { m_FieldOfView = v; SetDirty(); }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float v) { m_AspectRatio = v; SetDirty(); }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool v) { m_Orthographic = v; SetDirty(); }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float v) { m_OrthographicSize = v; SetDirty(); }
    UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(UInt32 v) { m_IgnoreLayers.m_Bits = v; SetDirty(); }
    Krelo::Material* GetMaterial() const { return m_Material; }
    void SetMaterial(Krelo::Material* material) { m_Material = material; }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    BitField m_IgnoreLayers;
    PPtr<Krelo::Material> m_Material;
};
