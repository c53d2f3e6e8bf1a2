// Joints and physic materials from scripts: every joint kind's records cross whole and reach the joint,
// a material made from a script has the default surface, and "OnJointBreak" reaches a behaviour that may
// destroy the connected body.

#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
using JointApiTest = ScriptHostTest;

// Each probe gets wrappers of native joints, sets them from managed code and returns the values it
// reads back as one text. A matching text shows only that the records round-trip, so the kit joint
// is saved to a descriptor and checked as well.
TEST_F(JointApiTest, RecordsCrossWholeAndReachTheJoints)
{
    Krelo::GameObject& other = Make("Other", Vector3f(0, 1, 0));
    Rigidbody& otherBody = Add<Rigidbody>(other);
    Krelo::GameObject& door = Make("Door", Vector3f(0, 0, 0));
    HingeJoint& hinge = Add<HingeJoint>(door);
    EXPECT_EQ("90 -90 0.25 True 180 True 45 True Other none 0 True",
              Text(RunManaged("JointProbes", "Hinge", {ObjectToMonoObjectImpl(&hinge), ObjectToMonoObjectImpl(&otherBody)})));
    // The kit got the limits exchanged and in radians.
    kit::RevoluteJointDesc desc;
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    hinge.GetKitJoint()->SaveToDesc(desc);
    EXPECT_NEAR(desc.limit.low.value, -1.5707964f, 1e-6f);
    EXPECT_NEAR(desc.limit.high.restitution, 0.25f, 1e-6f);
    // The text ends its connection part with Other and then none, and the kit agrees with that
    // last state: the joint has no second actor left.
    EXPECT_EQ(desc.actor[1], nullptr);

    Krelo::GameObject& rig = Make("Rig", Vector3f(3, 0, 0));
    ConfigurableJoint& configurable = Add<ConfigurableJoint>(rig);
    EXPECT_EQ("Locked Limited 30 2 Position 4 Slerp 3 10 False",
              Text(RunManaged("JointProbes", "Configurable", {ObjectToMonoObjectImpl(&configurable)})));
    kit::D6JointDesc d6;
    ASSERT_NE(configurable.GetKitJoint(), nullptr);
    configurable.GetKitJoint()->SaveToDesc(d6);
    EXPECT_EQ(d6.xMotion, kit::kMotionLocked);
    // The whole flags word is compared, so a stray extra flag fails here just as a lost slerp flag
    // would.
    EXPECT_EQ(d6.flags, static_cast<unsigned>(kit::kD6SlerpDrive));
    EXPECT_EQ(d6.slerpDrive.driveType, kit::kDrivePosition);
    // The 30 in the text is in degrees; the kit keeps radians, 30 × π / 180 = 0.5235988.
    EXPECT_NEAR(d6.swing1Limit.value, 0.5235988f, 1e-6f);

    Krelo::GameObject& arm = Make("Arm", Vector3f(6, 0, 0));
    CharacterJoint& character = Add<CharacterJoint>(arm);
    SpringJoint& spring = Add<SpringJoint>(arm);
    EXPECT_EQ("30 70 40 1 50 3 1 7 0.2",
              Text(RunManaged("JointProbes", "Character",
                              {ObjectToMonoObjectImpl(&character), ObjectToMonoObjectImpl(&spring)})));
}

TEST_F(JointApiTest, MaterialsMadeFromScriptsHaveTheDefaultSurface)
{
    EXPECT_EQ("Ice 0.4 0.4 0 Average; 0.5 Maximum 0.05 0.2 0.4", Text(RunManaged("JointProbes", "Material", {})));
}

TEST_F(JointApiTest, OnJointBreakReachesScriptsThatMayDestroyTheConnectedBody)
{
    Krelo::GameObject& anchor = Make("Anchor", Vector3f(0, 1, 0));
    Rigidbody& anchorBody = Add<Rigidbody>(anchor);
    // A kinematic anchor stays put while Bob falls. If both fell together, the hinge would carry
    // no load and would not break.
    anchorBody.SetIsKinematic(true);
    MonoBehaviour* recorder = Behaviour("Bob", "BreakRecorder");
    ASSERT_NE(nullptr, recorder);
    Krelo::GameObject& bob = recorder->GetGameObject();
    Add<SphereCollider>(bob).SetRadius(0.1f);
    HingeJoint& hinge = Add<HingeJoint>(bob);
    hinge.SetConnectedBody(PPtr<Rigidbody>(&anchorBody));
    hinge.SetBreakForce(1.0f);
    // The script may destroy the anchor during the steps, so its ID is kept and looked up later
    // instead of trusting the reference.
    SInt32 const anchorID = anchor.GetInstanceID();
    for (int i = 0; i < 3; ++i)
        GetPhysicsManager()->FixedUpdate();
    MonoObject* instance = recorder->GetInstance();
    ASSERT_NE(nullptr, instance);
    // A field of reference type is read as a pointer, hence the address of log. The expected text
    // holds a single entry, so three steps must produce exactly one callback.
    MonoString* log = nullptr;
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "log"), &log);
    EXPECT_EQ("break True True;", MonoStringToCpp(log));
    // Breaking removes the component, so the hinge reference above must not be used from here on.
    EXPECT_EQ(bob.QueryComponent<HingeJoint>(), nullptr);
    // Destroy from a script waits for the end of the frame; the anchor still exists until then.
    EXPECT_NE(Object::IDToPointer(anchorID), nullptr);
}
} // namespace
