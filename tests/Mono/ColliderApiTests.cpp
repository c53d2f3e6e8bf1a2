// Mesh, raycast and wheel colliders and the character controller from scripts: values through every
// property, a script reading a driven wheel's rpm and ground hit, and "OnControllerColliderHit" reaching a
// behaviour when the controller walks into a wall, whose push moves a body.

#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Scenes are built from native objects, then a static method of the managed ColliderProbes class
// is run on them. The probes answer with one line of text, so a single string comparison covers
// every value that crossed between C++ and C#, formatting included.
class ColliderApiTest : public ScriptHostTest
{
protected:
    // Adds no Rigidbody, so the box stays put as scenery. The position is the centre and the size
    // the full extent: a centre at y -0.5 with height 1 puts the top face at y 0.
    BoxCollider& Box(char const* name, Vector3f const& position, Vector3f const& size)
    {
        BoxCollider& box = Add<BoxCollider>(Make(name, position));
        box.SetSize(size);
        return box;
    }
    // Reads a string field of the script instance. The reference is written straight into a
    // MonoString pointer, so the name has to be that of a string field; a field of another type
    // would be misread.
    static std::string Field(MonoBehaviour& behaviour, char const* name)
    {
        MonoObject* instance = behaviour.GetInstance();
        MonoString* text = nullptr;
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), &text);
        return MonoStringToCpp(text);
    }
    // Advances physics by calling the manager directly, without running a frame of the loop.
    static void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            GetPhysicsManager()->FixedUpdate();
    }
};

TEST_F(ColliderApiTest, WheelValuesCrossAndAScriptReadsADrivenWheelsRpm)
{
    Krelo::GameObject& car = Make("Car", Vector3f(0, 0.7f, 0));
    Add<Rigidbody>(car).SetMass(1500.0f);
    Add<BoxCollider>(car).SetSize(Vector3f(1.6f, 0.2f, 2.4f));
    std::vector<WheelCollider*> wheels;
    // The corners are offsets from the car. Its box is 1.6 wide and 0.2 high, so x ±0.8 is the
    // side and y -0.1 the underside; with the car at 0.7 the wheels sit at a world height of 0.6.
    for (Vector3f const& corner : {Vector3f(-0.8f, -0.1f, -1), Vector3f(0.8f, -0.1f, -1), Vector3f(-0.8f, -0.1f, 1),
                                   Vector3f(0.8f, -0.1f, 1)})
    {
        Krelo::GameObject& wheelObject = Make("Wheel", Vector3f(0, 0, 0));
        // Parented first, because the corner set next is a local position and means an offset from
        // the car only once the car is the parent.
        wheelObject.QueryComponent<Transform>()->SetParent(car.QueryComponent<Transform>());
        wheelObject.QueryComponent<Transform>()->SetLocalPosition(corner);
        wheels.push_back(&Add<WheelCollider>(wheelObject));
    }
    EXPECT_EQ("0.4 0.2 3000 0.5 20000 1E-05 90 12 0",
              Text(RunManaged("ColliderProbes", "Wheel", {ObjectToMonoObjectImpl(wheels[0])})));
    // The script left the mass at 1E-05, and 1 / 0.00001 = 100000. Reading the kit wheel shows
    // that the value went past the component to the simulated wheel.
    EXPECT_FLOAT_EQ(100000.0f, wheels[0]->GetKitWheel()->GetInverseWheelMass());
    // Asked before any ground exists and before any physics step, so the wheel has no speed and no
    // contact.
    EXPECT_EQ("0 False air", Text(RunManaged("ColliderProbes", "Rolling", {ObjectToMonoObjectImpl(wheels[1])})));

    Box("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
    // The first probe changed wheels[0], so all four are set alike here. Radius 0.4 plus
    // suspension distance 0.2 equals the wheel height of 0.6, which lets the wheels just reach the
    // ground at y 0.
    for (WheelCollider* wheel : wheels)
    {
        wheel->SetRadius(0.4f);
        wheel->SetSuspensionDistance(0.2f);
        JointSpring spring;
        spring.spring = 30000.0f;
        spring.damper = 3000.0f;
        wheel->SetSuspensionSpring(spring);
        wheel->SetMass(1.0f);
        wheel->SetSteerAngle(0.0f);
        wheel->SetMotorTorque(300.0f);
    }
    Step(60);
    // No step runs between this read and the managed call below, so both see the same rpm and the
    // rounded texts can be compared exactly.
    float const rpm = wheels[1]->GetRpm();
    EXPECT_GT(rpm, 20.0f);
    EXPECT_EQ(Format("%.0f True Ground 1.00 True", rpm),
              Text(RunManaged("ColliderProbes", "Rolling", {ObjectToMonoObjectImpl(wheels[1])})));
}

TEST_F(ColliderApiTest, MeshRaycastAndControllerValuesCross)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    // The mesh comes from Produce and not from a fixture helper, so it is put on the cleanup list
    // by hand, ahead of the objects made after it.
    m_Objects.insert(m_Objects.begin(), mesh);
    Vector3f const points[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Twelve indices make the four faces of a tetrahedron. Each edge is used twice, in opposite
    // directions, so the surface is closed and its hull has volume.
    UInt32 const triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    mesh->SetVertices(points, 4);
    mesh->SetTriangles(triangles, 12, 0, false);
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 5, 0));
    Add<Rigidbody>(thing);
    MeshCollider& collider = Add<MeshCollider>(thing);
    RaycastCollider& ray = Add<RaycastCollider>(Make("Ray", Vector3f(5, 5, 0)));
    // The collider gets its mesh only through this call, so the shape checks below have to follow
    // it.
    EXPECT_EQ("True True True 3 1", Text(RunManaged("ColliderProbes", "Mesh", {ObjectToMonoObjectImpl(&collider),
                                                                                  ObjectToMonoObjectImpl(mesh),
                                                                                  ObjectToMonoObjectImpl(&ray)})));
    // A convex hull on the moving body.
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kit::kShapeConvex, collider.GetShape()->GetType());

    // The top face is at y 0, just under the player at y 0.1. At z 20 the floor, which spans z 15
    // to 25, is well away from the mesh at z 0.
    Box("Floor", Vector3f(0, -0.5f, 20), Vector3f(10, 1, 10));
    CharacterController& controller = Add<CharacterController>(Make("Player", Vector3f(0, 0.1f, 20)));
    EXPECT_EQ("0.4 1.8 0.9 45 0.25 True Below Below True True",
              Text(RunManaged("ColliderProbes", "Controller", {ObjectToMonoObjectImpl(&controller)})));
    // The fifth value in the probe's text, read back from the native side.
    EXPECT_FLOAT_EQ(0.25f, controller.GetStepOffset());
}

