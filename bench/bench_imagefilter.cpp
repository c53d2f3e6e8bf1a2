// Full-screen image filters on the software GL driver at 320 x 480: a camera frame (a few cubes over a
// cleared background) drawn straight to the screen, then through a chain of two filters that
// alternate between the chain's two temporary buffers (the camera renders into one, the first filter
// writes the other, the second writes the screen), and through the engine's copy filter alone. Each
// reports milliseconds per frame and GL calls per frame.

#include "bench/BenchGLSupport.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCopyFilter.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A filter drawing its source into its destination through a tinting material.
class TintFilter : public ImageFilter
{
public:
    explicit TintFilter(Krelo::Material& material) : m_Material(material) {}
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override
    {
        BlitThroughMaterial(source, destination, m_Material, "_Source");
    }
    int GetImageFilterSortIndex() const override { return 0; }

private:
    Krelo::Material& m_Material;
};

// The scene of one benchmark: a camera and nine cubes, destroyed at its end.
class FilterScene
{
public:
    FilterScene()
    {
        Krelo::GameObject* go = Keep(CreateGameObject("camera", "Transform", "Camera", nullptr));
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -8));
        go->Activate();
        m_Camera = go->QueryComponent<Camera>();
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
        Mesh* cube = Keep(static_cast<Mesh*>(Object::Produce(ClassID(Mesh))));
        kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *cube);
        Krelo::Material* flat = MakeMaterial("Shader \"Bench/Flat\" { SubShader { Pass { Lighting Off Color (1,0.8,0.2,1) } } }");
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
            {
                Krelo::GameObject* box = Keep(CreateGameObject("cube", "Transform", "MeshFilter", "MeshRenderer", nullptr));
                box->Activate();
                box->QueryComponent<Transform>()->SetPosition(Vector3f(2.0f * float(x), 2.0f * float(y), 0));
                box->QueryComponent<MeshFilter>()->SetSharedMesh(cube);
                box->QueryComponent<Renderer>()->SetMaterial(flat, 0);
            }
        m_Tint = MakeMaterial("Shader \"Bench/Tint\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off"
                              " SetTexture [_Source] { constantColor (0.9,1,0.9,1) combine texture * constant } } } }");
    }
    ~FilterScene()
    {
        ImageFilters::SetRender2TextureRequired(false);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObject(*it);
        Renderer::UpdateAllRenderers();
        RenderBufferManager::Cleanup();
    }
    Camera& GetCamera() { return *m_Camera; }
    Krelo::Material& GetTint() { return *m_Tint; }

private:
    template <class T> T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    Krelo::Material* MakeMaterial(const char* text)
    {
        Krelo::Material* material = Keep(Krelo::Material::CreateMaterial(text, 0));
        Keep(material->GetShader());
        return material;
    }
    std::vector<Object*> m_Objects;
    Camera* m_Camera = nullptr;
    Krelo::Material* m_Tint = nullptr;
};

// One frame as the loop draws it: renderers updated, the pool collected, the cameras drawn, and the
// driver waited for so the time is the frame's.
void RenderFrame()
{
    RenderBufferManager::GarbageCollect();
    Renderer::UpdateAllRenderers();
    GetRenderManager()->RenderCameras();
    g_GL->Finish();
}

// Warms the frame up, counts the GL calls of one, then times frames.
void RunFrames(benchmark::State& state)
{
    for (int i = 0; i < 5; ++i)
        RenderFrame();
    ResetGLCallCounts();
    SetGLCallCounting(true);
    RenderFrame();
    SetGLCallCounting(false);
    const double calls = double(GetGLCallCount());
    const size_t taken = RenderBufferManager::GetTakenCount();
    for (auto _ : state)
        RenderFrame();
    state.counters["gl_calls_per_frame"] = calls;
    state.counters["buffers_taken_after_frame"] = double(taken);
}

void BM_FrameWithoutFilters(benchmark::State& state)
{
    if (!StartRenderingWithDeviceOnce())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    FilterScene scene;
    RunFrames(state);
}
BENCHMARK(BM_FrameWithoutFilters)->Unit(benchmark::kMillisecond);

void BM_FrameThroughTwoFilters(benchmark::State& state)
{
    if (!StartRenderingWithDeviceOnce())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    FilterScene scene;
    TintFilter first(scene.GetTint()), second(scene.GetTint());
    ImageFilters& chain = scene.GetCamera().GetImageFilters();
    chain.AddImageFilter(&first);
    chain.AddImageFilter(&second);
    RunFrames(state);
    chain.RemoveImageFilter(&second);
    chain.RemoveImageFilter(&first);
}
BENCHMARK(BM_FrameThroughTwoFilters)->Unit(benchmark::kMillisecond);

// A scene that needs the screen in a texture: the engine's copy filter stands in for the chain.
void BM_FrameThroughTheCopyFilter(benchmark::State& state)
{
    if (!StartRenderingWithDeviceOnce())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    FilterScene scene;
    ImageFilters::SetRender2TextureRequired(true);
    RunFrames(state);
}
BENCHMARK(BM_FrameThroughTheCopyFilter)->Unit(benchmark::kMillisecond);
} // namespace
