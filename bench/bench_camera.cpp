// Cameras drawing on the software GL driver: one frame of a scene composed like the demo (camera,
// sun and lamp, fog, a six-pass skybox, textured lit primitives) with the main thread's wall and CPU
// time outside GL calls, the time inside them and the heap allocations of engine and driver, and 1,000 renderers with 10 materials in view through cull,
// queue and draw, with GL calls per object.

#include "bench/BenchGLSupport.h"
#include "bench/BenchSupport.h"
#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
long long& gGLTicks = GetTimedGLTotals().ticks;
unsigned long long& gGLCalls = GetTimedGLTotals().calls;

// ---- The engine with a headless context, managers and a scene; GL calls timed through our table ----
bool StartUp()
{
    if (!StartRenderingWithDeviceOnce())
        return false;
    CaptureRealGL();
    return true;
}

// The objects one benchmark made, destroyed at its end.
struct SceneObjects
{
    ~SceneObjects()
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObject(*it);
        Renderer::UpdateAllRenderers();
    }
    template <class T> T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }
    std::vector<Object*> objects;
};

Camera* MakeCamera(SceneObjects& scene, const Vector3f& position, const Quaternionf& rotation)
{
    Krelo::GameObject* go = scene.Keep(CreateGameObject("camera", "Transform", "Camera", nullptr));
    go->QueryComponent<Transform>()->SetPosition(position);
    go->QueryComponent<Transform>()->SetRotation(rotation);
    go->Activate();
    return go->QueryComponent<Camera>();
}

void MakeRendered(SceneObjects& scene, Mesh* mesh, Krelo::Material* material, const Vector3f& position,
                  const Vector3f& scale)
{
    Krelo::GameObject* go = scene.Keep(CreateGameObject("rendered", "Transform", "MeshFilter", "MeshRenderer", nullptr));
    go->Activate();
    go->QueryComponent<Transform>()->SetPosition(position);
    go->QueryComponent<Transform>()->SetLocalScale(scale);
    go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    go->QueryComponent<Renderer>()->SetMaterial(material, 0);
}

Mesh* MakeMesh(SceneObjects& scene, kdata::PrimitiveMesh kind)
{
    Mesh* mesh = scene.Keep(static_cast<Mesh*>(Object::Produce(ClassID(Mesh))));
    kdata::BuildPrimitiveMesh(kind, *mesh);
    return mesh;
}

