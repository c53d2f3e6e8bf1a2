#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
RenderManager::WindowSizeChangedFunction* gWindowSizeChanged = nullptr;

void SetWindowRectOfRenderManager(Rectf const& window, Rectf const* device)
{
    if (RenderManager* manager = GetRenderManager())
        manager->SetWindowRect(window, device);
}
} // namespace

RenderManager::RenderManager(ObjectCreationMode mode)
    : Super(mode), m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f), m_DeviceRect(0.0f, 0.0f, 128.0f, 128.0f),
      m_CurrentViewport{0, 0, 128, 128}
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
    if (gWindowSizeChanged != nullptr)
        gWindowSizeChanged();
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
