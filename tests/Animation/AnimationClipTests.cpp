// Animation clips: setting curves by property, ranges with events, event order, cutting, the stored
// form; the binder's resolution of attributes; sampling a clip onto a hierarchy.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Both keys get the chord's slope on both sides, so the spline between them is a straight line and
// expected values can be worked out by hand. Line(0, 0, 2, 4) has slope 2 and gives 1 at 0.5. The
// two times must differ, since the slope divides by t1 - t0.
AnimationCurve Line(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    float const slope = (v1 - v0) / (t1 - t0);
    curve.AddKey(KeyframeTpl<float>(t0, v0, slope, slope));
    curve.AddKey(KeyframeTpl<float>(t1, v1, slope, slope));
    return curve;
}

// Fixture that keeps the objects a test makes in m_Objects and destroys them once the test ends,
// so a failed ASSERT that leaves the test early still cleans up.
class ClipTest : public ::testing::Test
{
protected:
    // Runs after each test. Parented game objects are not in the list, so their removal rests on
    // the root above them being destroyed.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObject(object);
    }
    // The fixture keeps the clip for TearDown. A test that destroys a clip itself has to take it
    // off m_Objects first, or it would be destroyed twice.
    AnimationClip& NewClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        m_Objects.push_back(clip);
        return *clip;
    }
    // Makes a game object with a Transform and at most one more component. A null component ends
    // the name list early, and the trailing nullptr ends it otherwise. Objects without a parent
    // are registered for TearDown, while the others hang below their parent.
    Krelo::GameObject& NewGameObject(char const* name, Transform* parent, char const* component = nullptr)
    {
        Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", component, nullptr);
        if (parent != nullptr)
            gameObject->QueryComponent<Transform>()->SetParent(parent);
        else
            m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // Clips, root game objects and, in the binder test, a TimeManager, in the order they were
    // made.
    std::vector<Object*> m_Objects;
};

// Global because the clip callback is a plain function and carries no test state. The test that
// uses it sets it to zero after installing the callback.
int gNotified = 0;
AnimationClip* gLastClip = nullptr;
// Installed through SetDidModifyClipCallback. It counts the calls and keeps the last clip passed,
// which is null when the notice comes from a clip being destroyed.
void CountNotifications(AnimationClip* clip, AnimationClip::UserList&)
{
    gNotified++;
    gLastClip = clip;
}

