// Engine start-up of the rendering tests and their fixture.

#include "tests/Render/RenderTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tools/kdata/Kdata.h"

// Starts the engine once for the whole test program, then gives each rendering test a new log
// recorder and scene and takes them down afterwards. The scene is reached through its manager
// slot, so it must be installed before a test makes renderers. Objects a test puts in m_Objects
// are destroyed by the fixture. The free functions at the end build a drawing device, a mesh and a
// camera matrix without using the fixture's state.
VisibilityRecorder::VisibilityRecorder(ObjectCreationMode mode) : Component(mode) {}

void VisibilityRecorder::InitializeClass()
{
    REGISTER_MESSAGE_VOID(VisibilityRecorder, Krelo::kBecameVisible, OnBecameVisible);
    REGISTER_MESSAGE_VOID(VisibilityRecorder, Krelo::kBecameInvisible, OnBecameInvisible);
    REGISTER_MESSAGE_VOID(VisibilityRecorder, kOnWillRenderObject, OnWillRenderObject);
}

IMPLEMENT_CLASS_INIT_ONLY(VisibilityRecorder)

namespace
{
class RenderEnvironment : public ::testing::Environment
{
public:
    // Googletest owns the registered environment and calls this once, before the first test's
    // fixture is set up.
    void SetUp() override
    {
        // The test's component, then every class the tool writes (the rendering library's among them).
        StartEngine(EngineStart{{&VisibilityRecorder::RegisterClassCallbacks, &kdata::RegisterWrittenClasses},
                                {&InstallRenderHooks}});
    }
};

::testing::Environment* const gRenderEnvironment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);
} // namespace

void RenderTest::SetUp()
{
    m_Log.reset(new LogRecorder());
    m_Scene = static_cast<Krelo::Scene*>(Object::Produce(ClassID(Scene)));
    GetManagerContext().m_Managers[ManagerContext::kScene] = m_Scene;
}

void RenderTest::TearDown()
{
    // Newest first, so an object goes before the older ones it may refer to.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObject(*it);
    Renderer::UpdateAllRenderers();
    // The slot is emptied before the scene is destroyed, so it never holds a dangling pointer.
    GetManagerContext().m_Managers[ManagerContext::kScene] = nullptr;
    DestroyObject(m_Scene);
    m_Log.reset();
}

// Returns every error since the recorder was made, not just new ones; a test wanting the latter
// compares sizes before and after.
std::vector<std::string> RenderTest::Errors()
{
    std::vector<std::string> errors;
    for (const LoggedMessage& m : m_Log->Messages())
        if (m.mode & kModeError)
            errors.push_back(m.message);
    return errors;
}

// TearDown destroys the object, but the mesh is not registered here: the caller does that.
Krelo::GameObject* RenderTest::MakeRendered(Mesh* mesh, const Vector3f& position)
{
    Krelo::GameObject* go = CreateGameObject("rendered", "Transform", "MeshFilter", "MeshRenderer", "VisibilityRecorder", nullptr);
    go->Activate();
    go->QueryComponent<Transform>()->SetPosition(position);
    go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    m_Objects.push_back(go);
    return go;
}

std::unique_ptr<GfxDevice> MakeFlatDrawingDevice(int width, int height, Matrix4x4f& projection)
{
    gGraphicsCaps.InitGLES();
    std::unique_ptr<GfxDevice> device(new GfxDevice());
    // Only the raw pointer is installed; the caller's unique_ptr owns the device and must outlive
    // its use.
    SetGfxDevice(device.get());
    g_GL->Disable(GL_DITHER);
    device->SetViewport(0, 0, width, height);
    // The cast avoids integer division: 320 by 480 gives about 0.67, not 0.
    projection.SetPerspective(60, float(width) / height, 0.3f, 100);
    device->SetProjectionMatrix(projection.GetPtr(), false);
    device->SetDepthParams(kDepthWriteOff, kFuncDisabled);
    device->SetCulling(kCullOff);
    device->SetBlending(kBlendOne, kBlendZero);
    device->SetLighting(false, false);
    device->SetColorMaterial(kColorMatDisabled);
    return device;
}

Mesh* MakeCube(float h)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f v[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                           {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // Two triangles a face, wound counter-clockwise seen from outside: 0, 2, 1 faces -z.
    const UInt32 t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                          3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    mesh->SetVertices(v, 8);
    mesh->SetTriangles(t, 36, 0, false);
    return mesh;
}

Matrix4x4f CameraLookingDownZ(const Vector3f& position)
{
    Matrix4x4f proj, view;
    proj.SetPerspective(60, 1, 0.3f, 100);
    // The view is the inverse of the camera's translation: from (0, 0, 3) the origin lands at z =
    // -3, in front.
    view.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
    return proj * view;
}

