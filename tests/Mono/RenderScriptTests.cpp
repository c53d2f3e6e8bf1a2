// Renderers and mesh drawing from C# on the real driver: renderer materials shared and instantiated,
// one-frame mesh draws for a camera or for all with a property block copied at the call, meshes and
// renderers drawn at once, and behaviours told of their renderer's visibility by two cameras.

#include <cstdlib>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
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
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tools/kdata/Kdata.h"

extern "C" void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self);

namespace
{
const int kSide = 64;

class RenderScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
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
        GetRenderManager()->SetWindowRect(Rectf(0, 0, kSide, kSide), nullptr);
        m_Cube = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *m_Cube);
        m_Objects.push_back(m_Cube);
        m_Green = MakeMaterial("Shader \"Test/Green\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color (0,1,0,1) } } }");
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        Renderer::UpdateAllRenderers();
        for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it)
        {
            Object* manager = GetManagerContext().m_Managers[*it];
            GetManagerContext().m_Managers[*it] = nullptr;
            DestroyObject(manager);
        }
        UninstallRenderHooks();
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
        m_Device->SetColorWriteMask(15);
        m_Device->Clear(true, true, black, 1.0f);
    }
    // The rendering steps of one player-loop pass after the scripts' frame.
    void Frame()
    {
        RunScriptFrame();
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
        Krelo::GetScene()->ClearIntermediateRenderers();
    }
    // RGB of one pixel, x and y from the bottom left.
    std::vector<int> Pixel(int x, int y)
    {
        const std::vector<UInt8> pixels = m_Context.ReadPixels();
        const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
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
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "";
    }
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

const std::vector<int> kBlack = {0, 0, 0};
const std::vector<int> kRed = {255, 0, 0};
const std::vector<int> kGreen = {0, 255, 0};

::testing::AssertionResult Near(const std::vector<int>& expected, const std::vector<int>& actual)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(expected[i] - actual[i]) > 8)
            return ::testing::AssertionFailure() << "pixel " << actual[0] << "," << actual[1] << "," << actual[2];
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(RenderScriptTest, RendererMaterialsSharedAndInstantiated)
{
    Krelo::GameObject* go = MakeRendered("Shown", Vector3f(0, 0, 0));
    Renderer* renderer = go->QueryComponent<Renderer>();
    m_Green->SetName("Green");
    ScriptLog log;
    // An empty slot reads as a copy of the default material (no built-in resources here).
    const std::string fallback = Krelo::Material::GetDefault()->GetName() + " (Instance)";
    EXPECT_EQ(Text(Call("RenderProbes", "Materials", {ObjectToMonoObjectImpl(renderer), ObjectToMonoObjectImpl(m_Green)})),
              "empty=0,True instance=" + fallback + " slots=1 same=True shared=True own=Green (Instance) copy=True "
              "kept=True list=3,Green,null owned=Green (Instance)," + fallback + ",True again=True set=1,Green "
              "nullShared=NullReferenceException nullOwn=NullReferenceException slotsAfter=1");
    EXPECT_EQ(static_cast<Krelo::Material*>(renderer->GetMaterial(0)), m_Green) << "set back to the shared material";
    for (LoggedMessage const& m : log.Messages())
        EXPECT_EQ(m.mode & kModeError, 0) << m.message;
}

TEST_F(RenderScriptTest, QueuedDrawsKeepTheBlockOfTheCallAndLastOneFrame)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -5), 0);
    Krelo::Material* tinted = MakeMaterial(
        "Shader \"Test/Tinted\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) } "
        "SubShader { Pass { Lighting Off Cull Off Color [_Color] } } }");
    bool on = true;
    SetStatic("MeshDrawer", "on", &on);
    SetStatic("MeshDrawer", "mesh", ObjectToMonoObjectImpl(m_Cube));
    SetStatic("MeshDrawer", "tinted", ObjectToMonoObjectImpl(tinted));
    SetStatic("MeshDrawer", "plain", ObjectToMonoObjectImpl(m_Green));
    SetStatic("MeshDrawer", "only", ObjectToMonoObjectImpl(camera));
    Behaviour("Drawer", "MeshDrawer");

    // The scripts' frame queues one draw for the camera and one for every camera, the first with a copy
    // of the block as it was at the call.
    RunScriptFrame();
    ASSERT_EQ(camera->GetIntermediateRenderers().size(), 1u);
    ASSERT_EQ(Krelo::GetScene()->GetIntermediateRenderers().size(), 1u);
    const MaterialPropertyBlock* copy = camera->GetIntermediateRenderers()[0]->GetPropertyBlock();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUsedLength(), MaterialPropertyBlock::RecordSize(MaterialPropertyBase::kVector));
    EXPECT_EQ(Krelo::GetScene()->GetIntermediateRenderers()[0]->GetPropertyBlock(), nullptr);
    Renderer::UpdateAllRenderers();
    GetRenderManager()->RenderCameras();
    EXPECT_TRUE(camera->GetIntermediateRenderers().empty()) << "the camera's list ends with its render";
    Krelo::GetScene()->ClearIntermediateRenderers();
    // Camera 5 in front, 60° view over 64 pixels: the cubes at x = -1 and +1 cover about 14..25 and
    // 38..50; the gap between them stays clear.
    EXPECT_TRUE(Near(kRed, Pixel(20, 32))) << "the block's colour at the call, not the blue set after it";
    EXPECT_TRUE(Near(kGreen, Pixel(44, 32)));
    EXPECT_TRUE(Near(kBlack, Pixel(32, 32)));
    EXPECT_TRUE(Near(kBlack, Pixel(20, 5)));

    // Without new requests the next frame shows nothing.
    on = false;
    SetStatic("MeshDrawer", "on", &on);
    Frame();
    EXPECT_TRUE(Near(kBlack, Pixel(20, 32)));
    EXPECT_TRUE(Near(kBlack, Pixel(44, 32)));

    // The script's block is freed now rather than by a finalizer that may not run before exit.
    MonoClass* drawer = GetMonoManager()->GetMonoClass("MeshDrawer", "");
    MonoObject* block = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), drawer),
                                mono_class_get_field_from_name(drawer, "block"), &block);
    ASSERT_NE(block, nullptr);
    MaterialPropertyBlock_CUSTOM_DestroyBlock(block);
    SetStatic("MeshDrawer", "block", nullptr);
}

