// Renderers and mesh drawing from C# on the real driver: renderer materials shared and instantiated,
// one-frame mesh draws for a camera or for all with a property block copied at the call, draws for a
// camera that does not render ending with the frame, meshes and renderers drawn at once, behaviours
// told of their renderer's visibility by two cameras, and a projector made from script throwing its
// material onto a receiver.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Mono/RenderScriptTestSupport.h"

extern "C" void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self);

namespace
{
// The drawing script's block is freed at the end of a test rather than by a finalizer that may not run
// before exit.
void FreeDrawerBlock()
{
    MonoClass* drawer = GetMonoManager()->GetMonoClass("MeshDrawer", "");
    MonoClassField* field = mono_class_get_field_from_name(drawer, "block");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), drawer);
    MonoObject* block = nullptr;
    mono_field_static_get_value(vtable, field, &block);
    ASSERT_NE(block, nullptr);
    MaterialPropertyBlock_CUSTOM_DestroyBlock(block);
    MonoObject* none = nullptr;
    mono_field_static_set_value(vtable, field, none);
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

    FreeDrawerBlock();
}

TEST_F(RenderScriptTest, DrawsForACameraThatDoesNotRenderEndWithTheFrame)
{
    // Cameras that the frame does not render: disabled, on an inactive game object, with an empty
    // viewport. A script draws for each of them every frame.
    Camera* disabled = MakeCamera(Vector3f(0, 0, -5), 0);
    disabled->SetEnabled(false);
    Camera* inactive = MakeCamera(Vector3f(0, 0, -5), 0);
    inactive->GetGameObjectPtr()->Deactivate(Krelo::kDeactivateNormal);
    Camera* empty = MakeCamera(Vector3f(0, 0, -5), 0);
    empty->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    bool on = true;
    SetStatic("MeshDrawer", "on", &on);
    SetStatic("MeshDrawer", "mesh", ObjectToMonoObjectImpl(m_Cube));
    SetStatic("MeshDrawer", "tinted", ObjectToMonoObjectImpl(m_Green));
    SetStatic("MeshDrawer", "plain", ObjectToMonoObjectImpl(m_Green));
    Behaviour("Drawer", "MeshDrawer");
    for (Camera* camera : {disabled, inactive, empty})
    {
        SCOPED_TRACE(camera == disabled ? "disabled" : camera == inactive ? "inactive" : "empty viewport");
        SetStatic("MeshDrawer", "only", ObjectToMonoObjectImpl(camera));
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame();
            EXPECT_TRUE(camera->GetIntermediateRenderers().empty()) << "frame " << frame;
        }
    }
    // The draws were made: the script queues one for its camera in each frame.
    RunScriptFrame();
    EXPECT_EQ(empty->GetIntermediateRenderers().size(), 1u);
    GetSubsystemHooks().clearIntermediateRenderers();

    FreeDrawerBlock();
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

TEST_F(RenderScriptTest, ProjectorFromScriptDrawsItsMaterialOntoReceivers)
{
    MakeCamera(Vector3f(0, 0, -6), 0);
    Krelo::Material* red = MakeMaterial("Shader \"Test/Red\" { SubShader { Pass { Lighting Off Color (1,0,0,1) } } }");
    Krelo::GameObject* left = MakeRendered("left", Vector3f(-1.5f, 0, 0));
    Krelo::GameObject* right = MakeRendered("right", Vector3f(1.5f, 0, 0));
    left->QueryComponent<Renderer>()->SetMaterial(red, 0);
    right->QueryComponent<Renderer>()->SetMaterial(red, 0);
    left->Activate();
    right->Activate();
    float x = -1.5f;
    MonoObject* managed = Call("RenderProbes", "MakeProjector", {ObjectToMonoObjectImpl(m_Green), &x});
    Projector* projector = dynamic_cast<Projector*>(GetWrapperCachedPtr(managed));
    ASSERT_NE(projector, nullptr);
    EXPECT_EQ(projector->GetMaterial(), m_Green);

    // Receivers seen at x 18 (inside the projector's frustum) and 46 (outside).
    Frame();
    EXPECT_TRUE(Near(kGreen, Pixel(18, 32)));
    EXPECT_TRUE(Near(kRed, Pixel(46, 32)));
    // The receiver's layer ignored from script: no projection at all.
    Call("CameraProbes", "IgnoreLayer", {managed});
    Frame();
    EXPECT_TRUE(Near(kRed, Pixel(18, 32)));
    EXPECT_TRUE(Near(kRed, Pixel(46, 32)));
}
