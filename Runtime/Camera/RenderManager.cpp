/*
 * Keeps the cameras in depth order, renders the on-screen ones and passes window size changes on
 * to them. A camera counts as off-screen when it had a target texture at the time it was added;
 * RenderCameras walks the on-screen list alone. While that walk runs, AddCamera and RemoveCamera
 * only note their requests in two pending lists, and AddRemoveCamerasDelayed applies them
 * afterwards. Window rectangles arrive through the callback that InitializeClass installs in the
 * screen manager. Renderables are held as plain pointers that are not deleted here, so each must
 * be removed before it dies.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
RenderManager::WindowSizeChangedFunction* gWindowSizeChanged = nullptr;

void SetWindowRectOfRenderManager(Rectf const& window, Rectf const* device)
{
    // Before the manager exists the rectangle is dropped, not stored for later.
    if (RenderManager* manager = GetRenderManager())
        manager->SetWindowRect(window, device);
}
} // namespace

RenderManager::RenderManager(ObjectCreationMode mode)
    : Super(mode), m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f), m_DeviceRect(0.0f, 0.0f, 128.0f, 128.0f),
      m_CurrentViewport{0, 0, 128, 128}, m_CurrentCamera(nullptr), m_InsideRenderOrCull(false)
{
}

void RenderManager::InitializeClass()
{
    ScreenManager::SetWindowRectFunction(&SetWindowRectOfRenderManager);
}

void RenderManager::CleanupClass()
{
    ScreenManager::SetWindowRectFunction(nullptr);
}

void RenderManager::SetWindowSizeChangedFunction(WindowSizeChangedFunction* function)
{
    gWindowSizeChanged = function;
}

void RenderManager::SetWindowRect(Rectf const& window, Rectf const* device)
{
    m_WindowRect = window;
    m_DeviceRect = device != nullptr ? *device : window;
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = entry)
            camera->WindowSizeHasChanged();
    if (gWindowSizeChanged != nullptr)
        gWindowSizeChanged();
}

void RenderManager::InsertCamera(CameraContainer& list, Camera* camera)
{
    // Before the first camera of a strictly greater depth; equal depths keep their order of joining. An
    // unknown (NaN) depth goes first, with the lowest.
    for (CameraContainer::iterator i = list.begin(); i != list.end(); ++i)
    {
        Camera* other = *i;
        // Destroyed entries resolve to null and are stepped over. With depths -1, 0, 2 in the
        // list, a new camera of depth 0 goes in front of the 2 and behind the 0 already there.
        if (other != nullptr && FloatLessNaNFirst(camera->GetDepth(), other->GetDepth()))
        {
            list.insert(i, PPtr<Camera>(camera));
            return;
        }
    }
    list.push_back(PPtr<Camera>(camera));
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> ref(camera);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToAdd.push_back(ref);
        return;
    }
    // Dropping the camera from all four lists first turns a repeated call into a move: it ends up
    // listed once, at the place its present depth and target texture call for.
    m_CamerasToAdd.remove(ref);
    m_CamerasToRemove.remove(ref);
    m_Cameras.remove(ref);
    m_OffScreenCameras.remove(ref);
    InsertCamera(camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras, camera);
}

// During rendering the leave only waits, and dropping a pending join makes the latest call win.
// The current camera is replaced at once, because it is a raw pointer that must not outlive its
// camera.
void RenderManager::RemoveCamera(Camera* camera)
{
    const PPtr<Camera> ref(camera);
    m_CamerasToAdd.remove(ref);
    m_CamerasToRemove.remove(ref);
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(ref);
    else
    {
        m_Cameras.remove(ref);
        m_OffScreenCameras.remove(ref);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = FirstOnscreenCamera(camera);
}

Camera* RenderManager::FirstOnscreenCamera(Camera* except) const
{
    // While rendering, a camera that leaves (or was destroyed) is still listed.
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry;
        if (camera != nullptr && camera != except)
            return camera;
    }
    return nullptr;
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // Removals are applied before joins, so a camera removed and then added again during one
    // render stays listed.
    CameraContainer toRemove;
    toRemove.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : toRemove)
    {
        m_Cameras.remove(entry);
        m_OffScreenCameras.remove(entry);
        if (m_CurrentCamera != nullptr && PPtr<Camera>(m_CurrentCamera) == entry)
            m_CurrentCamera = FirstOnscreenCamera(nullptr);
    }
    // Swapped out because AddCamera edits m_CamerasToAdd, which would otherwise change under the
    // loop.
    CameraContainer toAdd;
    toAdd.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : toAdd)
        if (Camera* camera = entry)
            AddCamera(camera);
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry;
        m_CurrentCamera = camera;
        // Destroyed and disabled cameras are skipped.
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        // A camera that its own cull's messages destroyed is not drawn.
        Transform* t = camera->QueryComponent<Transform>();
        if (!camera->DoCull(false, t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0), true))
            continue;
        // Asked again because messages sent during the cull may have disabled the camera.
        if (camera->GetEnabled())
            camera->RenderCamera(kRenderFlagSetRenderTarget, nullptr, std::string());
    }
    // Cleared before the pending lists are applied; otherwise AddCamera would queue the joins
    // again instead of inserting them.
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queueIndex)
{
    m_Renderables.insert(std::make_pair(queueIndex, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (Renderables::iterator i = m_Renderables.begin(); i != m_Renderables.end();)
    {
        if (i->second == renderable)
            i = m_Renderables.erase(i);
        else
            ++i;
    }
}

template<class TransferFunction>
void RenderManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

DEFINE_MANAGER_ACCESSOR(GetRenderManager, RenderManager, ManagerContext::kRenderManager)

IMPLEMENT_CLASS_HAS_INIT(RenderManager)
IMPLEMENT_OBJECT_SERIALIZE(RenderManager)
