// The bounds hooks of the scene graph and the primitive hooks, answered by renderers and filters, and the
// player loop's rendering steps.

#include "Runtime/Camera/RenderHooks.h"

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/RenderToTexturePasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/ImageFilter.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/SubsystemHooks.h"

namespace
{
// Connects hook tables used by other layers to the renderers, cameras, scene and render textures.
// Small adapters turn the generic components and objects the hooks carry into concrete types, and
// do nothing or answer false when the manager, scene or camera they need is absent.
// InstallRenderHooks fills the tables and UninstallRenderHooks empties them again, so a hook added
// to one needs its counterpart in the other.
class RendererBoundsHooks : public GameObjectBoundsHooks
{
public:
    // The cast is unchecked: the caller must pass a component that really is a Renderer. The two
    // bounds queries below rely on the same rule.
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
    // Without a shared mesh the answer is false and out is left untouched, so callers must test
    // the result before reading the box.
    bool GetMeshFilterBounds(Krelo::Component& meshFilter, AABB& out) override
    {
        Mesh* mesh = static_cast<MeshFilter&>(meshFilter).GetSharedMesh();
        if (mesh == nullptr)
            return false;
        // These are the mesh's own bounds; no transform is applied here.
        out = mesh->GetBounds();
        return true;
    }
};

// The hook registry receives this object's address, so it lives at file scope and outlasts the
// installation.
RendererBoundsHooks gBoundsHooks;

void RenderCameras()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderCameras();
}

// One-frame renderers are cleared in two places, the scene and the cameras; the camera half runs
// even when there is no scene.
void ClearIntermediateRenderers()
{
    if (Krelo::Scene* scene = Krelo::GetScene())
        scene->ClearIntermediateRenderers();
    Camera::ClearAllIntermediateRenderers();
}

void SetPrimitiveMesh(Krelo::Component& meshFilter, PPtr<Object> mesh)
{
    Object* object = mesh;
    // An object that is not a Mesh is treated like null and clears the filter's mesh, since
    // casting it blindly would be invalid.
    static_cast<MeshFilter&>(meshFilter)
        .SetSharedMesh(object != nullptr && object->IsDerivedFrom(ClassID(Mesh)) ? static_cast<Mesh*>(object)
                                                                                  : nullptr);
}

void SetPrimitiveMaterial(Krelo::Component& renderer, PPtr<Object> material, int index)
{
    // The pointer is retyped through its instance ID. Unlike SetPrimitiveMesh, no check of the
    // object's class happens here.
    static_cast<Renderer&>(renderer).SetMaterial(PPtr<Krelo::Material>(material.GetInstanceID()), index);
}

// The filter joins the camera on the same game object; without a camera there the call has no
// effect. RemoveImageFilterFromCamera mirrors this.
void AddImageFilterToCamera(Krelo::GameObject& gameObject, ImageFilter& filter)
{
    if (Camera* camera = gameObject.QueryComponent<Camera>())
        camera->GetImageFilters().AddImageFilter(&filter);
}

void RemoveImageFilterFromCamera(Krelo::GameObject& gameObject, ImageFilter& filter)
{
    if (Camera* camera = gameObject.QueryComponent<Camera>())
        camera->GetImageFilters().RemoveImageFilter(&filter);
}

Object* RenderTextureObject(RenderTexture* texture)
{
    // The implicit conversion to the base class needs the complete RenderTexture type; null stays
    // null.
    return texture;
}

void ReleaseAllRenderTextures()
{
    RenderTexture::ReleaseAll();
}

bool IsMaterialUsed(SInt32 materialInstanceID)
{
    Krelo::Scene* scene = Krelo::GetScene();
    // With no scene, no material counts as used.
    return scene != nullptr && scene->CheckForMaterialUsed(materialInstanceID);
}
} // namespace

// Primitive, image filter and material hooks are gathered in local tables and handed over
// complete, while the player loop's table is edited in place through a reference.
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
    // The shader system starts with the engine's graphics, before any level's render settings put
    // their fog and ambient into its global properties.
    loop.initShaders = &InitializeShaders;
    loop.updateAllRenderers = &Renderer::UpdateAllRenderers;
    loop.renderCameras = &RenderCameras;
    loop.clearIntermediateRenderers = &ClearIntermediateRenderers;
    // The same flush also goes into the material hooks below, so the loop and the materials reach
    // one function.
    loop.flushCullers = &Krelo::Culler::FlushAll;
    // Temporary render buffers, render textures, image filters and screenshots.
    loop.renderBufferGarbageCollect = &RenderBufferManager::GarbageCollect;
    loop.renderBufferCleanup = &RenderBufferManager::Cleanup;
    loop.releaseAllRenderTextures = &ReleaseAllRenderTextures;
    loop.setRender2TextureRequired = &ImageFilters::SetRender2TextureRequired;
    loop.updateCaptureScreenshot = &UpdateCaptureScreenshot;
    loop.didClearAllTempRenderTextures = &DidClearAllTempRenderTextures;
    // Has its own uninstall call, which UninstallRenderHooks makes.
    InstallRenderToTexturePasses();
    ImageFilterHooks filterHooks;
    filterHooks.addToCamera = &AddImageFilterToCamera;
    filterHooks.removeFromCamera = &RemoveImageFilterFromCamera;
    filterHooks.renderTextureObject = &RenderTextureObject;
    SetImageFilterHooks(filterHooks);
    MaterialRenderHooks materialHooks;
    materialHooks.isMaterialUsed = &IsMaterialUsed;
    materialHooks.flushCullers = &Krelo::Culler::FlushAll;
    materialHooks.setRender2TextureRequired = &ImageFilters::SetRender2TextureRequired;
    SetMaterialRenderHooks(materialHooks);
    // The render queue draws with materials and shaders.
    InstallQueueMaterialHooks();
}

// Clears the loop entries that InstallRenderHooks sets, one by one; other fields of that shared
// table are left as they are.
void UninstallRenderHooks()
{
    SetGameObjectBoundsHooks(nullptr);
    // A default-constructed table takes the place of the installed one; the filter and material
    // tables below are reset the same way.
    SetPrimitiveHooks(PrimitiveHooks());
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.initShaders = nullptr;
    loop.updateAllRenderers = nullptr;
    loop.renderCameras = nullptr;
    loop.clearIntermediateRenderers = nullptr;
    loop.flushCullers = nullptr;
    loop.renderBufferGarbageCollect = nullptr;
    loop.renderBufferCleanup = nullptr;
    loop.releaseAllRenderTextures = nullptr;
    loop.setRender2TextureRequired = nullptr;
    loop.updateCaptureScreenshot = nullptr;
    loop.didClearAllTempRenderTextures = nullptr;
    UninstallRenderToTexturePasses();
    SetImageFilterHooks(ImageFilterHooks());
    SetMaterialRenderHooks(MaterialRenderHooks());
    // Undoes InstallQueueMaterialHooks, which has no uninstall function called here.
    SetRenderMaterialHooks(RenderMaterialHooks());
}
