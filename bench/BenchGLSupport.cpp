// The rendering benchmarks' device and managers, made once for the program.

#include "bench/BenchGLSupport.h"

#include "bench/BenchSupport.h"
#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

#include <memory>

namespace
{
HeadlessGLContext gContext;
std::unique_ptr<GfxDevice> gDevice;
} // namespace

bool StartRenderingWithDeviceOnce()
{
    static bool started = false, ok = false;
    if (started)
        return ok;
    started = true;
    StartRenderingOnce();
    if (!gContext.Create(320, 480))
        return false;
    gGraphicsCaps.InitGLES();
    gDevice.reset(new GfxDevice());
    SetGfxDevice(gDevice.get());
    Glazewerk::InitGlazewerk();
    ManagerContext& context = GetManagerContext();
    context.m_Managers[ManagerContext::kScene] = Object::Produce(ClassID(Scene));
    RenderManager* manager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    context.m_Managers[ManagerContext::kRenderManager] = manager;
    manager->SetWindowRect(Rectf(0, 0, 320, 480), nullptr);
    context.m_Managers[ManagerContext::kRenderSettings] = Object::Produce(ClassID(RenderSettings));
    context.m_Managers[ManagerContext::kLightmapSettings] = Object::Produce(ClassID(LightmapSettings));
    ok = true;
    return true;
}