// Checks how SetCurve sorts a property name into the rotation, position, scale or float curves,
// what a null curve removes, and which keys make two float curves the same entry.
TEST_F(ClipTest, SettingCurvesByProperty)
{
    AnimationCurve const curve = Line(0, 0, 1, 2);
    // The four counts are the curves the clip should hold after the row's call, including the
    // position curve it starts with. A null error means that nothing may be logged.
    struct Row
    {
        char const* property;
        // False passes a null curve, which asks SetCurve to remove the property instead of setting
        // it.
        bool withCurve;
        int rotations, positions, scales, floats;
        char const* error;
    };
    // Each row starts from a clip with a position curve for Arm
    Row const rows[] = {
        {"localRotation.x", true, 1, 1, 0, 0, nullptr},
        {"m_LocalScale.z", true, 0, 1, 1, 0, nullptr},
        {"m_LocalPosition.y", true, 0, 1, 0, 0, nullptr},
        {"m_LocalPosition.q", true, 0, 1, 0, 0, "Can't assign curve because m_LocalPosition.q is not a valid Transform property."},
        {"m_LocalPosition.x", false, 0, 1, 0, 0,
         "Can't remove individual position animation curve m_LocalPosition.x you must remove the entire animation curve with m_LocalPosition."},
        {"localPosition", false, 0, 0, 0, 0, nullptr},
        {"m_LocalRotation", false, 0, 1, 0, 0, nullptr},
        {"m_Speed", true, 0, 1, 0, 1, nullptr},
    };
    for (Row const& row : rows)
    {
        AnimationClip& clip = NewClip();
        // This position curve is why most rows expect one position. Setting m_LocalPosition.y
        // joins it rather than adding a second, and removing localPosition takes the count to 0.
        clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &curve);
        // Made after the setup call, so it counts just the messages of the call under test.
        LogRecorder log;
        // Names work with and without the m_ prefix. A name that is no transform value, such as
        // m_Speed, becomes a float curve, whereas a bad component of a known value is refused with
        // an error.
        clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), row.property, row.withCurve ? &curve : nullptr);
        EXPECT_EQ(static_cast<int>(clip.GetRotationCurves().size()), row.rotations) << row.property;
        EXPECT_EQ(static_cast<int>(clip.GetPositionCurves().size()), row.positions) << row.property;
        EXPECT_EQ(static_cast<int>(clip.GetScaleCurves().size()), row.scales) << row.property;
        EXPECT_EQ(static_cast<int>(clip.GetFloatCurves().size()), row.floats) << row.property;
        EXPECT_EQ(log.Count(), row.error != nullptr ? 1u : 0u) << row.property;
        if (row.error != nullptr)
        {
            EXPECT_EQ(log.Count(row.error), 1u) << row.property;
        }
    }

    // The component follows the float curve; the others stay zero
    AnimationClip& clip = NewClip();
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "localRotation.x", &curve);
    AnimationCurveQuat const& rotation = clip.GetRotationCurves().front().curve;
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    // The curve ends at 2, so that value shows up in x alone. Even w stays 0, and the quaternion
    // is stored as given, without being normalised.
    EXPECT_EQ(rotation.GetKey(1).value, Quaternionf(2, 0, 0, 0));

    // Float curves are keyed by class, path, attribute and script; a new curve replaces the old
    ScriptAssetReference script;
    // The id just has to differ from the one in an empty reference, so that the script takes part
    // in the key.
    script.m_InstanceID = 44;
    clip.SetCurve("", 114, script, "speed", &curve);
    AnimationCurve const other = Line(0, 5, 2, 5);
    clip.SetCurve("", 114, script, "speed", &other);
    clip.SetCurve("", 114, ScriptAssetReference(), "speed", &curve);
    // Three calls leave two entries: the second call replaced the first, and the third has no
    // script and so gets an entry of its own.
    ASSERT_EQ(clip.GetFloatCurves().size(), 2u);
    // The replaced entry kept its place at the front. Its last key is at 2, from the new line,
    // where the old one ended at 1.
    EXPECT_EQ(clip.GetFloatCurves().front().curve.GetKey(1).time, 2.0f);
    // Removal matches on the script too, so the entry without a script is the one that stays.
    clip.SetCurve("", 114, script, "speed", nullptr);
    EXPECT_EQ(clip.GetFloatCurves().size(), 1u);
}

// Follows one clip through its changes, checking the range, the order of the events and the number
// of notifications after each stage.
TEST_F(ClipTest, RangesEventsAndNotifications)
{
    AnimationClip& clip = NewClip();
    float const infinity = std::numeric_limits<float>::infinity();
    // An empty clip has an inverted range. Merging by minimum and maximum can start from it, as
    // the first real time replaces both ends.
    EXPECT_EQ(clip.GetRange(), std::make_pair(infinity, -infinity));

    // The callback is global, so it stays in place for later tests until InitializeClass at the
    // end puts back the one the animation states use.
    AnimationClip::SetDidModifyClipCallback(&CountNotifications);
    gNotified = 0;
    AnimationCurve const curve = Line(0, 0, 2, 1);
    clip.SetCurve("", ClassID(Transform), ScriptAssetReference(), "m_LocalRotation.w", &curve);
    EXPECT_EQ(gNotified, 1);
    // Removing what isn't there notifies nobody
    clip.SetCurve("Nothing", ClassID(Transform), ScriptAssetReference(), "m_LocalScale", nullptr);
    EXPECT_EQ(gNotified, 1);

    AnimationEvent first;
    first.time = 1.0f;
    first.functionName = "First";
    // Copied from first, so both events sit at time 1 and their order depends on how AddEvent
    // treats equal times.
    AnimationEvent second = first;
    second.functionName = "Second";
    AnimationEvent late = first;
    late.time = 3.0f;
    clip.AddEvent(first);
    clip.AddEvent(late);
    clip.AddEvent(second);
    ASSERT_EQ(clip.GetEvents().size(), 3u);
    // An event added at a time already taken goes in front of the older one, though late was added
    // between the two.
    EXPECT_EQ(clip.GetEvents()[0].functionName, "Second");
    EXPECT_EQ(clip.GetEvents()[1].functionName, "First");
    // The curve covers 0 to 2 and the last event is at 3, so events widen the range as well.
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 3.0f));
    // One notice came from setting the curve and one from each of the three AddEvent calls.
    EXPECT_EQ(gNotified, 4);

    // Changes the curve inside the clip. A looping end has no last time, so the playable range
    // runs to infinity, while its start stays at 0 because the rule before the first key is
    // untouched.
    clip.GetRotationCurves().front().curve.SetPostInfinity(kWrapModeLoop);
    EXPECT_EQ(clip.GetPlayableRange(), std::make_pair(0.0f, infinity));

    AnimationClip& destroyed = NewClip();
    // The clip is the last one registered. It has to leave the list before it is destroyed here,
    // or TearDown would destroy it again.
    m_Objects.pop_back();
    DestroyObject(&destroyed);
    // The AddEvent calls above left gLastClip pointing at the other clip, so null here shows that
    // destroying a clip also notifies, without passing the dying clip.
    EXPECT_EQ(gLastClip, nullptr);
    // The states' own callback again
    AnimationState::InitializeClass();
}

