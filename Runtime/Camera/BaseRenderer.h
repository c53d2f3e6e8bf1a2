#pragma once

// What the culling scene and the render queue see of anything drawable: bounds, matrices, layer,
// materials, the draw hook and the visibility hooks. Component renderers and one-frame renderers
// implement it.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"

struct RendererNode;
struct SceneSlot;

// FillSceneInfo flags.
enum
{
    kSceneInfoMatrix = 4,
    kSceneInfoBounds = 8
};

class BaseRenderer
{
public:
    BaseRenderer();
    virtual ~BaseRenderer() {}

    virtual void Render(int subset) = 0;
    virtual void BeforeRender(int) {}
    virtual void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) = 0;
    virtual void GetObjectToWorldMatrix(Matrix4x4f& out) = 0;
    virtual void GetWorldAABB(AABB& out) = 0;
    virtual void GetLocalAABB(AABB& out) = 0;
    virtual void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) = 0;
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    virtual UInt32 GetLayerMask() const = 0;
    virtual int GetLayer() const = 0;
    virtual int GetRendererType() const = 0;
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Krelo::Material> GetMaterial(int index) const = 0;

    // Leaves the culling scene; "OnBecameInvisible" when a camera had the renderer visible.
    void RemoveFromScene();
    RendererNode* GetSceneNode() const { return m_SceneNode; }
    void SetSceneNode(RendererNode* node) { m_SceneNode = node; }

    bool GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    int GetLightmapIndex() const { return m_LightmapIndex; }

protected:
    RendererNode* m_SceneNode;
    Vector4f m_LightmapTilingOffset;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    UInt8 m_LightmapIndex;
};
