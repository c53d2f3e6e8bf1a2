// The camera tests' fixture.

#include "tests/Render/CameraTestSupport.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/GameObjectUtility.h"

// The GL context comes first, since the device and the shader runtime set up after it work on it.
// If it can't be made, the ASSERT leaves SetUp here and the managers stay null.
void CameraTest::SetUp()
{
    RenderTest::SetUp();
    ASSERT_TRUE(m_Context.Create(320, 480)) << m_Context.GetError();
    gGraphicsCaps.InitGLES();
    m_Device.reset(new GfxDevice());
    SetGfxDevice(m_Device.get());
    Glazewerk::InitGlazewerk();
    ManagerContext& context = GetManagerContext();
    // The managers are made by hand and put into their slots. They are not in m_Objects, so
    // TearDown has to destroy them itself.
    m_RenderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    context.m_Managers[ManagerContext::kRenderManager] = m_RenderManager;
    const Rectf window(0, 0, 320, 480);
    // The window has the size of the context's buffer, so screen coordinates and Pixel coordinates
    // agree.
    m_RenderManager->SetWindowRect(window, nullptr);
    m_RenderSettings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    context.m_Managers[ManagerContext::kRenderSettings] = m_RenderSettings;
    m_LightmapSettings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    context.m_Managers[ManagerContext::kLightmapSettings] = m_LightmapSettings;
}

void CameraTest::TearDown()
{
    // Objects first: cameras and lights leave the managers as they go.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObject(*it);
    // These pointers are dangling now, and the base TearDown still has to run.
    m_Objects.clear();
    ManagerContext& context = GetManagerContext();
    // The slots are emptied before the managers die, so a lookup during their destruction finds
    // null instead of a half-destroyed manager.
    context.m_Managers[ManagerContext::kLightmapSettings] = nullptr;
    context.m_Managers[ManagerContext::kRenderSettings] = nullptr;
    context.m_Managers[ManagerContext::kRenderManager] = nullptr;
    DestroyObject(m_LightmapSettings);
    DestroyObject(m_RenderSettings);
    DestroyObject(m_RenderManager);
    RenderTest::TearDown();
    // The global device pointer is dropped before the device is freed, and the context goes last
    // because the device was made on it.
    SetGfxDevice(nullptr);
    m_Device.reset();
    m_Context.Destroy();
}

Camera* CameraTest::MakeCamera(const Vector3f& position, float depth)
{
    // Position and depth are set before Activate, so the camera is complete when its object
    // becomes active. The object goes into m_Objects, so the caller does not own the camera.
    Krelo::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(go);
    go->QueryComponent<Transform>()->SetPosition(position);
    Camera* camera = go->QueryComponent<Camera>();
    camera->SetDepth(depth);
    go->Activate();
    return camera;
}

std::vector<int> CameraTest::Pixel(int x, int y)
{
    const std::vector<UInt8> pixels = m_Context.ReadPixels();
    // Four bytes a pixel, row by row: (160, 240) at width 320 gives (240 * 320 + 160) * 4 =
    // 307840. x and y must lie inside the frame.
    const size_t at = (size_t(y) * size_t(m_Context.GetWidth()) + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

void CurrentCameraRecorder::PreCull()
{
    Camera* current = GetRenderManager()->GetCurrentCameraPtr();
    // Recorded before the callback runs, so nothing the callback changes can alter this entry.
    cameras.push_back(current);
    if (onPreCull)
        onPreCull(current);
}
