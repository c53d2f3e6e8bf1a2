#pragma once

// The camera tests' fixture: the rendering fixture plus a render manager (320 x 480 window), render
// settings and lightmap settings in their slots, a headless GL context with the device installed and
// the shader runtime's global sheet; cameras made on demand.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "tests/Render/RenderTestSupport.h"

class RenderSettings;
class LightmapSettings;

class CameraTest : public RenderTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // An enabled camera on an active game object at the position, looking along +z.
    Camera* MakeCamera(const Vector3f& position, float depth);
    // One pixel of the colour buffer (x, y from the bottom left), RGBA 0..255.
    std::vector<int> Pixel(int x, int y);

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    RenderManager* m_RenderManager = nullptr;
    RenderSettings* m_RenderSettings = nullptr;
    LightmapSettings* m_LightmapSettings = nullptr;
};

// A renderable that records the render manager's current camera at every cull.
class CurrentCameraRecorder : public Renderable
{
public:
    void RenderRenderable(int queue, Shader*, std::string const&) override { queues.push_back(queue); }
    void PreCull() override;
    std::vector<Camera*> cameras;
    std::vector<int> queues;
    std::function<void(Camera*)> onPreCull;
};
