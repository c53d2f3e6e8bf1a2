// The animation component: cross-fades, layer blending, play modes, queueing, the final frame of a
// finished clip, field and bool targets, additive states, frame and fixed-step advances through the
// manager, visibility culling, and event handlers that destroy what is playing.

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Animation/AnimationTestUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <cmath>

using namespace animation_test;

namespace
{
// Drives animations the way a running game does, through the two managers, but with a clock the
// test sets by hand. Tests that call Frame go through the manager; tests that call Sample on a
// component look at one pose without moving time.
class AnimationTest : public AnimationFixture
{
protected:
    void SetUp() override
    {
        // The base goes first so that the event recorder is in place. Both managers are made anew
        // for each test, so the clock starts over and animations of one test are not advanced in
        // another.
        AnimationFixture::SetUp();
        ManagerContext& context = GetManagerContext();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Manager = static_cast<AnimationManager*>(Object::Produce(ClassID(AnimationManager)));
        context.m_Managers[ManagerContext::kTimeManager] = m_Time;
        context.m_Managers[ManagerContext::kAnimationManager] = m_Manager;
    }
    void TearDown() override
    {
        // The objects the test made are destroyed first, while both managers still exist, because
        // animations sit in the manager's lists through their node. Swapping this with the lines
        // below would take the managers away from under live animations.
        AnimationFixture::TearDown();
        DestroyObject(m_Manager);
        DestroyObject(m_Time);
    }
    // One frame of the loop's animation work at the given time: the due fixed steps, then the frame.
    void Frame(double time)
    {
        // The time is absolute, not a delta. The loop drains the fixed steps that are due before
        // the frame's own update; with steps of 0.02, Frame(0.05) reaches fixed time 0.04 and then
        // advances the frame to 0.05.
        m_Time->SetTime(time);
        while (m_Time->StepFixedTime())
            m_Manager->Update();
        m_Manager->Update();
    }
    TimeManager* m_Time = nullptr;
    AnimationManager* m_Manager = nullptr;
};

TEST_F(AnimationTest, CrossFadeWeightsSumToOneThroughTheFade)
{
    Krelo::GameObject& object = NewGameObject("object");
    // Both clips hold x still, a at 0 and b at 10, so x depends on the weights alone and equals 10
    // times b's weight wherever the clips are in time.
    Animation& animation = NewAnimation(object, {&MovingClip("a", 0, 0, 1, 0), &MovingClip("b", 0, 10, 1, 10)}, kWrapModeLoop);
    ASSERT_TRUE(animation.Play(Animation::kStopSameLayer));
    Frame(0.0);
    EXPECT_FLOAT_EQ(X(object), 0.0f);

    AnimationState& a = *animation.GetState("a");
    AnimationState& b = *animation.GetState("b");
    // The fade starts at time 0 and lasts 0.5 s, which is 15 frames at 30 Hz. At frame 3 (0.1 s) b
    // has weight 0.2, a has 0.8 and x is 2. The loop ends at frame 14 because frame 15 falls
    // exactly on the end of the fade, where rounding would decide whether a still runs.
    animation.CrossFade("b", 0.5f, Animation::kStopSameLayer);
    // Sampled at 30 Hz: the two weights add up to one and the position follows b's share
    for (int frame = 1; frame <= 14; frame++)
    {
        Frame(frame / 30.0);
        // A disabled state counts as 0 here, whatever weight it still reports, since it has no
        // part in the pose.
        float const wa = a.GetEnabled() ? a.GetWeight() : 0.0f;
        EXPECT_NEAR(wa + b.GetWeight(), 1.0f, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(X(object), 10.0f * b.GetWeight(), 1e-4f) << "frame " << frame;
    }
    // After the fade a has stopped and b drives alone
    Frame(16 / 30.0);
    EXPECT_FALSE(a.GetEnabled());
    EXPECT_FLOAT_EQ(b.GetWeight(), 1.0f);
    EXPECT_FLOAT_EQ(X(object), 10.0f);
}

TEST_F(AnimationTest, LayersShareTheWeight)
{
    // One state of a row: its layer, its weight and the x its clip holds from start to end.
    struct Part
    {
        int layer;
        float weight;
        float x;
    };
    struct Row
    {
        char const* what;
        std::vector<Part> parts;
        float x;
    };
    // Higher layers take their weight first and the lower ones share what is left. In the second
    // row layer 1 gives 0.5 * 4 = 2, and the remaining half goes to the average of 8 and 16,
    // giving 6, so x is 8. In the fourth row the lone weight of 0.3 is scaled up to the whole, so
    // x is 8 and not 2.4.
    Row const rows[] = {
        {"one layer, equal weights: the average", {{0, 1, 4}, {0, 1, 8}}, 6},
        {"a higher layer at 0.5 leaves half to the lower one", {{1, 0.5f, 4}, {0, 0.5f, 8}, {0, 0.5f, 16}}, 8},
        {"a higher layer at full weight hides the lower one", {{1, 1, 4}, {0, 1, 8}}, 4},
        {"a single state drives fully at any weight", {{0, 0.3f, 8}}, 8},
        {"a state of weight 0 takes no part", {{0, 0, 4}, {0, 1, 8}}, 8},
    };
    for (Row const& row : rows)
    {
        Krelo::GameObject& object = NewGameObject("object");
        std::vector<AnimationClip*> clips;
        std::string name = "p";
        for (Part const& part : row.parts)
        {
            // The name grows by one letter per part, so the clips of a row have different names
            // and each gets a state of its own.
            name += "p";
            clips.push_back(&MovingClip(name.c_str(), 0, part.x, 1, part.x));
        }
        Animation& animation = NewAnimation(object, clips, kWrapModeLoop);
        for (size_t i = 0; i < row.parts.size(); i++)
        {
            AnimationState& state = *animation.GetState(clips[i]);
            state.SetLayer(row.parts[i].layer);
            // Layer, enabling and weight are set straight on the state, without Play or a fade, so
            // that Sample blends exactly the numbers of the row. Time does not matter because the
            // curves are constant.
            state.SetEnabled(true);
            state.SetWeight(row.parts[i].weight);
        }
        animation.Sample();
        EXPECT_NEAR(X(object), row.x, 1e-5f) << row.what;
    }
}

TEST_F(AnimationTest, OppositeRotationsBlendToTheSameRotation)
{
    Krelo::GameObject& object = NewGameObject("object");
    Quaternionf const q = NormalizeSafe(Quaternionf(0.1f, 0.7f, 0.0f, 0.7f));
    std::vector<AnimationClip*> clips;
    // q and minus q describe the same rotation, but their components cancel: a plain sum at equal
    // weights would be zero and could not be normalised. The blend has to bring both to the same
    // sign before adding.
    for (float sign : {1.0f, -1.0f})
    {
        AnimationClip& clip = NewClip(sign > 0 ? "q" : "minus q");
        char const* const components[] = {"localRotation.x", "localRotation.y", "localRotation.z", "localRotation.w"};
        float const values[] = {q.x, q.y, q.z, q.w};
        for (int c = 0; c < 4; c++)
        {
            AnimationCurve const curve = Line(0, sign * values[c], 1, sign * values[c]);
            clip.SetCurve("", ClassID(Transform), ScriptAssetReference(), components[c], &curve);
        }
        clips.push_back(&clip);
    }
    Animation& animation = NewAnimation(object, clips, kWrapModeLoop);
    // A fade length of 0 puts both states at full weight without a ramp, so they meet with equal
    // shares, the case in which opposite signs would cancel completely.
    for (AnimationClip* clip : clips)
        animation.Blend(clip->GetName(), 1.0f, 0.0f);
    Frame(0.1);
    Quaternionf const r = object.QueryComponent<Transform>()->GetLocalRotation();
    // The absolute value accepts either sign of the result, as both stand for the rotation q.
    EXPECT_NEAR(std::fabs(Dot(r, q)), 1.0f, 1e-5f);
}

TEST_F(AnimationTest, PlayModesStopOneLayerOrAll)
{
    struct Row
    {
        int mode;
        bool otherLayerPlays;
    };
    for (Row const& row : {Row{Animation::kStopSameLayer, true}, Row{Animation::kStopAll, false}})
    {
        Krelo::GameObject& object = NewGameObject("object");
        Animation& animation =
            NewAnimation(object, {&MovingClip("x", 0, 0, 1, 1), &MovingClip("A", 0, 0, 1, 1), &MovingClip("B", 0, 0, 1, 1)}, kWrapModeLoop);
        // x and A stay on the default layer and only B moves to layer 1. Playing B therefore
        // leaves A running, and the later Play of x finds one running state on its own layer and
        // one on another.
        animation.GetState("B")->SetLayer(1);
        animation.Play("A", Animation::kStopSameLayer);
        animation.Play("B", Animation::kStopSameLayer);
        animation.Play("x", row.mode);
        EXPECT_TRUE(animation.IsPlaying("x")) << row.mode;
        EXPECT_FALSE(animation.IsPlaying("A")) << row.mode;
        EXPECT_EQ(animation.IsPlaying("B"), row.otherLayerPlays) << row.mode;
    }

    // Names that match nothing log and change nothing
    Krelo::GameObject& object = NewGameObject("object");
    Animation& animation = NewAnimation(object, {&MovingClip("x", 0, 0, 1, 1)});
    LogRecorder log;
    animation.CrossFade("missing", 0.2f, 0);
    // The total is checked as well as the text below, so an additional message of another kind
    // would fail the test.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Count("The animation state missing could not be played because it couldn't be found!"), 1u);
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, AQueuedClipStartsWhenTheOneBeforeEnds)
{
    Krelo::GameObject& object = NewGameObject("object");
    Animation& animation = NewAnimation(object, {&MovingClip("run", 0, 0, 0.5f, 5), &MovingClip("walk", 0, 20, 0.5f, 30)}, kWrapModeOnce);
    animation.Play("run", Animation::kStopSameLayer);
    // Queueing makes a separate state for the walk clip and leaves the walk's own state alone,
    // which is why three states are counted below. With kCompleteOthers it waits for run to end,
    // and the fade length of 0 lets it start at full weight.
    AnimationState* clone = animation.QueueCrossFade("walk", 0.0f, Animation::kCompleteOthers, 0);
    ASSERT_NE(clone, nullptr);
    // Held as a script would hold it: the component drops its own reference when the clone is done
    clone->Retain();
    EXPECT_EQ(clone->GetName(), "walk - Queued Clone");
    EXPECT_EQ(animation.GetAnimationStateCount(), 3);
    EXPECT_FALSE(clone->GetEnabled());

    double time = 0.0;
    while (animation.IsPlaying("run"))
    {
        // Keeps a clip that fails to stop from looping here forever; run is only 0.5 s long, so
        // 1.0 leaves ample room.
        ASSERT_LT(time, 1.0);
        EXPECT_FALSE(clone->GetEnabled()) << "at " << time;
        time += 1.0 / 30;
        Frame(time);
    }
    // The clone took over in the frame the run ended
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_FLOAT_EQ(clone->GetWeight(), 1.0f);
    while (clone->GetEnabled())
    {
        ASSERT_LT(time, 2.0);
        time += 1.0 / 30;
        Frame(time);
    }
    // Played and stopped: the clone leaves the component, the walk's own state stays
    EXPECT_EQ(animation.GetAnimationStateCount(), 2);
    EXPECT_NE(animation.GetState("walk"), nullptr);
    // The one reference left is the test's own from Retain, which proves that the component has
    // let go. The clone must not be used after the Release below.
    EXPECT_EQ(clone->GetRefCount(), 1);
    clone->Release();
}

TEST_F(AnimationTest, AClipPlayedOnceEndsOnItsLastFrame)
{
    Krelo::GameObject& object = NewGameObject("object");
    Animation& animation = NewAnimation(object, {&MovingClip("once", 0, 0, 1, 5)}, kWrapModeOnce);
    animation.Play(Animation::kStopAll);
    double time = 0.0;
    // The cap of 40 frames, about 1.33 s, is past the end of the 1 s clip, so a clip that never
    // stops fails the check below instead of hanging the test.
    for (int frame = 0; frame < 40 && animation.IsPlaying(); frame++)
    {
        time += 1.0 / 30;
        Frame(time);
    }
    EXPECT_FALSE(animation.IsPlaying());
    // Stopping rewinds the state to time 0, where x would be 0. Reading 5 shows that the end pose
    // was written in the frame that stopped the clip, even though that frame lands beyond the last
    // key.
    EXPECT_FLOAT_EQ(X(object), 5.0f);
}

TEST_F(AnimationTest, FieldsBoolsAndAdditiveStates)
{
    Krelo::GameObject& object = NewGameObject("object");
    ASSERT_NE(AddComponent(object, "Light", nullptr), nullptr);
    Light& light = *object.QueryComponent<Light>();
    AnimationClip& clip = MovingClip("base", 0, 1, 1, 1);
    AnimationCurve const intensity = Line(0, 0.5f, 1, 1.5f);
    clip.SetCurve("", ClassID(Light), ScriptAssetReference(), "m_Intensity", &intensity);
    // The values cross zero to test both signs of the threshold. At 0 the curve gives 0.0005 and
    // at 0.25 it gives -0.00025, both within the limit and so false; at 0.8 it gives -0.0019,
    // which is true although negative.
    AnimationCurve const enabled = Line(0, 0.0005f, 1, -0.0025f);
    clip.SetCurve("", ClassID(Light), ScriptAssetReference(), "m_Enabled", &enabled);
    // An additive clip adds its motion relative to its first key
    AnimationClip& additive = MovingClip("add", 0, 100, 1, 102);
    Animation& animation = NewAnimation(object, {&clip, &additive}, kWrapModeClampForever);
    animation.Play("base", Animation::kStopSameLayer);
    AnimationState& add = *animation.GetState("add");
    add.SetLayer(1);
    add.SetBlendMode(AnimationState::kAdditive);
    add.SetEnabled(true);
    add.SetWeight(0.5f);

    struct Row
    {
        double time;
        float intensity;
        bool enabled;
        float x;
    };
    // The bool reads true beyond ±0.001; the additive half weight adds half of (v − first key)
    for (Row const& row : {Row{0.0, 0.5f, false, 1.0f}, Row{0.8, 1.3f, true, 1.8f}, Row{0.25, 0.75f, false, 1.25f}})
    {
        // Times are set by hand and only sampled, so the rows may go backwards. At 0.8 the
        // additive curve stands at 101.6, which is 1.6 above its first key; half of that on top of
        // the base's 1 makes 1.8.
        animation.GetState("base")->SetTime(static_cast<float>(row.time));
        add.SetTime(static_cast<float>(row.time));
        animation.Sample();
        EXPECT_NEAR(light.GetIntensity(), row.intensity, 1e-5f) << row.time;
        EXPECT_EQ(light.GetEnabled(), row.enabled) << row.time;
        EXPECT_NEAR(X(object), row.x, 1e-5f) << row.time;
    }
}

TEST_F(AnimationTest, PhysicsAnimationAdvancesInEachFixedStep)
{
    Krelo::GameObject& frameObject = NewGameObject("frame");
    Krelo::GameObject& physicsObject = NewGameObject("physics");
    // x runs from 0 to 10 in 10 s, so x reads directly as the time the animation has reached. Both
    // objects use the same motion and differ only in the clock that drives them.
    Animation& frame = NewAnimation(frameObject, {&MovingClip("m", 0, 0, 10, 10)}, kWrapModeLoop);
    Animation& physics = NewAnimation(physicsObject, {&MovingClip("m", 0, 0, 10, 10)}, kWrapModeLoop);
    physics.SetAnimatePhysics(true);
    frame.Play(Animation::kStopAll);
    physics.Play(Animation::kStopAll);
    EXPECT_TRUE(frame.GetManagerNode().IsInList());
    EXPECT_TRUE(physics.GetManagerNode().IsInList());

    // Per-frame animation follows the frame clock; physics animation the fixed steps (0.02 s)
    int updates = 0;
    m_OnEvent = nullptr;
    Frame(0.05);
    EXPECT_NEAR(X(frameObject), 0.05f, 1e-5f);
    EXPECT_NEAR(X(physicsObject), 0.04f, 1e-5f);
    Frame(0.11);
    EXPECT_NEAR(X(frameObject), 0.11f, 1e-5f);
    // The fixed steps at 0.06, 0.08 and 0.10 are due by 0.11, and the next one at 0.12 is not, so
    // the physics object stays 0.01 behind the frame object.
    EXPECT_NEAR(X(physicsObject), 0.10f, 1e-5f);
    (void)updates;

    // Switching back moves it to the end of the frame list
    physics.SetAnimatePhysics(false);
    Frame(0.15);
    // 0.15 is not a multiple of the 0.02 step. Still on the fixed clock, x would have stopped at
    // 0.14.
    EXPECT_NEAR(X(physicsObject), 0.15f, 1e-5f);
}

TEST_F(AnimationTest, CullingStopsAdvancingAnInvisibleAnimation)
{
    Krelo::GameObject& object = NewGameObject("object");
    Animation& animation = NewAnimation(object, {&MovingClip("m", 0, 0, 10, 10)}, kWrapModeLoop);
    animation.Play(Animation::kStopAll);
    Frame(0.1);
    EXPECT_NEAR(X(object), 0.1f, 1e-5f);

    // Nothing has made the animation visible yet, so turning culling on takes it off the manager's
    // list at once, and Frame(0.5) passes it by.
    animation.SetUseVisibilityCulling();
    EXPECT_FALSE(animation.GetManagerNode().IsInList());
    Frame(0.5);
    EXPECT_NEAR(X(object), 0.1f, 1e-5f);

    // Becoming visible advances it at once to the current time
    animation.SetVisible(true);
    // Checked before the next Frame, so the catch-up from 0.1 to 0.5 must come from SetVisible
    // itself and not from the manager.
    EXPECT_NEAR(X(object), 0.5f, 1e-5f);
    Frame(0.6);
    EXPECT_NEAR(X(object), 0.6f, 1e-5f);
    animation.SetVisible(false);
    Frame(0.9);
    EXPECT_NEAR(X(object), 0.6f, 1e-5f);
}

TEST_F(AnimationTest, HandlersMayDestroyWhatIsPlaying)
{
    struct Row
    {
        char const* what;
        int destroy; // 0 the component, 1 its game object, 2 the clip
    };
    double start = 0.0;
    for (Row const& row : {Row{"the component", 0}, Row{"the game object", 1}, Row{"the clip", 2}})
    {
        start += 10.0;
        // The rows share one clock, so each starts 10 s after the last. The clock is moved before
        // anything is played, so that the row's clips start at its own start time and not at that
        // of the row before.
        Frame(start);
        m_Fired.clear();
        Krelo::GameObject& object = NewGameObject("object");
        // The handler works from instance IDs because it can run again after its victim is gone.
        // IDToPointer then gives null and nothing is destroyed twice, whereas a stored pointer
        // would dangle.
        SInt32 const objectID = object.GetInstanceID();
        AnimationClip& clip = MovingClip("m", 0, 0, 1, 1);
        clip.AddEvent(Event(0.2f, "first"));
        clip.AddEvent(Event(0.3f, "second"));
        Animation& animation = NewAnimation(object, {&clip}, kWrapModeLoop);
        SInt32 const animationID = animation.GetInstanceID();
        SInt32 const clipID = clip.GetInstanceID();
        Animation* other = &NewAnimation(NewGameObject("other"), {&MovingClip("o", 0, 0, 1, 1)}, kWrapModeLoop);
        animation.Play(Animation::kStopAll);
        other->Play(Animation::kStopAll);
        m_OnEvent = [&](AnimationEvent const&, AnimationState&) {
            Object* victim = row.destroy == 0 ? Object::IDToPointer(animationID)
                             : row.destroy == 1 ? Object::IDToPointer(objectID)
                                                : Object::IDToPointer(clipID);
            if (victim != nullptr)
                DestroyObject(victim);
        };
        // The first advance only places the event cursor. The next one, to 0.5, passes both events
        // at 0.2 and 0.3 in a single update, so the victim is destroyed while second is still due
        // in the same run.
        Frame(start + 0.01);
        Frame(start + 0.5);
        Frame(start + 0.6);
        // The handler captures locals of this loop pass by reference, so it has to be removed
        // before the pass ends.
        m_OnEvent = nullptr;
        // The first event fired; after a destroyed component nothing more of it runs, the others go on
        ASSERT_FALSE(m_Fired.empty()) << row.what;
        EXPECT_EQ(m_Fired.front().name, "first") << row.what;
        // When the clip is the victim, the component lives on, and the number of events fired is
        // left open.
        if (row.destroy != 2)
        {
            EXPECT_EQ(m_Fired.size(), 1u) << row.what;
        }
        EXPECT_NEAR(X(*other->GetGameObjectPtr()), 0.6f, 1e-5f) << row.what;
    }
}
} // namespace

namespace
{
TEST_F(AnimationTest, MaterialCurvesWriteTheRenderersOwnInstance)
{
    Krelo::GameObject& object = NewGameObject("object");
    Renderer* renderer = static_cast<Renderer*>(AddComponent(object, "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    Krelo::Material* shared = static_cast<Krelo::Material*>(Object::Produce(ClassID(Material)));
    // The material is produced directly and not through a fixture helper, so it has to be recorded
    // by hand for TearDown to destroy it.
    m_Objects.push_back(shared->GetInstanceID());
    shared->SetColor(Glazewerk::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    renderer->SetMaterial(shared, 0);

    AnimationClip& clip = NewClip("tint");
    AnimationCurve const red = Line(0, 0.25f, 1, 0.75f);
    clip.SetCurve("", ClassID(Material), ScriptAssetReference(), "_Color.r", &red);
    // A slot the renderer does not have: nothing to animate, and no copy made for it
    clip.SetCurve("", ClassID(Material), ScriptAssetReference(), "[3]._Color.g", &red);
    Animation& animation = NewAnimation(object, {&clip}, kWrapModeLoop);
    animation.Play(Animation::kStopAll);

    // The count is taken after Play and before the first update, so a copy made in any of the five
    // frames shows up in the difference.
    int const materialsBefore = Object::FindObjectsOfType(ClassID(Material), nullptr);
    for (int frame = 1; frame <= 5; frame++)
        Frame(frame * 0.1);
    // The size is two although only one copy is made.
    EXPECT_EQ(animation.GetBoundMaterials().size(), 2u);
    // One instance in the renderer's slot, made once, whatever the number of updates
    EXPECT_EQ(Object::FindObjectsOfType(ClassID(Material), nullptr), materialsBefore + 1);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    Krelo::Material* instance = renderer->GetMaterial(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    // After five frames the clip is at 0.5, halfway from 0.25 to 0.75, so red is 0.5. The shared
    // material keeps its 1, so other users of it would not be tinted.
    EXPECT_NEAR(instance->GetColor(Glazewerk::FastPropertyName("_Color")).r, 0.5f, 1e-5f);
    EXPECT_EQ(shared->GetColor(Glazewerk::FastPropertyName("_Color")).r, 1.0f);
}
} // namespace