// Checks that ClipAnimation takes its two frames in either order, moves the cut part to start at
// 0, and can add a closing frame for loops.
TEST_F(ClipTest, CuttingIgnoresTheOrderOfTheFrames)
{
    for (auto frames : {std::make_pair(30, 10), std::make_pair(10, 30)})
    {
        AnimationClip& clip = NewClip();
        clip.SetSampleRate(30.0f);
        // The line rises 30 per second at 30 frames per second, so the value at a frame equals its
        // number: frame 10 gives 10 and frame 30 gives 30.
        AnimationCurve const curve = Line(0, 0, 2, 60);
        clip.SetCurve("", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &curve);
        clip.SetCurve("", 1, ScriptAssetReference(), "m_IsActive", &curve);
        ClipAnimation(clip, frames.first, frames.second, false);
        AnimationCurveVec3 const& cut = clip.GetPositionCurves().front().curve;
        // The source keys at 0 and 2 seconds do not bound the cut, so two keys with values taken
        // at the cut frames must stand in their place.
        ASSERT_EQ(cut.GetKeyCount(), 2);
        EXPECT_NEAR(cut.GetKey(0).value.x, 10.0f, 1e-4f);
        // The cut spans frames 10 to 30. Once shifted to start at 0, it ends 20 frames later.
        EXPECT_NEAR(cut.GetKey(1).time, 20.0f / 30.0f, 1e-6f);
        EXPECT_NEAR(cut.GetKey(1).value.x, 30.0f, 1e-4f);
        EXPECT_EQ(clip.GetFloatCurves().front().curve.GetKeyCount(), 2);
    }
    // A looping frame one frame after the cut range
    AnimationClip& looped = NewClip();
    looped.SetSampleRate(30.0f);
    AnimationCurve const curve = Line(0, 0, 1, 30);
    looped.SetCurve("", ClassID(Transform), ScriptAssetReference(), "m_LocalRotation.w", &curve);
    ClipAnimation(looped, 0, 30, true);
    AnimationCurveQuat const& rotation = looped.GetRotationCurves().front().curve;
    // Frames 0 and 30 fall on the existing keys, and the loop adds a third.
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_NEAR(rotation.GetKey(2).time, 31.0f / 30.0f, 1e-6f);
    // The added frame repeats the value of the first key, 0, rather than going on to 31, so the
    // last frame leads back into the first.
    EXPECT_EQ(rotation.GetKey(2).value.w, 0.0f);
}

