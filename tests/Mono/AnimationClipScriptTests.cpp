// Clips from scripts: a clip made in C# with transform and script-field curves, sampled by
// GameObject.SampleAnimation onto the behaviour's hierarchy; refused types and null arguments.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"

TEST_F(ScriptHostTest, ClipsMadeInScriptsSampleOntoTheHierarchy)
{
    MonoBehaviour* sampler = Behaviour("Root", "ClipSampler");
    Transform* root = sampler->GetGameObject().QueryComponent<Transform>();
    Krelo::GameObject* arm = CreateGameObject("Arm", "Transform", nullptr);
    Krelo::GameObject* hand = CreateGameObject("Hand", "Transform", nullptr);
    arm->QueryComponent<Transform>()->SetParent(root);
    hand->QueryComponent<Transform>()->SetParent(arm->QueryComponent<Transform>());
    m_Objects.push_back(arm);
    m_Objects.push_back(hand);

    ScriptLog log;
    MonoClass* probes = GetMonoManager()->GetMonoClass("ClipProbes", "");
    ASSERT_NE(probes, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(probes, "InCode", 1);
    ASSERT_NE(method, nullptr);
    void* arguments[] = {sampler->GetInstance()};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    // Linear curves; the scale record made from its y curve alone has x and z 0; wrap mode 1 clamps
    // after the clip's end (2 s)
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)),
              "empty=-Infinity,60 length=2 0.5:1,0,0/0,1.5,0/0,1/15 2:4,0,0/0,2,0/0,1/30 5:4,0,0/0,2,0/0,1/30"
              " unlisted=2 nullType=NullReferenceException nullClip=NullReferenceException removed=2 cleared=-Infinity");
    EXPECT_EQ(log.Find("The script class couldn't be found").size(), 1u);
}
