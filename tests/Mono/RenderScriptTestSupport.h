/*
 * Gives each test a live GL device with the render managers in place, plus helpers that build
 * scene objects, call static C# methods and read pixels back. SetUp builds from the context
 * upwards; TearDown starts with the base fixture's part and ends with the context. Objects made by
 * the helpers go into m_Objects, while managers are tracked by slot in m_Slots. A typical test
 * builds its objects, runs Frame or Call, and compares Pixel with an expected colour through Near.
 */
#pragma once

// The fixture of script tests that render on the real driver: a 64 x 64 surfaceless context, the
// device, the render hooks and managers of a player, a cube mesh and a green material; frames run the
// scripts' steps, then the renderers, the cameras and the end of the frame.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tools/kdata/Kdata.h"

// The context, window rectangle, viewport and row stride in Pixel share this value, so pixel
// coordinates in tests run from 0 to 63.
inline const int kSide = 64;

class RenderScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The context comes first because reading the driver's capabilities and creating the
        // device need a current one. On failure ASSERT_TRUE leaves SetUp, and GoogleTest then
        // skips the test body.
        ASSERT_TRUE(m_Context.Create(kSide, kSide)) << m_Context.GetError();
        gGraphicsCaps.InitGLES();
        m_Device.reset(new GfxDevice());
        SetGfxDevice(m_Device.get());
        Glazewerk::InitGlazewerk();
        InstallPassDevice();
        InstallRenderHooks();
        Put(ManagerContext::kRenderManager, ClassID(RenderManager));
        Put(ManagerContext::kRenderSettings, ClassID(RenderSettings));
        Put(ManagerContext::kLightmapSettings, ClassID(LightmapSettings));
        Put(ManagerContext::kScene, ClassID(Scene));
        // Reaches the manager through its slot, so this has to follow the first Put.
        GetRenderManager()->SetWindowRect(Rectf(0, 0, kSide, kSide), nullptr);
        m_Cube = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *m_Cube);
        m_Objects.push_back(m_Cube);
        m_Green = MakeMaterial("Shader \"Test/Green\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color (0,1,0,1) } } }");
    }
    void TearDown() override
    {
        // The base fixture cleans up while managers, device and context still stand, so whatever
        // it destroys can still reach them.
        ScriptHostTest::TearDown();
        Renderer::UpdateAllRenderers();
        for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it)
        {
            Object* manager = GetManagerContext().m_Managers[*it];
            // The slot is emptied before the manager is destroyed, so a lookup made during
            // destruction cannot return a half-destroyed object. Walking m_Slots backwards takes
            // Scene first and RenderManager last.
            GetManagerContext().m_Managers[*it] = nullptr;
            DestroyObject(manager);
        }
        UninstallRenderHooks();
        // The global holds a plain pointer to a device owned by m_Device, so it is cleared before
        // the device is deleted. The context outlives both.
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }
    void Put(int slot, int classID)
    {
        GetManagerContext().m_Managers[slot] = Object::Produce(classID);
        m_Slots.push_back(slot);
    }
    Krelo::Material* MakeMaterial(char const* shader)
    {
        Krelo::Material* material = Krelo::Material::CreateMaterial(shader, 0);
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions return without a value
        // and do not compile in a function that returns one.
        EXPECT_NE(material, nullptr);
        m_Objects.push_back(material);
        return material;
    }
    // An enabled camera at the position looking along +z, clearing to black.
    Camera* MakeCamera(const Vector3f& position, float depth)
    {
        Krelo::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        Camera* camera = go->QueryComponent<Camera>();
        camera->SetDepth(depth);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        go->Activate();
        return camera;
    }
    // Every object made here shares the one cube mesh and starts with the green material in slot
    // 0. A test wanting another look replaces slot 0; changing m_Cube itself changes all of them.
    Krelo::GameObject* MakeRendered(char const* name, const Vector3f& position)
    {
        Krelo::GameObject* go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Cube);
        go->QueryComponent<Renderer>()->SetMaterial(m_Green, 0);
        return go;
    }
    // No camera: the device's matrices are identity over the whole window, cleared to black.
    void ClearWithoutCamera()
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float black[4] = {0, 0, 0, 1};
        m_Device->SetViewport(0, 0, kSide, kSide);
        m_Device->SetProjectionMatrix(identity, false);
        m_Device->SetMatrix(identity);
        // GL clears obey the colour write mask, so a mask left by an earlier pass would otherwise
        // keep old pixels.
        m_Device->SetColorWriteMask(15);
        m_Device->Clear(true, true, black, 1.0f);
    }
    // The rendering steps of one player-loop pass after the scripts' frame.
    void Frame()
    {
        // The order carries the data: scripts move objects and queue draws, the renderers take up
        // the changes, the cameras draw. The last step drops one-frame draws still queued,
        // including those for cameras that did not render.
        RunScriptFrame();
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
        GetSubsystemHooks().clearIntermediateRenderers();
    }
    // RGB of one pixel, x and y from the bottom left.
    std::vector<int> Pixel(int x, int y)
    {
        const std::vector<UInt8> pixels = m_Context.ReadPixels();
        // Four bytes per pixel, rows from the bottom: pixel (20, 32) starts at byte (32 * 64 + 20)
        // * 4 = 8272.
        const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // Finds a static method by name and argument count, so overloads with equal counts cannot be
    // told apart. Following Mono's convention, value types are passed as the address of the value
    // and reference types as the object pointer itself. A missing method or a thrown exception
    // fails the test and yields null.
    MonoObject* Call(char const* className, char const* method, std::vector<void*> arguments)
    {
        MonoClass* klass = GetMonoManager()->GetMonoClass(className, "");
        MonoMethod* m = klass != nullptr ? mono_class_get_method_from_name(klass, method, int(arguments.size())) : nullptr;
        EXPECT_NE(m, nullptr) << method;
        if (m == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return exception == nullptr ? result : nullptr;
    }
    std::string Text(MonoObject* result)
    {
        // A null result, as Call returns after a failure, is handled here without reaching
        // MonoStringToCpp, so the test goes on to its own comparison.
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "";
    }
    // The value follows the same convention as in Call: the address of a bool, but the object
    // pointer itself for a reference. The assertions leave only this helper, not the calling test.
    void SetStatic(char const* className, char const* field, void* value)
    {
        MonoClass* klass = GetMonoManager()->GetMonoClass(className, "");
        ASSERT_NE(klass, nullptr);
        MonoClassField* f = mono_class_get_field_from_name(klass, field);
        ASSERT_NE(f, nullptr) << field;
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), f, value);
    }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    std::vector<int> m_Slots;
    Mesh* m_Cube = nullptr;
    Krelo::Material* m_Green = nullptr;
};

inline const std::vector<int> kBlack = {0, 0, 0};
inline const std::vector<int> kRed = {255, 0, 0};
inline const std::vector<int> kGreen = {0, 255, 0};

// Allows a difference of up to 8 per channel for driver rounding: 247 passes for 255, 246 does
// not. Both vectors need three entries.
inline ::testing::AssertionResult Near(const std::vector<int>& expected, const std::vector<int>& actual)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(expected[i] - actual[i]) > 8)
            return ::testing::AssertionFailure() << "pixel " << actual[0] << "," << actual[1] << "," << actual[2];
    return ::testing::AssertionSuccess();
}