Texture2D* LoadTexture(SceneObjects& scene, const char* name)
{
    Texture2D* texture = scene.Keep(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    texture->Reset();
    std::vector<UInt8> bytes = kdata::ReadBinaryFile(std::string(KRELO_SOURCE_ROOT "/game/content/textures/") + name);
    LoadPngIntoTexture(*texture, bytes.data(), bytes.size());
    texture->UpdateImageData();
    return texture;
}

// A text file of the source tree, by its path from the root.
std::string ReadText(const char* path)
{
    std::vector<UInt8> bytes = kdata::ReadBinaryFile(std::string(KRELO_SOURCE_ROOT "/") + path);
    return std::string(bytes.begin(), bytes.end());
}

Krelo::Material* MakeMaterial(SceneObjects& scene, const std::string& text)
{
    Krelo::Material* material = scene.Keep(Krelo::Material::CreateMaterial(text.c_str(), 0));
    scene.Keep(material->GetShader());
    return material;
}

void SetTexture(Krelo::Material* material, const char* property, Texture2D* texture)
{
    material->SetTexture(Glazewerk::FastPropertyName(property), texture);
}

void MakeLight(SceneObjects& scene, int type, const Vector3f& position, const Quaternionf& rotation)
{
    Krelo::GameObject* go = scene.Keep(CreateGameObject("light", "Transform", "Light", nullptr));
    go->QueryComponent<Transform>()->SetPosition(position);
    go->QueryComponent<Transform>()->SetRotation(rotation);
    go->Activate();
    go->QueryComponent<Light>()->SetType(type);
}

// The frame's cull, queue and draws, without waiting for the driver.
void IssueFrame()
{
    Renderer::UpdateAllRenderers();
    GetRenderManager()->RenderCameras();
}

// The device's present ends the frame as in the player: blocks retired during it become reusable.
void EndFrame()
{
    g_GL->Finish();
    GetGfxDevice().PresentFrame();
}

void RenderFrame()
{
    IssueFrame();
    EndFrame();
}

void BM_DemoFrame(benchmark::State& state)
{
    if (!StartUp())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    SceneObjects scene;
    RenderSettings* settings = GetRenderSettings();
    settings->SetUseFog(true);
    settings->SetFogDensity(0.025f);
    settings->SetFogColor(ColorRGBAf(0.55f, 0.6f, 0.7f, 1));
    settings->SetAmbientLight(ColorRGBAf(0.3f, 0.3f, 0.35f, 1));
    Krelo::Material* sky = MakeMaterial(scene, ReadText("game/content/shaders/Skybox-SixSided.shader"));
    Texture2D* side = LoadTexture(scene, "sky_side.png");
    for (const char* face : {"_FrontTex", "_BackTex", "_RightTex", "_LeftTex"})
        SetTexture(sky, face, side);
    SetTexture(sky, "_UpTex", LoadTexture(scene, "sky_up.png"));
    SetTexture(sky, "_DownTex", LoadTexture(scene, "sky_down.png"));
    settings->SetSkyboxMaterial(sky);
    Camera* camera = MakeCamera(scene, Vector3f(0, 3, -9), Quaternionf(0.1083f, 0, 0, 0.9941f));
    camera->SetClearFlags(Camera::kSkybox);
    camera->SetFar(200);
    MakeLight(scene, kLightDirectional, Vector3f(0, 0, 0), Quaternionf(0.3535534f, 0.3535534f, -0.1464466f, 0.8535534f));
    MakeLight(scene, kLightPoint, Vector3f(-2.5f, 2.5f, -1), Quaternionf(0, 0, 0, 1));
    const std::string diffuse = ReadText("tools/kdata/builtin/Normal-Diffuse.shader");
    Krelo::Material* ground = MakeMaterial(scene, diffuse);
    SetTexture(ground, "_MainTex", LoadTexture(scene, "checker.png"));
    Krelo::Material* crate = MakeMaterial(scene, diffuse);
    SetTexture(crate, "_MainTex", LoadTexture(scene, "crate.png"));
    Krelo::Material* plain = MakeMaterial(scene, diffuse);
    MakeRendered(scene, MakeMesh(scene, kdata::PrimitiveMesh::kPlane), ground, Vector3f(0, 0, 10), Vector3f(4, 1, 4));
    MakeRendered(scene, MakeMesh(scene, kdata::PrimitiveMesh::kCube), crate, Vector3f(0, 1, 0), Vector3f(1.6f, 1.6f, 1.6f));
    MakeRendered(scene, MakeMesh(scene, kdata::PrimitiveMesh::kSphere), plain, Vector3f(-2.6f, 0.8f, 1.2f),
                 Vector3f(1.6f, 1.6f, 1.6f));
    MakeRendered(scene, MakeMesh(scene, kdata::PrimitiveMesh::kCapsule), plain, Vector3f(2.6f, 1, 1.5f), Vector3f(1, 1, 1));
    Mesh* cylinder = MakeMesh(scene, kdata::PrimitiveMesh::kCylinder);
    const float pillars[7][2] = {{-5, 7}, {5, 10}, {-7, 18}, {8, 26}, {-9, 36}, {10, 48}, {-4, 62}};
    for (const auto& p : pillars)
        MakeRendered(scene, cylinder, ground, Vector3f(p[0], 1.5f, p[1]), Vector3f(1.2f, 1.5f, 1.2f));
    for (int i = 0; i < 5; ++i)
        RenderFrame();

    // Each frame: main-thread wall time outside and inside GL calls, main-thread CPU time outside
    // them, and the allocations of the engine (main thread outside GL) and of the driver (inside GL
    // or on its threads). A thread-CPU reading per GL call would cost more than the calls, so the CPU
    // time up to the closing glFinish (before it the main thread does not wait for the driver's
    // threads) is split in the proportion of the wall time spent outside and inside GL calls, which
    // also holds when other processes take the core away at random.
    const TimingCost cost = MeasureTimingCost();
    const GLESFunctions& timed = TimedGLTable();
    MarkEngineThread();
    gGLTicks = 0;
    gGLCalls = 0;
    double wallNanos = 0, cpuReadingWall = 0, engineCPUNanos = 0;
    long allocations = 0, engineAllocations = 0;
    for (auto _ : state)
    {
        const long allocationsStart = AllocationCount(), engineStart = EngineAllocationCount();
        const long long cpuStart = BenchThreadCPUNanos();
        const long long wallStart = BenchNanos();
        const long long glStart = gGLTicks;
        const unsigned long long callsStart = gGLCalls;
        g_GL = &timed;
        IssueFrame();
        const long long issued = BenchNanos();
        const long long cpuEnd = BenchThreadCPUNanos();
        const long long glIssued = gGLTicks;
        const unsigned long long callsIssued = gGLCalls;
        cpuReadingWall += double(BenchNanos() - issued);
        EndFrame();
        g_GL = RealGLTable();
        wallNanos += double(BenchNanos() - wallStart);
        const double issueWall = double(issued - wallStart);
        const double issueOutsideGL =
            issueWall - double(glIssued - glStart) * cost.nanosPerTick - double(callsIssued - callsStart) * cost.outside;
        const double issueCPU = double(cpuEnd - cpuStart) - cost.cpuReadingCPU;
        if (issueWall > 0)
            engineCPUNanos += issueCPU * issueOutsideGL / issueWall;
        allocations += AllocationCount() - allocationsStart;
        engineAllocations += EngineAllocationCount() - engineStart;
    }
    const double frames = double(state.iterations());
    const double calls = double(gGLCalls) / frames;
    const double glNanos = double(gGLTicks) * cost.nanosPerTick / frames;
    const double engineWall = (wallNanos - cpuReadingWall) / frames - glNanos - calls * cost.outside;
    const double engineCPU = engineCPUNanos / frames;
    state.counters["engine_wall_us"] = engineWall / 1000.0;
    state.counters["engine_cpu_us"] = engineCPU / 1000.0;
    state.counters["gl_us"] = (glNanos - calls * cost.inside) / 1000.0;
    state.counters["gl_calls"] = calls;
    state.counters["allocs_engine"] = double(engineAllocations) / frames;
    state.counters["allocs_driver"] = double(allocations - engineAllocations) / frames;
    state.counters["budget_share"] = engineCPU / (16.7e6 / 30.0);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);

// 1,000 cubes in a 10 x 10 x 10 block in front of the camera, 10 materials (one colour each).
void BM_ThousandRenderersTenMaterials(benchmark::State& state)
{
    if (!StartUp())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    SceneObjects scene;
    GetRenderSettings()->SetUseFog(false);
    GetRenderSettings()->SetSkyboxMaterial(nullptr);
    Camera* camera = MakeCamera(scene, Vector3f(0, 0, -30), Quaternionf(0, 0, 0, 1));
    camera->SetClearFlags(Camera::kSolidColor);
    Mesh* cube = MakeMesh(scene, kdata::PrimitiveMesh::kCube);
    std::vector<Krelo::Material*> materials;
    for (int m = 0; m < 10; ++m)
    {
        const std::string text = "Shader \"Bench/Flat" + std::to_string(m) + "\" { SubShader { Pass { Lighting Off Color (" +
                                 std::to_string(0.1f * float(m)) + ",0.5,0.5,1) } } }";
        materials.push_back(MakeMaterial(scene, text));
    }
    int index = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = 0; z < 10; ++z, ++index)
                MakeRendered(scene, cube, materials[size_t(index % 10)], Vector3f(x * 2.0f - 9, y * 2.0f - 9, z * 2.0f),
                             Vector3f(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 5; ++i)
        RenderFrame();
    ResetGLCallCounts();
    SetGLCallCounting(true);
    RenderFrame();
    SetGLCallCounting(false);
    const double callsPerObject = double(GetGLCallCount()) / 1000.0;
    for (auto _ : state)
        RenderFrame();
    state.counters["ns_per_object"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["gl_calls_per_object"] = callsPerObject;
    state.counters["visible"] = double(camera->GetVisibleSlots().size());
}
BENCHMARK(BM_ThousandRenderersTenMaterials)->Unit(benchmark::kMicrosecond);
} // namespace
