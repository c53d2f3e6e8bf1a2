// The bounds hooks of the scene graph and the primitive hooks, answered by renderers and filters, and the
// player loop's rendering steps.

#include "Runtime/Camera/RenderHooks.h"

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/SubsystemHooks.h"

namespace
{
class RendererBoundsHooks : public GameObjectBoundsHooks
{
public:
    bool IsRendererEnabled(Krelo::Component& renderer) override
    {
        return static_cast<Renderer&>(renderer).GetEnabled();
    }
    void GetRendererLocalAABB(Krelo::Component& renderer, AABB& out) override
    {
        static_cast<Renderer&>(renderer).GetLocalAABB(out);
    }
    void GetRendererWorldAABB(Krelo::Component& renderer, AABB& out) override
    {
        static_cast<Renderer&>(renderer).GetWorldAABB(out);
    }
    bool GetMeshFilterBounds(Krelo::Component& meshFilter, AABB& out) override
    {
        Mesh* mesh = static_cast<MeshFilter&>(meshFilter).GetSharedMesh();
        if (mesh == nullptr)
            return false;
        out = mesh->GetBounds();
        return true;
    }
};

RendererBoundsHooks gBoundsHooks;

void RenderCameras()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderCameras();
}

void ClearIntermediateRenderers()
{
    if (Krelo::Scene* scene = Krelo::GetScene())
        scene->ClearIntermediateRenderers();
}

void SetPrimitiveMesh(Krelo::Component& meshFilter, PPtr<Object> mesh)
{
    Object* object = mesh;
    static_cast<MeshFilter&>(meshFilter)
        .SetSharedMesh(object != nullptr && object->IsDerivedFrom(ClassID(Mesh)) ? static_cast<Mesh*>(object)
                                                                                  : nullptr);
}

void SetPrimitiveMaterial(Krelo::Component& renderer, PPtr<Object> material, int index)
{
    static_cast<Renderer&>(renderer).SetMaterial(PPtr<Krelo::Material>(material.GetInstanceID()), index);
}

bool IsMaterialUsed(SInt32 materialInstanceID)
{
    Krelo::Scene* scene = Krelo::GetScene();
    return scene != nullptr && scene->CheckForMaterialUsed(materialInstanceID);
}
} // namespace

void InstallRenderHooks()
{
    SetGameObjectBoundsHooks(&gBoundsHooks);
    PrimitiveHooks hooks;
    hooks.setSharedMesh = &SetPrimitiveMesh;
    hooks.setMaterial = &SetPrimitiveMaterial;
    SetPrimitiveHooks(hooks);
    // The loop's per-frame renderer updates, camera rendering, the end-of-frame one-frame renderers
    // and level changes.
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.updateAllRenderers = &Renderer::UpdateAllRenderers;
    loop.renderCameras = &RenderCameras;
    loop.clearIntermediateRenderers = &ClearIntermediateRenderers;
    loop.flushCullers = &Krelo::Culler::FlushAll;
    MaterialRenderHooks materialHooks;
    materialHooks.isMaterialUsed = &IsMaterialUsed;
    materialHooks.flushCullers = &Krelo::Culler::FlushAll;
    SetMaterialRenderHooks(materialHooks);
    // The render queue draws with materials and shaders.
    InstallQueueMaterialHooks();
}

void UninstallRenderHooks()
{
    SetGameObjectBoundsHooks(nullptr);
    SetPrimitiveHooks(PrimitiveHooks());
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.updateAllRenderers = nullptr;
    loop.renderCameras = nullptr;
    loop.clearIntermediateRenderers = nullptr;
    loop.flushCullers = nullptr;
    SetMaterialRenderHooks(MaterialRenderHooks());
    SetRenderMaterialHooks(RenderMaterialHooks());
}
