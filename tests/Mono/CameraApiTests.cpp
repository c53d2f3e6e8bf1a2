// The camera, light and render-settings bindings driven from C#: dirty marks, explicit matrices, value
// types across the boundary, the layer-distance checks, camera lists, light clamps and look-ups, render
// and quality settings, lightmap records, and projector members.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/QualitySettings.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Fixture that fills the manager slots the camera, light and settings bindings work with, builds
// game objects with one chosen component, and runs static C# probes that report what they saw as a
// single string. Tests compare that string and then often read the native object too, so both
// sides of a binding are checked.
class CameraApiTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        Put(ManagerContext::kRenderManager, ClassID(RenderManager));
        Put(ManagerContext::kRenderSettings, ClassID(RenderSettings));
        Put(ManagerContext::kLightmapSettings, ClassID(LightmapSettings));
        Put(ManagerContext::kQualitySettings, ClassID(QualitySettings));
        // The window size is what the expected screen positions rest on: its centre is 320 / 2 =
        // 160 and 480 / 2 = 240. It is set after the render manager has been put in its slot,
        // since GetRenderManager() has to find it.
        const Rectf window(0, 0, 320, 480);
        GetRenderManager()->SetWindowRect(window, nullptr);
    }
    void TearDown() override
    {
        // The base teardown runs first, while the managers are still in their slots, so components
        // that go away there can still reach them.
        ScriptHostTest::TearDown();
        for (int slot : m_Slots)
        {
            Object* manager = GetManagerContext().m_Managers[slot];
            // The slot is emptied before the manager is destroyed, so nothing can fetch a dead
            // manager through the table.
            GetManagerContext().m_Managers[slot] = nullptr;
            DestroyObject(manager);
        }
    }
    // Recording the slot here is what makes TearDown clear and destroy the manager; one placed in
    // the table by other means would be left behind.
    void Put(int slot, int classID)
    {
        GetManagerContext().m_Managers[slot] = Object::Produce(classID);
        m_Slots.push_back(slot);
    }
    // T is the component to return and need not be the one named: asking for Transform works as
    // well, because each object gets one. The position is set before activation, so the component
    // becomes active in its final place.
    template <class T> T* Make(char const* name, char const* component, const Vector3f& position)
    {
        Krelo::GameObject* go = CreateGameObject(name, "Transform", component, nullptr);
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->Activate();
        return go->QueryComponent<T>();
    }
    // Failures come back as text too, so a missing probe or an exception appears in the failed
    // comparison instead of crashing the test.
    std::string Probe(char const* name, Object* argument)
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass("CameraProbes", "");
        // The argument decides which overload is looked up: one parameter with an object, none
        // without. A probe that takes an object therefore cannot be tested with null through this
        // helper.
        MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, argument ? 1 : 0) : nullptr;
        if (method == nullptr)
            return std::string("no probe ") + name;
        void* arguments[] = {ObjectToMonoObjectImpl(argument)};
        MonoObject* exception = nullptr;
        // The probes are static, so there is no instance to pass. Their result is read as a string
        // below, which means each probe must return one.
        MonoObject* result = mono_runtime_invoke(method, nullptr, argument ? arguments : nullptr, &exception);
        if (exception != nullptr)
            return "exception";
        return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    std::vector<int> m_Slots;
};
} // namespace

TEST_F(CameraApiTest, SettingsMarkWhatMustBeRecomputed)
{
    Camera* camera = Make<Camera>("camera", "Camera", Vector3f(0, 0, 0));
    EXPECT_EQ(Probe("Settings", camera), "fov cull explicit reset color rect");
}

TEST_F(CameraApiTest, ConversionsPassValueTypes)
{
    Camera* camera = Make<Camera>("camera", "Camera", Vector3f(0, 0, -10));
    // The first three numbers fit the world origin as seen from this camera: the middle of the 320
    // by 480 window, 10 units ahead of z = -10. In the same way -9.70 lies 0.3 in front of the
    // camera.
    EXPECT_EQ(Probe("Conversions", camera), "160.0 240.0 10.0 | 1.00 -9.70 | 0.0");
}