TEST_F(ColliderApiTest, AControllerWalkingIntoAWallTellsItsScriptsAndTheirPushMovesABody)
{
    MonoBehaviour* recorder = Behaviour("Walker", "ControllerHitRecorder");
    ASSERT_NE(nullptr, recorder);
    Krelo::GameObject& walker = recorder->GetGameObject();
    walker.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1.5f, 0));
    CharacterController& controller = Add<CharacterController>(walker);
    // The near face is at x 1.0 (centre 1.5 less half of 1), so a walk of 2 from x 0 must run into
    // it.
    Box("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 4, 4));
    float forward = 2.0f;
    // Objects are passed as they are, but a value type such as float is passed by address, as
    // Mono's invoke expects.
    EXPECT_EQ("Sides", Text(RunManaged("ColliderProbes", "Walk", {ObjectToMonoObjectImpl(&controller), &forward})));
    // The whole log is compared, so an extra hit recorded during the walk would fail as well.
    EXPECT_EQ("Wall -1.0 1.0 True True;", Field(*recorder, "log"));

    // A body beside it: a receiver that asks for a push sets it moving.
    Krelo::GameObject& crate = Make("Crate", Vector3f(-1.5f, 1.5f, 0));
    Rigidbody& body = Add<Rigidbody>(crate);
    // Without gravity the crate hangs at rest, with its near face at x -1.0, in the path of the
    // walk back.
    body.SetUseGravity(false);
    Add<BoxCollider>(crate).SetSize(Vector3f(1, 3, 1));
    MonoObject* instance = recorder->GetInstance();
    MonoBoolean push = 1;
    mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "pushBodies"), &push);
    float distance = -2.0f;
    EXPECT_EQ("Sides", Text(RunManaged("ColliderProbes", "Walk", {ObjectToMonoObjectImpl(&controller), &distance})));
    EXPECT_LT(body.GetVelocity().x, 0.0f);
}
} // namespace