// Checks the names, order and types in the clip's type tree, then writes a clip to bytes and reads
// it into a fresh one.
TEST_F(ClipTest, StoredFormRoundTrips)
{
    AnimationClip& clip = NewClip();
    clip.SetName("Walk");
    AnimationCurve const curve = Line(0, 1, 1, 3);
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalScale.y", &curve);
    ScriptAssetReference script;
    script.m_InstanceID = 12;
    clip.SetCurve("Arm/Hand", 114, script, "speed", &curve);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    event.data = "left";
    event.messageOptions = 1;
    clip.AddEvent(event);

    TypeTree tree;
    GenerateTypeTree(clip, &tree);
    // Listed in stored order. Data read by position depends on it, so moving a field changes the
    // format.
    char const* const names[] = {"m_Name", "m_RotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_SampleRate", "m_Events"};
    // An ASSERT, because the loop below steps an iterator through the children and must not run
    // past the end.
    ASSERT_EQ(tree.m_Children.size(), 7u);
    TypeTree::TypeTreeList::const_iterator child = tree.m_Children.begin();
    for (char const* name : names)
        EXPECT_EQ((child++)->m_Name, name);
    EXPECT_EQ(tree.m_Version, 2);
    // The path goes through the array node to the description of a single element, so it works
    // whatever number of curves the clip holds.
    TypeTree const* floatCurve = FindAttributeInTypeTree(tree, "m_FloatCurves.Array.data");
    ASSERT_NE(floatCurve, nullptr);
    EXPECT_EQ(floatCurve->m_TypeName, "FloatCurve");
    char const* const floatNames[] = {"curve", "attribute", "path", "classID", "script"};
    child = floatCurve->m_Children.begin();
    for (char const* name : floatNames)
        EXPECT_EQ((child++)->m_Name, name);
    EXPECT_EQ(floatCurve->m_Children.back().m_TypeName, "PPtr<MonoScript>");
    EXPECT_EQ(FindAttributeInTypeTree(tree, "m_Events.Array.data")->m_TypeName, "AnimationEvent");

    std::vector<UInt8> bytes;
    WriteObjectToVector(clip, &bytes);
    AnimationClip& copy = NewClip();
    ReadObjectFromVector(&copy, bytes);
    EXPECT_EQ(copy.GetName(), "Walk");
    ASSERT_EQ(copy.GetScaleCurves().size(), 1u);
    EXPECT_EQ(copy.GetScaleCurves().front().path, "Arm");
    // The line ends at 3 in y. The components that were not set come back as 0, not as a scale of
    // 1.
    EXPECT_EQ(copy.GetScaleCurves().front().curve.GetKey(1).value, Vector3f(0, 3, 0));
    ASSERT_EQ(copy.GetFloatCurves().size(), 1u);
    EXPECT_EQ(copy.GetFloatCurves().front().path, "Arm/Hand");
    EXPECT_EQ(copy.GetFloatCurves().front().classID, 114);
    // The id returns as written, although the test creates no script object for it.
    EXPECT_EQ(copy.GetFloatCurves().front().script.m_InstanceID, 12);
    ASSERT_EQ(copy.GetEvents().size(), 1u);
    EXPECT_EQ(copy.GetEvents().front().data, "left");
    // The test sets no sample rate, so this is the rate a new clip starts with.
    EXPECT_EQ(copy.GetSampleRate(), 60.0f);
}

