// Cameras drawing on the software GL driver: one frame of a scene composed like the demo (camera,
// sun and lamp, fog, a six-pass skybox, textured lit primitives) with the engine's CPU time apart
// from the time spent inside GL calls, and 1,000 renderers with 10 materials in view through cull,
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

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// ---- GL time: a table whose every entry times the real entry point ----
const GLESFunctions* gRealGL = nullptr;
long long gGLNanos = 0;
unsigned long long gGLCalls = 0;

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <class Slot, Slot GLESFunctions::*Member> struct TimedCall;
template <class R, class... A, R (*GLESFunctions::*Member)(A...)> struct TimedCall<R (*)(A...), Member>
{
    static R Call(A... a)
    {
        const long long start = Now();
        ++gGLCalls;
        if constexpr (std::is_void_v<R>)
        {
            (gRealGL->*Member)(a...);
            gGLNanos += Now() - start;
        }
        else
        {
            R result = (gRealGL->*Member)(a...);
            gGLNanos += Now() - start;
            return result;
        }
    }
};

GLESFunctions MakeTimedTable()
{
    GLESFunctions table;
#define KRELO_TIMED_ENTRY(name) table.name = &TimedCall<decltype(GLESFunctions::name), &GLESFunctions::name>::Call;
    KRELO_GLES_ALL_FUNCTIONS(KRELO_TIMED_ENTRY)
#undef KRELO_TIMED_ENTRY
    return table;
}

// ---- The engine with a headless context, managers and a scene; GL calls timed through our table ----
bool StartUp()
{
    if (!StartRenderingWithDeviceOnce())
        return false;
    if (gRealGL == nullptr)
        gRealGL = g_GL;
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

std::string ReadText(const char* path)
{
    std::vector<UInt8> bytes = kdata::ReadBinaryFile(std::string(KRELO_SOURCE_ROOT "/game/content/") + path);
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

void RenderFrame()
{
    Renderer::UpdateAllRenderers();
    GetRenderManager()->RenderCameras();
    g_GL->Finish();
}

// One frame of the demo's composition; engine time = frame CPU time minus the time inside GL calls.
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
    Krelo::Material* sky = MakeMaterial(scene, ReadText("shaders/Skybox-SixSided.shader"));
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
    const std::string diffuse = ReadText("builtin/Normal-Diffuse.shader");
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

    const GLESFunctions timed = MakeTimedTable();
    gGLNanos = 0;
    gGLCalls = 0;
    double cpuNanos = 0;
    for (auto _ : state)
    {
        const std::clock_t start = std::clock();
        g_GL = &timed;
        RenderFrame();
        g_GL = gRealGL;
        cpuNanos += double(std::clock() - start) * 1e9 / CLOCKS_PER_SEC;
    }
    const double frames = double(state.iterations());
    const double glNanos = double(gGLNanos) / frames;
    state.counters["engine_us"] = (cpuNanos / frames - glNanos) / 1000.0;
    state.counters["gl_us"] = glNanos / 1000.0;
    state.counters["gl_calls"] = double(gGLCalls) / frames;
    state.counters["budget_share"] = (cpuNanos / frames - glNanos) / (16.7e6 / 30.0);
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
