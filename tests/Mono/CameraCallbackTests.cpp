// Scripts that destroy a camera or a rendered object at once inside the camera's own callbacks: the
// frame goes on without the freed objects, the render manager's current camera stays valid, and the
// next frame renders with a new camera.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/Mono/RenderScriptTestSupport.h"

namespace
{
const char* const kCullerFlush =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

class CameraCallbackTest : public RenderScriptTest
{
protected:
    void TearDown() override
    {
        // Whatever the scripts left of the objects made here.
        for (SInt32 id : m_MaybeDestroyed)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
        RenderScriptTest::TearDown();
    }
    // A camera like MakeCamera's, and a game object that scripts may destroy.
    Camera* MakeDestroyableCamera(bool withRenderer)
    {
        Krelo::GameObject* go = withRenderer
                                    ? CreateGameObject("camera", "Transform", "Camera", "MeshFilter", "MeshRenderer", nullptr)
                                    : CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_MaybeDestroyed.push_back(go->GetInstanceID());
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        if (withRenderer)
        {
            go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Cube);
            go->QueryComponent<Renderer>()->SetMaterial(m_Green, 0);
        }
        Camera* camera = go->QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }
    Krelo::GameObject* MakeDestroyableCube()
    {
        Krelo::GameObject* go = CreateGameObject("cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_MaybeDestroyed.push_back(go->GetInstanceID());
        go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Cube);
        go->QueryComponent<Renderer>()->SetMaterial(m_Green, 0);
        return go;
    }
    void AddDestroyer(Krelo::GameObject& go)
    {
        std::string error;
        ASSERT_NE(AddComponent(go, ClassID(MonoBehaviour), Script("CallbackDestroyer"), &error), nullptr) << error;
    }
    // Errors other than the flush of a culler whose camera went during its render.
    static std::vector<std::string> UnexpectedErrors(ScriptLog& log)
    {
        std::vector<std::string> errors;
        for (LoggedMessage const& m : log.Messages())
            if ((m.mode & kModeError) != 0 && m.message != kCullerFlush)
                errors.push_back(m.message);
        return errors;
    }

    std::vector<SInt32> m_MaybeDestroyed;
};
} // namespace

enum Holder
{
    kCameraObject,       // the camera's game object holds the script
    kCameraWithRenderer, // ... and a renderer in view of the camera
    kRenderedObject      // another game object, rendered by the camera
};

struct DestroyCase
{
    const char* when;
    bool wholeObject;
    Holder holder;
};

class CameraCallbackDestroyTest : public CameraCallbackTest, public testing::WithParamInterface<DestroyCase>
{
};

TEST_P(CameraCallbackDestroyTest, FrameGoesOnWithoutWhatWasDestroyed)
{
    const DestroyCase& c = GetParam();
    Camera* camera = MakeDestroyableCamera(c.holder == kCameraWithRenderer);
    Krelo::GameObject* cube = MakeDestroyableCube();
    Krelo::GameObject* holder = c.holder == kRenderedObject ? cube : camera->GetGameObjectPtr();
    AddDestroyer(*holder);
    SetStatic("CallbackDestroyer", "when", nullptr);
    MonoBoolean whole = c.wholeObject ? 1 : 0;
    SetStatic("CallbackDestroyer", "wholeObject", &whole);
    const SInt32 cameraID = camera->GetInstanceID(), cubeID = cube->GetInstanceID();
    const SInt32 destroyedID = c.wholeObject ? holder->GetInstanceID() : cameraID;
    camera->GetGameObjectPtr()->Activate();
    cube->Activate();
    // A first frame leaves the camera holding what it saw.
    Frame();

    // The frame goes on without what the script destroyed; the current camera is one that exists.
    SetStatic("CallbackDestroyer", "when", MonoStringNew(c.when));
    ScriptLog log;
    Frame();
    EXPECT_EQ(log.ScriptLines(), std::vector<std::string>{std::string("destroying in ") + c.when});
    EXPECT_EQ(Object::IDToPointer(destroyedID), nullptr);
    const bool cameraLives = Object::IDToPointer(cameraID) != nullptr;
    const bool cubeLives = Object::IDToPointer(cubeID) != nullptr;
    EXPECT_EQ(cameraLives, c.holder == kRenderedObject);
    EXPECT_EQ(cubeLives, c.holder != kRenderedObject);
    RenderManager& manager = *GetRenderManager();
    EXPECT_EQ(manager.GetCurrentCameraPtr(), cameraLives ? camera : nullptr);
    EXPECT_EQ(manager.GetOnscreenCameras().size(), cameraLives ? 1u : 0u);
    EXPECT_EQ(UnexpectedErrors(log), std::vector<std::string>());

    // The next frame renders: a new camera sees the cube if it is left.
    SetStatic("CallbackDestroyer", "when", nullptr);
    Camera* next = MakeDestroyableCamera(false);
    next->SetDepth(1);
    next->GetGameObjectPtr()->Activate();
    Frame();
    EXPECT_EQ(manager.GetCurrentCameraPtr(), next);
    EXPECT_TRUE(Near(cubeLives ? kGreen : kBlack, Pixel(32, 32)));
    EXPECT_EQ(UnexpectedErrors(log), std::vector<std::string>());
}

const DestroyCase kDestroyCases[] = {
    {"OnPreCull", false, kCameraObject},           {"OnPreRender", false, kCameraObject},
    {"OnPostRender", false, kCameraObject},        {"OnPreCull", true, kCameraObject},
    {"OnPreRender", true, kCameraObject},          {"OnPostRender", true, kCameraObject},
    {"OnWillRenderObject", true, kRenderedObject}, {"OnWillRenderObject", true, kCameraWithRenderer},
};

std::string DestroyCaseName(const testing::TestParamInfo<DestroyCase>& info)
{
    const char* const holders[] = {"Camera", "CameraWithRenderer", "RenderedObject"};
    return std::string(info.param.when) + (info.param.wholeObject ? "GameObjectOf" : "CameraOf") +
           holders[info.param.holder];
}

INSTANTIATE_TEST_SUITE_P(Messages, CameraCallbackDestroyTest, testing::ValuesIn(kDestroyCases), DestroyCaseName);
