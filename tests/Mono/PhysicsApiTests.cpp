// The physics API from scripts: rays with layer masks and degenerate directions, overlaps, pushes in a
// force mode, kinematic bodies, and collision and trigger messages with their managed records.

#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <limits>

namespace
{
// Make and Add hide the base fixture's versions; this Make also takes a layer. Objects still go
// into m_Objects, so the inherited TearDown destroys them.
class PhysicsApiTest : public ScriptHostTest
{
protected:
    Krelo::GameObject& Make(char const* name, Vector3f const& position, int layer = 0)
    {
        Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        gameObject->SetLayer(layer);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        return *gameObject;
    }
    template <class T> T& Add(Krelo::GameObject& gameObject)
    {
        std::string error;
        return *static_cast<T*>(AddComponent(gameObject, T::GetClassIDStatic(), nullptr, &error));
    }
    // Advances physics alone: no behaviour manager, clock or delayed call runs, so scripts see
    // just what the physics step sends them.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            GetPhysicsManager()->FixedUpdate();
    }
};

float const kInfinity = std::numeric_limits<float>::infinity();

TEST_F(PhysicsApiTest, RaysFromScriptsHonourTheLayerMaskAndRefuseDegenerateDirections)
{
    // The box is 1 high around y -0.5, so its top lies at y 0. Layer 10 matches mask 1024, which
    // is 1 << 10.
    Krelo::GameObject& ground = Make("Ground", Vector3f(0, -0.5f, 0), 10);
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    Krelo::GameObject& crate = Make("Crate", Vector3f(0, 2, 0));
    Add<BoxCollider>(crate).SetSize(Vector3f(1, 1, 1));
    Vector3f origin(0, 5, 0);
    struct Case
    {
        Vector3f direction;
        float distance;
        int mask;
        char const* expected;
    };
    // From y 5, mask 1024 skips the crate on layer 0 and meets the ground at distance 5; the
    // direction's length of 10 doesn't scale that. Mask -1 lets every layer through, so the
    // crate's top at 2 + 0.5 is hit first, at distance 2.5. Mask 0 matches no layer. The last two
    // rows have a full mask and endless reach, so only their zero or tiny direction can make them
    // miss.
    Case const cases[] = {
        {Vector3f(0, -10, 0), kInfinity, 1024, "Ground 5 0 1"},
        {Vector3f(0, -1, 0), 10.0f, -1, "Crate 2.5 2.5 1"},
        {Vector3f(0, -1, 0), 10.0f, 0, "miss null False"},
        {Vector3f(0, 0, 0), kInfinity, -1, "miss null False"},
        {Vector3f(0, -0.000001f, 0), kInfinity, -1, "miss null False"},
    };
    for (Case const& c : cases)
    {
        // The case is const and the call takes plain void pointers, so each value is copied to a
        // local whose address can be passed.
        Vector3f direction = c.direction;
        float distance = c.distance;
        int mask = c.mask;
        EXPECT_EQ(c.expected, Text(RunManaged("PhysicsProbes", "Raycast", {&origin, &direction, &distance, &mask})))
            << c.mask << " " << c.direction.y;
    }
    Vector3f centre(0, 2, 0);
    // The sphere covers y 1.8 to 2.2, inside the crate's 1.5 to 2.5 and well above the ground, so
    // one name is expected.
    float radius = 0.2f;
    EXPECT_EQ("Crate;", Text(RunManaged("PhysicsProbes", "Overlap", {&centre, &radius})));
    EXPECT_FLOAT_EQ(-9.81f, As<float>(RunManaged("PhysicsProbes", "Gravity", {})));
}

TEST_F(PhysicsApiTest, ScriptPushesMoveDynamicBodiesAndNotKinematicOnes)
{
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 50, 0));
    Rigidbody& body = Add<Rigidbody>(ball);
    Add<SphereCollider>(ball);
    Vector3f change(3, 0, 0);
    EXPECT_FLOAT_EQ(3.0f, As<Vector3f>(RunManaged("PhysicsProbes", "Push", {ObjectToMonoObjectImpl(&body), &change})).x);
    // Comes after Push because it leaves the body kinematic, as the native check below confirms,
    // and Push needs a dynamic one.
    EXPECT_EQ("0", Text(RunManaged("PhysicsProbes", "Kinematic", {ObjectToMonoObjectImpl(&body)})));
    EXPECT_TRUE(body.GetIsKinematic());
}

TEST_F(PhysicsApiTest, CollisionAndTriggerMessagesReachScriptsWithTheirRecords)
{
    Krelo::GameObject& ground = Make("Ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    Krelo::GameObject& zone = Make("Zone", Vector3f(0, 2, 0));
    BoxCollider& trigger = Add<BoxCollider>(zone);
    // The zone spans y 1.75 to 2.25, between the ball's start and the ground, so the ball passes
    // the trigger before it lands.
    trigger.SetSize(Vector3f(2, 0.5f, 2));
    trigger.SetIsTrigger(true);
    MonoBehaviour* recorder = Behaviour("Ball", "CollisionRecorder");
    ASSERT_NE(nullptr, recorder);
    Krelo::GameObject& ball = recorder->GetGameObject();
    // Behaviour takes no position, so the ball is moved here, before its body and collider are
    // added.
    ball.QueryComponent<Transform>()->SetPosition(Vector3f(0, 3, 0));
    Add<Rigidbody>(ball);
    Add<SphereCollider>(ball).SetRadius(0.5f);
    // The ball's underside falls from 2.5 to 0, which takes about 0.71 s at 9.81, so 60 steps
    // suffice if each lasts at least about 0.012 s.
    Step(60);
    MonoObject* instance = recorder->GetInstance();
    ASSERT_NE(nullptr, instance);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), "log");
    // For a reference field, mono_field_get_value writes the object pointer into the variable,
    // hence the address of a MonoString pointer.
    MonoString* log = nullptr;
    mono_field_get_value(instance, field, &log);
    // The whole log is compared, so order counts and one extra entry fails the test. Ground has no
    // Rigidbody, which fits "body none".
    EXPECT_EQ("trigger Zone;enter Ground body none points 1 normal 1 this Ball up True;", MonoStringToCpp(log));
}
} // namespace
