// Lines and trails on the software GL driver: a 1,000-point line built, and built and drawn, per
// frame; 100 trails of 100 points each updated, built and drawn per frame.

#include "bench/BenchGLSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Effects/LineRenderer.h"
#include "Runtime/Filters/Effects/TrailRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A camera at the origin looking along +z made current, and a vertex-colour pass set; false without GL.
Camera* StartDrawing()
{
    if (!StartRenderingWithDeviceOnce())
        return nullptr;
    // Google Benchmark may call a benchmark function several times to settle its iteration count,
    // so the camera and the material are made on the first call and then kept. Later calls only
    // make the camera current again.
    static Camera* camera = nullptr;
    if (camera == nullptr)
    {
        Krelo::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        go->Activate();
        camera = go->QueryComponent<Camera>();
        Krelo::Material* material = Krelo::Material::CreateMaterial(
            "Shader \"Bench/VertexColor\" { SubShader { BindChannels { Bind \"vertex\", vertex Bind \"color\", color }"
            " Pass { Lighting Off Cull Off } } }",
            13);
        material->SetPass(0);
    }
    GetRenderManager()->SetCurrentCamera(camera);
    return camera;
}

// Points run along x in steps of 0.02, from -10 at index 0 to 9.98 at index 999 of 1000, with y on
// a sine and z fixed at 10, in front of the camera.
std::vector<Vector3f> Wave(int count)
{
    std::vector<Vector3f> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points[size_t(i)] = Vector3f(float(i) * 0.02f - 10.0f, std::sin(float(i) * 0.05f), 10.0f);
    return points;
}

void BM_LineBuild1000Points(benchmark::State& state)
{
    const std::vector<Vector3f> points = Wave(1000);
    // Two vertices for each of the 1000 points. The builder gets only a bare pointer to them, so a
    // larger point count needs a larger vector here.
    std::vector<LineVertex> vertices(2000);
    LineParameters parameters;
    parameters.outVertices = vertices.data();
    parameters.color2 = ColorRGBA32(255, 0, 0, 0);
    for (auto _ : state)
    {
        Build3DLine(&parameters, points.data(), 1000);
        // Makes the vertices count as used, so the compiler can't drop the build. This benchmark
        // draws nothing and needs no GL context.
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_LineBuild1000Points)->Unit(benchmark::kMicrosecond);

void BM_LineRenderer1000PointsBuildAndDraw(benchmark::State& state)
{
    if (StartDrawing() == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    Krelo::GameObject* go = CreateGameObject("line", "Transform", "LineRenderer", nullptr);
    go->Activate();
    LineRenderer* line = go->QueryComponent<LineRenderer>();
    const std::vector<Vector3f> points = Wave(1000);
    // The count comes first, so that indices 0 to 999 exist when the positions are written.
    line->SetVertexCount(1000);
    for (int i = 0; i < 1000; ++i)
        line->SetPosition(i, points[size_t(i)]);
    GfxDevice& device = GetGfxDevice();
    for (auto _ : state)
    {
        line->Render(0);
        // GL may put work off, so waiting here charges the drawing to the iteration that issued
        // it.
        g_GL->Finish();
        device.PresentFrame();
    }
    DestroyObject(go);
}
BENCHMARK(BM_LineRenderer1000PointsBuildAndDraw)->Unit(benchmark::kMicrosecond);

void BM_Trails100Of100PointsUpdateBuildAndDraw(benchmark::State& state)
{
    if (StartDrawing() == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
    // 100 trails, each moved 100 frames along its own row (points 0.2 apart, lifetime longer than the run).
    std::vector<TrailRenderer*> trails;
    for (int t = 0; t < 100; ++t)
    {
        Krelo::GameObject* go = CreateGameObject("trail", "Transform", "TrailRenderer", nullptr);
        go->Activate();
        TrailRenderer* trail = go->QueryComponent<TrailRenderer>();
        // Reset goes before SetTime so that it can't replace the long lifetime. At 60 frames a
        // second, 1e6 seconds is 60 million frames.
        trail->Reset();
        trail->SetTime(1e6f);
        trails.push_back(trail);
    }
    int frame = 0;
    // Advances the clock by 1/60 second and updates every trail, moved or not. On frame 1 a moving
    // trail is at x = -9.8; row 99 lies at y = 4.9.
    auto step = [&](bool move) {
        ++frame;
        time->SetTime(double(frame) / 60.0);
        for (size_t t = 0; t < trails.size(); ++t)
        {
            if (move)
                trails[t]->QueryComponent<Transform>()->SetPosition(
                    Vector3f(float(frame % 100) * 0.2f - 10.0f, float(t) * 0.1f - 5.0f, 20.0f));
            trails[t]->UpdateRenderer();
        }
    };
    // Fills the trails before timing starts.
    for (int i = 0; i < 100; ++i)
        step(true);
    GfxDevice& device = GetGfxDevice();
    for (auto _ : state)
    {
        // The clock runs on but the transforms stay put, so the timed frames work on trails
        // already laid.
        step(false);
        for (TrailRenderer* trail : trails)
            trail->Render(0);
        g_GL->Finish();
        device.PresentFrame();
    }
    state.counters["points"] = double(trails[0]->GetPointCount());
    for (TrailRenderer* trail : trails)
        DestroyObject(trail->GetGameObjectPtr());
    // Cleared before the manager is destroyed, so the context never holds a dangling pointer.
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(time);
}
BENCHMARK(BM_Trails100Of100PointsUpdateBuildAndDraw)->Unit(benchmark::kMicrosecond);
} // namespace