TEST_F(RenderScriptTest, MeshesAndRenderersDrawnAtOnce)
{
    // No camera renders: the device's own matrices hold (identity), the unit cube covers the middle half.
    float one = 1;
    MonoBoolean matrixForm = 0;
    ClearWithoutCamera();
    Call("RenderProbes", "DrawNow", {ObjectToMonoObjectImpl(m_Cube), ObjectToMonoObjectImpl(m_Green), &one, &matrixForm});
    EXPECT_TRUE(Near(kGreen, Pixel(32, 32)));
    EXPECT_TRUE(Near(kGreen, Pixel(20, 44)));
    EXPECT_TRUE(Near(kBlack, Pixel(8, 8)));
    // The matrix form, scaled by 1.8, all sub-meshes: nearly the whole window.
    float scale = 1.8f;
    matrixForm = 1;
    ClearWithoutCamera();
    Call("RenderProbes", "DrawNow", {ObjectToMonoObjectImpl(m_Cube), ObjectToMonoObjectImpl(m_Green), &scale, &matrixForm});
    EXPECT_TRUE(Near(kGreen, Pixel(8, 8)));
    EXPECT_TRUE(Near(kBlack, Pixel(1, 1)));
    EXPECT_EQ(Text(Call("RenderProbes", "DrawNowWithoutMesh", {})), "nullMesh=NullReferenceException");

    // The script's pass binds the mesh's colours: the red vertex colours show, not the device colour.
    Krelo::Material* vertexColour = MakeMaterial(
        "Shader \"Test/VertexColour\" { SubShader { Pass { Lighting Off Cull Off ZTest Always "
        "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }");
    std::vector<ColorRGBA32> red(m_Cube->GetVertexCount(), ColorRGBA32(255, 0, 0, 255));
    ASSERT_TRUE(m_Cube->SetColors32(red.data(), red.size()));
    const float white[4] = {1, 1, 1, 1};
    m_Device->SetColor(white);
    one = 1;
    matrixForm = 0;
    ClearWithoutCamera();
    Call("RenderProbes", "DrawNow", {ObjectToMonoObjectImpl(m_Cube), ObjectToMonoObjectImpl(vertexColour), &one, &matrixForm});
    EXPECT_TRUE(Near(kRed, Pixel(32, 32)));

    // A renderer scaled 1.5 draws its scaled copy once: NDC 0.75, not 1.125.
    Krelo::GameObject* go = MakeRendered("Scaled", Vector3f(0, 0, 0));
    go->Activate();
    go->QueryComponent<Transform>()->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
    ClearWithoutCamera();
    Call("RenderProbes", "RenderOnce", {ObjectToMonoObjectImpl(go->QueryComponent<Renderer>()), ObjectToMonoObjectImpl(m_Green)});
    EXPECT_TRUE(Near(kGreen, Pixel(52, 32)));
    EXPECT_TRUE(Near(kBlack, Pixel(61, 32)));
}

TEST_F(RenderScriptTest, BehavioursHearOfTheirRenderersVisibility)
{
    MakeCamera(Vector3f(0, 0, -5), 0);
    MakeCamera(Vector3f(0, 0, -5), 1);
    Krelo::GameObject* go = MakeRendered("Seen", Vector3f(0, 0, 0));
    std::string error;
    ASSERT_NE(AddComponent(*go, ClassID(MonoBehaviour), Script("VisibilityLogger"), &error), nullptr) << error;
    go->Activate();
    Transform* transform = go->QueryComponent<Transform>();
    Renderer* renderer = go->QueryComponent<Renderer>();

    ScriptLog log;
    // Seen by both cameras: once visible. Behind both: once invisible. Back in view, then disabled
    // while seen: visible, and invisible at once.
    Frame();
    Frame();
    EXPECT_EQ(log.ScriptLines(), std::vector<std::string>({"Seen visible"}));
    transform->SetPosition(Vector3f(0, 0, -20));
    Frame();
    Frame();
    EXPECT_EQ(log.ScriptLines(), std::vector<std::string>({"Seen visible", "Seen invisible"}));
    transform->SetPosition(Vector3f(0, 0, 0));
    Frame();
    renderer->SetEnabled(false);
    EXPECT_EQ(log.ScriptLines(), std::vector<std::string>({"Seen visible", "Seen invisible", "Seen visible", "Seen invisible"}));
    EXPECT_TRUE(renderer->GetSceneNode() == nullptr);
}