TEST_F(CameraApiTest, LayerCullDistancesNeedExactly32)
{
    Camera* camera = Make<Camera>("camera", "Camera", Vector3f(0, 0, 0));
    EXPECT_EQ(Probe("CullDistances", camera),
              "[ Array needs to contain exactly 32 floats for layerCullDistances.] null 42 32");
    // The value set from the script is read again from the native camera, so it did cross the
    // boundary.
    EXPECT_EQ(camera->GetLayerCullDistances()[3], 42.0f);
}

TEST_F(CameraApiTest, AllCamerasLeaveOutTargetTextureCameras)
{
    // The camera with the greater depth is made first, yet the list must read first,second: the
    // order comes from depth and not from creation.
    Make<Camera>("second", "Camera", Vector3f(0, 0, 0))->SetDepth(2);
    Make<Camera>("first", "Camera", Vector3f(0, 0, 0));
    Camera* offscreen = Make<Camera>("offscreen", "Camera", Vector3f(0, 0, 0));
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Objects.push_back(target);
    offscreen->SetTargetTexture(target);
    // Even when it is set as the current camera, the one with a target texture is not reported to
    // scripts; the expected text ends in none.
    GetRenderManager()->SetCurrentCamera(offscreen);
    EXPECT_EQ(Probe("Lists", nullptr), "first,second, current:none");
}

TEST_F(CameraApiTest, LightSettersClampAndLightsAreFoundByTypeAndLayer)
{
    Light* light = Make<Light>("spot", "Light", Vector3f(0, 0, 0));
    Make<Light>("point", "Light", Vector3f(0, 0, 0));
    // The counter is compared with its earlier value, and at least six steps are required, so
    // setters that mark more than one change still pass.
    const UInt32 before = light->GetChangeCounter();
    EXPECT_EQ(Probe("Lights", light), "8 0 179 0.5 0 spots:1 points:1 layer3:0");
    EXPECT_GE(light->GetChangeCounter(), before + 6);
}

TEST_F(CameraApiTest, RenderQualityAndLightmapSettings)
{
    EXPECT_EQ(Probe("Render", nullptr), "True 0.05 0.3 3 3");
    // Reading the native settings too rules out a binding that merely hands back what the script
    // gave it.
    EXPECT_EQ(GetRenderSettings()->GetFogMode(), 3);
    EXPECT_EQ(Probe("Lightmaps", nullptr), "null element 0 2 True");
    EXPECT_EQ(GetLightmapSettings()->GetLightmaps().size(), 2u);
}

TEST_F(CameraApiTest, MainCameraIsTheFirstEnabledTaggedCamera)
{
    Make<Camera>("untagged", "Camera", Vector3f(0, 0, 0));
    Camera* off = Make<Camera>("off", "Camera", Vector3f(0, 0, 0));
    // The lookup treats tag 5 as the main camera's. This camera has the tag and is made before the
    // enabled one, so it would be found first if being disabled did not count.
    off->GetGameObject().SetTag(5);
    off->SetEnabled(false);
    Make<Camera>("on", "Camera", Vector3f(0, 0, 0))->GetGameObject().SetTag(5);
    // The second answer is none because no other candidate is left: one camera lacks the tag and
    // the other is disabled.
    EXPECT_EQ(Probe("MainCamera", nullptr), "on none");
}

// The first tagged object answers alone when its camera is enabled; one without a camera is passed over
// for the next tagged camera.
TEST_F(CameraApiTest, MainCameraPassesOverTaggedObjectsWithoutACamera)
{
    // The object without a camera is tagged and activated before both cameras, so the search has
    // something to pass over.
    Krelo::GameObject* bare = CreateGameObject("bare", "Transform", nullptr);
    m_Objects.push_back(bare);
    bare->SetTag(5);
    bare->Activate();
    Make<Camera>("on", "Camera", Vector3f(0, 0, 0))->GetGameObject().SetTag(5);
    Make<Camera>("later", "Camera", Vector3f(0, 0, 0))->GetGameObject().SetTag(5);
    EXPECT_EQ(Probe("MainCamera", nullptr), "on later");
}