// Checks which attribute names the binder turns into an address and a kind of value, and that
// writing through such an address changes the real object.
TEST_F(ClipTest, BinderResolvesTransformValuesAndFieldsByName)
{
    Krelo::GameObject& root = NewGameObject("Root", nullptr, "Light");
    Transform& transform = *root.QueryComponent<Transform>();
    Light& light = *root.QueryComponent<Light>();
    // The kind matters just for rows that bind. A null address leaves the pointer unchecked, as
    // for the Light fields, whose addresses the test does not take.
    struct Row
    {
        int classID;
        Object* target;
        char const* attribute;
        bool bound;
        int kind;
        void* address;
    };
    // A whole position, rotation or scale binds as its own kind, while a single component binds as
    // a float. Values that are neither float nor bool are refused, but a float inside one, such as
    // m_Color.g, can be reached.
    Row const rows[] = {
        {ClassID(Transform), &transform, "m_LocalPosition", true, kBindTransformPosition, &transform.m_LocalPosition},
        {ClassID(Transform), &transform, "m_LocalRotation", true, kBindTransformRotation, &transform.m_LocalRotation},
        {ClassID(Transform), &transform, "m_LocalScale", true, kBindTransformScale, &transform.m_LocalScale},
        // Other Transform attributes go through its type tree
        {ClassID(Transform), &transform, "m_LocalPosition.y", true, kBindFloat, &transform.m_LocalPosition.y},
        {ClassID(Transform), &transform, "m_LocalPosition.q", false, 0, nullptr},
        {ClassID(Light), &light, "m_Intensity", true, kBindFloat, nullptr},
        {ClassID(Light), &light, "m_Enabled", true, kBindFloatToBool, nullptr},
        {ClassID(Light), &light, "m_Color", false, 0, nullptr}, // a colour, not a float
        {ClassID(Light), &light, "m_Color.g", true, kBindFloat, nullptr},
        {ClassID(GameObject), &root, "m_IsActive", false, 0, nullptr}, // stored as UInt8
        {ClassID(GameObject), &root, "m_Name", false, 0, nullptr},
        {ClassID(Light), &light, "m_Nothing", false, 0, nullptr},
        {ClassID(Material), &light, "_Color", false, 0, nullptr},
    };
    for (Row const& row : rows)
    {
        // Reset for every row, so a result left from the row before cannot pass for this one.
        void* pointer = nullptr;
        int type = 0;
        EXPECT_EQ(GetAnimationBinder().CalculateTargetPtr(row.classID, row.target, row.attribute, &pointer, &type), row.bound)
            << row.attribute;
        if (row.bound)
        {
            EXPECT_EQ(type, row.kind) << row.attribute;
            if (row.address != nullptr)
            {
                EXPECT_EQ(pointer, row.address) << row.attribute;
            }
        }
    }

    // Fields of a non-component object through its type tree
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    m_Objects.push_back(time);
    void* pointer = nullptr;
    int type = 0;
    // An ASSERT, because the pointer is written through just below and would still be null if the
    // binding failed.
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(TimeManager), time, "m_TimeScale", &pointer, &type));
    // The kind has to be a float before the pointer is cast and written as one.
    EXPECT_EQ(type, kBindFloat);
    *static_cast<float*>(pointer) = 0.25f;
    // The stored record (fixed step, time scale) shows the written field
    std::vector<UInt8> bytes;
    WriteObjectToVector(*time, &bytes);
    // Two floats of 4 bytes each, so the time scale starts at byte 4.
    ASSERT_EQ(bytes.size(), 8u);
    float stored = 0.0f;
    // Copied rather than read through a cast pointer, as the bytes need not be aligned for a
    // float.
    std::memcpy(&stored, &bytes[4], 4);
    EXPECT_EQ(stored, 0.25f);
}

