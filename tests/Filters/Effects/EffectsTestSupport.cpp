// The effects tests' fixtures.

#include "tests/Filters/Effects/EffectsTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"

// Gives camera tests a clock that is stepped by hand: set-up registers a time manager at zero,
// each rendered frame moves it on, and tear-down destroys the test's objects while that manager is
// still registered.
void EffectsCameraTest::SetUp()
{
    CameraTest::SetUp();
    m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = m_Time;
    m_Time->SetTime(0.0);
    m_Time->SetTime(0.0);
    // The halo falloff texture in the global properties.
    m_RenderSettings->ApplyHaloTexture();
}

void EffectsCameraTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObject(*it);
    m_Objects.clear();
    // Emptied before the manager is destroyed, so the context never holds a dead pointer.
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(m_Time);
    CameraTest::TearDown();
}

void EffectsCameraTest::RenderFrame()
{
    ++m_Frame;
    // Computed from the frame count, so rounding does not build up; the first frame renders at
    // 1/60, not 0.
    m_Time->SetTime(double(m_Frame) / 60.0);
    Renderer::UpdateAllRenderers();
    GetRenderManager()->RenderCameras();
}

Camera* EffectsCameraTest::MakeBlackCamera(const char* extra)
{
    // A null extra ends the component list early.
    Krelo::GameObject* go = CreateGameObject("camera", "Transform", "Camera", extra, nullptr);
    m_Objects.push_back(go);
    Camera* camera = go->QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    go->Activate();
    return camera;
}
