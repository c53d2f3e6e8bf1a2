// The animation script API driven from C# probes: the component's playing, states through handles
// (also past the component's end), clip events delivered to behaviours as messages with their
// parameter, and the skinned renderer's properties.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MainThreadQueue.h"

#include <algorithm>

namespace
{
MonoObject* Call(char const* name, std::vector<void*> arguments)
{
    return CallStaticProbe("AnimationProbes", name, std::move(arguments));
}

std::string Probe(char const* name, std::vector<void*> arguments)
{
    return ProbeText(Call(name, std::move(arguments)));
}

class AnimationApiTest : public ScriptHostTest
{
protected:
    // Handles and curves the probes dropped give their native objects back.
    void TearDown() override
    {
        Call("Collect", {});
        GetMainThreadQueue().RunPending();
        ScriptHostTest::TearDown();
    }
    Krelo::GameObject* Animated(char const* name)
    {
        Krelo::GameObject* go = CreateGameObject(name, "Transform", "Animation", nullptr);
        go->QueryComponent<Animation>()->SetPlayAutomatically(false);
        m_Objects.push_back(go);
        return go;
    }
};

TEST_F(AnimationApiTest, ComponentAndStatesFromScripts)
{
    Krelo::GameObject* go = Animated("Walker");
    ScriptLog log;
    // walk: 2 s to x 4; run: 4 s to x 8. Normalized time 0.5 of walk is 1 s; run's normalized speed
    // is 1/4; Play of a missing name is true; Sample writes walk at 1 s (x 2); the queued clone is
    // another state, named after its source, and stays listed until the next update removes it
    EXPECT_EQ(Probe("Component", {ObjectToMonoObjectImpl(go)}),
              "clips=2 states=walk,run default=True"
              " before=KreloException:Animation State out of bounds! after=KreloException:Animation State out of bounds!"
              " handles=True,True missing=True walkTime=1 runSpeed=0.25 length=4 runSpeed2=2"
              " playNone=True,False play=True,True,True,False,True x=2 stopped=False"
              " queued=run - Queued Clone,False queuedNone=True stopAll=False"
              " wrap=Loop,Loop,Loop fields=3,0.25,Additive,stroll clipOf=True mixNull=NullReferenceException"
              " flags=True,False defaultPlay=True noDefault=False removed=1:stroll,run - Queued Clone");
    // Play("none") and PlayQueued("none") report the missing state
    EXPECT_EQ(log.Find("The animation state none could not be played because it couldn't be found!").size(), 2u);
}

TEST_F(AnimationApiTest, StateHandleOutlivesItsComponent)
{
    // The state outlives the component as an empty state: no name, no clip
    Krelo::GameObject* go = Animated("Short-lived");
    EXPECT_EQ(Probe("Outlives", {ObjectToMonoObjectImpl(go)}), "time=1.5 length=2 name= clip=True gone=NullReferenceException");
    EXPECT_EQ(go->QueryComponent<Animation>(), nullptr);
}

TEST_F(AnimationApiTest, ScriptMadeEventsAreWritable)
{
    EXPECT_EQ(Probe("NewEvent", {}), "time=0 name=[] data=[] options=0 state=True set=0.5,OnStep,left,1");
}

// The game time a script's Play starts a state at: other suites of the process may have moved it on.
double GameTimeNow()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

TEST_F(AnimationApiTest, ClipEventsReachEveryReceiverWithTheEvent)
{
    MonoBehaviour* receiver = Behaviour("Dancer", "StepReceiver");
    Krelo::GameObject& go = receiver->GetGameObject();
    std::string error;
    ASSERT_NE(AddComponent(go, ClassID(MonoBehaviour), Script("StepCounter"), &error), nullptr) << error;
    Animation* animation = static_cast<Animation*>(AddComponent(go, "Animation", &error));
    ASSERT_NE(animation, nullptr) << error;
    animation->SetPlayAutomatically(false);

    ScriptLog log;
    double const now = GameTimeNow();
    Call("AddSteps", {ObjectToMonoObjectImpl(&go)});
    double const start = animation->GetState("steps")->GetTime();
    EXPECT_EQ(start, 0.0);
    // Before the event (the first advance after Play positions the event cursor), then across it, then on
    // to the end without another
    animation->UpdateAnimation(now + 0.25);
    EXPECT_TRUE(log.ScriptLines().empty());
    animation->UpdateAnimation(now + 0.6);
    animation->UpdateAnimation(now + 0.9);
    std::vector<std::string> const lines = log.ScriptLines();
    ASSERT_EQ(lines.size(), 1u);
    // The clip holds the event as added (a later change of the script's event stays out); the handler
    // sees the firing state and may not change the event
    EXPECT_EQ(lines[0], "step Dancer: OnStep data=left time=0.5 options=1 state=steps@0.6 write="
                        "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    EXPECT_EQ(Probe("AfterSteps", {}),
              "count=1 read=NullReferenceException:Animation Event is out of scope"
              " write=KreloException:AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    ASSERT_EQ(animation->GetState("steps")->GetClip()->GetEvents().size(), 1u);
    EXPECT_EQ(animation->GetState("steps")->GetClip()->GetEvents()[0].functionName, "OnStep");
}

TEST_F(AnimationApiTest, AHandlerMayDestroyTheAnimatedObject)
{
    MonoBehaviour* destroyer = Behaviour("Doomed", "StepDestroyer");
    Krelo::GameObject& go = destroyer->GetGameObject();
    SInt32 const id = go.GetInstanceID();
    Animation* animation = static_cast<Animation*>(AddComponent(go, "Animation", nullptr));
    ASSERT_NE(animation, nullptr);
    animation->SetPlayAutomatically(false);
    double const now = GameTimeNow();
    Call("AddSteps", {ObjectToMonoObjectImpl(&go)});
    ScriptLog log;
    // The first advance positions the event cursor, the second crosses the event
    animation->UpdateAnimation(now + 0.25);
    animation->UpdateAnimation(now + 0.6);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(),
                                   [&](Object* object) { return object == &go || object == destroyer; }),
                    m_Objects.end());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AnimationApiTest, SkinnedRendererFromScripts)
{
    Krelo::GameObject* go = CreateGameObject("Tube", "Transform", "SkinnedMeshRenderer", nullptr);
    m_Objects.push_back(go);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(mesh);
    EXPECT_EQ(Probe("Skinned", {ObjectToMonoObjectImpl(go), ObjectToMonoObjectImpl(mesh)}),
              "mesh=True quality=Auto normals=True offscreen=False bones=0 set=True,Bone2,False,True"
              " bones=3:Tube,True,Bone cleared=0,True");
    SkinnedMeshRenderer* renderer = go->QueryComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(renderer->GetQuality(), 2);
    EXPECT_TRUE(renderer->GetUpdateWhenOffscreen());
    EXPECT_FALSE(renderer->GetSkinNormals());
}
} // namespace