// Samples one clip at several times and checks position, scale, rotation, a bool and a float on
// the objects its paths lead to.
TEST_F(ClipTest, SamplingAClipOntoAHierarchy)
{
    Krelo::GameObject& root = NewGameObject("Root", nullptr);
    // Curve paths are relative to the sampled root: the empty path is the root itself and Arm/Hand
    // is two levels down.
    Krelo::GameObject& arm = NewGameObject("Arm", root.QueryComponent<Transform>());
    Krelo::GameObject& hand = NewGameObject("Hand", arm.QueryComponent<Transform>(), "Light");

    AnimationClip& clip = NewClip();
    // The value is twice the time, so a sample at 0.5 gives 1 and one at 2 gives 4.
    AnimationCurve const x = Line(0, 0, 2, 4);
    // Holds the arm's x and z scale at 1. Components without a curve of their own would be sampled
    // as 0.
    AnimationCurve const one = Line(0, 1, 2, 1);
    AnimationCurve const zero = Line(0, 0, 2, 0);
    // Falls from 1 to just below zero. At time 1 it is about 0.5, so the bool is true. At time 2
    // its magnitude is 0.0001, under the threshold, so it is false.
    AnimationCurve const off = Line(0, 1, 2, -0.0001f);
    AnimationCurve single;
    // The value 7 would show up in the arm's x position if a curve with one key were applied.
    single.AddKey(KeyframeTpl<float>(0, 7));
    clip.SetCurve("Arm/Hand", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &x);
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalScale.y", &x);
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalScale.x", &one);
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalScale.z", &one);
    // A rotation of zeros normalises to the identity; w taken alone normalises to 1
    clip.SetCurve("", ClassID(Transform), ScriptAssetReference(), "m_LocalRotation.x", &zero);
    clip.SetCurve("Arm", ClassID(Transform), ScriptAssetReference(), "m_LocalRotation.w", &x);
    // Bool fields take |value| > 0.001; one-key curves and missing paths drive nothing
    clip.SetCurve("Arm/Hand", ClassID(Light), ScriptAssetReference(), "m_Enabled", &off);
    clip.SetCurve("Arm/Hand", ClassID(Light), ScriptAssetReference(), "m_Intensity", &x);
    clip.SetCurve("Arm/Hand", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.y", &x);
    clip.GetPositionCurves().push_back(AnimationClip::Vector3Curve());
    clip.GetPositionCurves().back().path = "Arm";
    // Puts the single key into component 0, that is x, of the vector curve just added for Arm.
    CombineCurve(single, 0, clip.GetPositionCurves().back().curve);
    clip.SetCurve("Leg", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &x);

    // handX is the expected value of the hand's x and y position and of the light's intensity,
    // since the same line drives all three. handActive refers to the light being enabled.
    struct Row
    {
        float time;
        float handX, armScaleY;
        bool handActive;
    };
    // Wrap mode 1 clamps outside (0, 2)
    Row const rows[] = {{0.5f, 1.0f, 1.0f, true}, {1.0f, 2.0f, 2.0f, true}, {2.0f, 4.0f, 4.0f, false}, {9.0f, 4.0f, 4.0f, false},
                        {-3.0f, 0.0f, 0.0f, true}};
    for (Row const& row : rows)
    {
        SampleAnimation(root, clip, row.time, kWrapModeOnce);
        Transform const& handTransform = *hand.QueryComponent<Transform>();
        EXPECT_NEAR(handTransform.m_LocalPosition.x, row.handX, 1e-5f) << row.time;
        EXPECT_NEAR(handTransform.m_LocalPosition.y, row.handX, 1e-5f) << row.time;
        EXPECT_NEAR(arm.QueryComponent<Transform>()->m_LocalScale.y, row.armScaleY, 1e-5f) << row.time;
        EXPECT_EQ(hand.QueryComponent<Light>()->GetEnabled(), row.handActive) << row.time;
        EXPECT_NEAR(hand.QueryComponent<Light>()->GetIntensity(), row.handX, 1e-5f) << row.time;
        EXPECT_EQ(root.QueryComponent<Transform>()->m_LocalRotation, Quaternionf::identity()) << row.time;
        // Shows that the one-key curve of 7 was ignored: the arm stays at the origin at each time.
        EXPECT_EQ(arm.QueryComponent<Transform>()->m_LocalPosition, Vector3f(0, 0, 0)) << row.time;
    }
    Quaternionf const armRotation = arm.QueryComponent<Transform>()->m_LocalRotation;
    // The last row was clamped to time 0, where the w curve is 0, so this also covers a rotation
    // of zeros becoming the identity.
    EXPECT_NEAR(armRotation.w, 1.0f, 1e-6f);
    // World queries see the sampled values
    EXPECT_NEAR(hand.QueryComponent<Transform>()->GetPosition().x, 0.0f, 1e-5f);

    // Loop and ping-pong
    SampleAnimation(root, clip, 2.5f, kWrapModeLoop);
    // The clip is 2 seconds long, so 2.5 wraps to 0.5, where the line gives 1.
    EXPECT_NEAR(hand.QueryComponent<Transform>()->m_LocalPosition.x, 1.0f, 1e-5f);
    SampleAnimation(root, clip, 2.5f, kWrapModePingPong);
    // Ping-pong runs backwards after 2, so 2.5 lands on 1.5 and the line gives 3.
    EXPECT_NEAR(hand.QueryComponent<Transform>()->m_LocalPosition.x, 3.0f, 1e-5f);
}
} // namespace