TEST_F(CameraApiTest, ReplacementShaderAndSkyboxMaterialsFromScripts)
{
    Camera* camera = Make<Camera>("camera", "Camera", Vector3f(0, 0, 0));
    ASSERT_NE(AddComponent(camera->GetGameObject(), "Skybox", nullptr), nullptr);
    EXPECT_EQ(Probe("Replacement", camera), "Probe/Replace True True");
    ASSERT_NE(camera->GetReplacementShader(), nullptr);
    EXPECT_EQ(camera->GetReplacementShader()->GetName(), "Probe/Replace");
    EXPECT_EQ(camera->GetReplacementTag(), "RenderType");
    Skybox* own = camera->QueryComponent<Skybox>();
    ASSERT_NE(own->GetMaterial(), nullptr);
    EXPECT_EQ(own->GetMaterial()->GetShader(), camera->GetReplacementShader());
    // The scene-wide skybox is still empty, so the material went to the camera's own Skybox
    // component and not to the render settings.
    EXPECT_EQ(GetRenderSettings()->GetSkyboxMaterial(), nullptr);
}

TEST_F(CameraApiTest, TransformPositionRotationScaleFromScripts)
{
    // The 0.71 values are sin 45 and cos 45 degrees: a quaternion holds half the angle, so a 90
    // degree turn about y has 0.71 in both y and w.
    Transform* transform = Make<Transform>("mover", "Camera", Vector3f(1, 2, 3));
    // Looking straight ahead is the identity; looking at a point to the right turns 90 degrees about y.
    EXPECT_EQ(Probe("Motion", transform), "1.00 0.71 0.71 -5.00 2.0 0.71");
    EXPECT_FLOAT_EQ(transform->GetPosition().z, -5.0f);
    EXPECT_FLOAT_EQ(transform->GetLocalScale().x, 2.0f);
}

TEST_F(CameraApiTest, ProjectorMembersAreStoredAsGivenAndMarkTheObjectDirty)
{
    Projector* projector = Make<Projector>("projector", "Projector", Vector3f(0, 0, 0));
    // The mark must be clear beforehand, or finding it set after the probe would prove nothing.
    ASSERT_EQ(projector->GetObjectFlags() & kObjectDirtyMark, 0u);
    // Unlike the light setters, these do not clamp: a negative near plane, a field of view of 200
    // and an aspect ratio of 0 are kept as given.
    EXPECT_EQ(Probe("ProjectorFrustum", projector), "-2.50 0.25 200.0 0.0 True -3.0 -1");
    EXPECT_EQ(projector->GetObjectFlags() & kObjectDirtyMark, kObjectDirtyMark);
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), -2.5f);
    EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), 0.25f);
    EXPECT_FLOAT_EQ(projector->GetFieldOfView(), 200.0f);
    EXPECT_FLOAT_EQ(projector->GetAspectRatio(), 0.0f);
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), -3.0f);
    // The script's -1 is the same 32 bits as 0xFFFFFFFF, so every layer is ignored.
    EXPECT_EQ(projector->GetIgnoreLayers(), 0xFFFFFFFFu);
}

TEST_F(CameraApiTest, ProjectorMaterialIsAReferenceWithoutDirtyMark)
{
    Projector* projector = Make<Projector>("projector", "Projector", Vector3f(0, 0, 0));
    ASSERT_EQ(projector->GetObjectFlags() & kObjectDirtyMark, 0u);
    EXPECT_EQ(Probe("ProjectorMaterial", projector), "Probe/Projected True True set+get");
    // Setting the material leaves the mark clear, in contrast to the frustum members in the test
    // above.
    EXPECT_EQ(projector->GetObjectFlags() & kObjectDirtyMark, 0u);
    ASSERT_NE(projector->GetMaterial(), nullptr);
    EXPECT_EQ(projector->GetMaterial()->GetShader()->GetName(), "Probe/Projected");
    EXPECT_EQ(projector->GetGameObject().QueryComponent<Projector>(), projector);
}
