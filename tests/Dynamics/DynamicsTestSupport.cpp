// The physics tests' engine, message probe and world fixture.

#include "tests/Dynamics/DynamicsTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"

MessageProbe::MessageProbe(ObjectCreationMode mode) : Behaviour(mode)
{
}

// Binds each physics message to a handler. The type named last has to match the handler's
// parameter: a Collider for triggers, a Collision for contacts and a float for a broken joint.
void MessageProbe::InitializeClass()
{
    REGISTER_MESSAGE(MessageProbe, kEnterTrigger, TriggerEnter, Collider*);
    REGISTER_MESSAGE(MessageProbe, kStayTrigger, TriggerStay, Collider*);
    REGISTER_MESSAGE(MessageProbe, kExitTrigger, TriggerExit, Collider*);
    REGISTER_MESSAGE(MessageProbe, kEnterContact, CollisionEnter, Collision*);
    REGISTER_MESSAGE(MessageProbe, kStayContact, CollisionStay, Collision*);
    REGISTER_MESSAGE(MessageProbe, kExitContact, CollisionExit, Collision*);
    REGISTER_MESSAGE(MessageProbe, kJointBreak, JointBreak, float);
}

// The impulse goes into breaks because Received has no field for it; the entry in received marks
// only that the message came and its place among the others.
void MessageProbe::JointBreak(float impulse)
{
    breaks.push_back(impulse);
    Received r{"OnJointBreak", 0, 0, {}, Vector3f(0, 0, 0)};
    received.push_back(r);
    // The action is handed the local r rather than the stored element, so the reference stays
    // valid if the action makes received grow.
    if (action)
        action(*this, r);
}

void MessageProbe::OnTrigger(char const* name, Collider* other)
{
    // A missing collider is recorded as id 0. Triggers leave the body id at 0 and the contacts
    // empty.
    Received r{name, other != nullptr ? other->GetInstanceID() : 0, 0, {}, Vector3f(0, 0, 0)};
    received.push_back(r);
    if (action)
        action(*this, r);
}

void MessageProbe::OnCollision(char const* name, Collision* collision)
{
    // The receiver's side of the record, as the script converter builds it.
    bool const flipped = collision->flipped;
    // An unflipped record is being read by side A, so the other side is B; a flipped one is read
    // by B. The velocity follows the same choice and is negated for A.
    Collider* other = flipped ? collision->colliderA : collision->colliderB;
    Rigidbody* body = flipped ? collision->rigidbodyA : collision->rigidbodyB;
    Received r{name, other != nullptr ? other->GetInstanceID() : 0, body != nullptr ? body->GetInstanceID() : 0, {},
               flipped ? collision->relativeVelocity : collision->relativeVelocity * -1.0f};
    for (int i = 0; i < collision->contactCount; ++i)
    {
        // Works on a copy, since the collision record belongs to the caller and must not be
        // changed by the swap below.
        ContactPoint point = collision->contacts[i];
        if (flipped)
        {
            // Seen from the other side the two colliders trade places and the normal turns round:
            // (0, 1, 0) becomes (0, -1, 0).
            std::swap(point.thisCollider, point.otherCollider);
            point.normal = point.normal * -1.0f;
        }
        r.contacts.push_back(point);
    }
    // Stored after the loop because push_back copies r; contacts added later would be missing from
    // the stored entry.
    received.push_back(r);
    if (action)
        action(*this, r);
}

IMPLEMENT_CLASS_INIT_ONLY(MessageProbe)

namespace
{
class DynamicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Physics, the particle systems whose world collider asks the physics world, and the test's probe.
        StartEngine(EngineStart{{&RegisterDynamicsClasses, &RegisterEffectsClasses, &MessageProbe::RegisterClassCallbacks}, {}});
        // Producing the manager relies on its class having been registered by StartEngine just
        // above.
        Object* manager = Object::Produce(ClassID(PhysicsManager));
        // The manager takes its slot before Reset and AwakeFromLoad run on it.
        GetManagerContext().m_Managers[ManagerContext::kPhysicsManager] = manager;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

::testing::Environment* const gDynamicsEnvironment = ::testing::AddGlobalTestEnvironment(new DynamicsEnvironment);
} // namespace

// One manager serves all the tests, so gravity and the default material are set back here; several
// joint tests switch gravity off.
void PhysicsTest::SetUp()
{
    PhysicsManager& manager = Manager();
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    manager.SetDefaultMaterial(PPtr<PhysicMaterial>());
}

// Works from ids, so an object the test has already destroyed is looked up as gone instead of
// through a stale pointer. Objects go in reverse order of creation. Emptying the list lets a test
// call this between its cases.
void PhysicsTest::TearDown()
{
    for (std::vector<SInt32>::reverse_iterator it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyObject(Object::IDToPointer(*it));
    m_Made.clear();
    // Reports of the last step do not leak into the next test.
    Manager().GetTriggerRecords().clear();
    Manager().GetCollisionRecords().clear();
    Manager().GetContactRecords().clear();
    Manager().GetJointBreakRecords().clear();
}

void PhysicsTest::Destroy(Object* object)
{
    DestroyObject(object);
}

Krelo::GameObject& PhysicsTest::Make(std::string const& name, Vector3f const& position)
{
    Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Made.push_back(gameObject->GetInstanceID());
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    return *gameObject;
}

BoxCollider& PhysicsTest::MakeGround(float top, int layer)
{
    // The box is 1 unit high, so its object sits half a unit below the wanted surface: top 0 puts
    // it at -0.5. No rigidbody is added, which keeps the ground static.
    Krelo::GameObject& ground = Make("Ground", Vector3f(0.0f, top - 0.5f, 0.0f));
    ground.SetLayer(layer);
    BoxCollider& box = AddTo<BoxCollider>(ground);
    box.SetSize(Vector3f(200.0f, 1.0f, 200.0f));
    return box;
}

Rigidbody& PhysicsTest::MakeBody(Krelo::GameObject& gameObject)
{
    return AddTo<Rigidbody>(gameObject);
}

SphereCollider& PhysicsTest::AddSphere(Krelo::GameObject& gameObject, float radius)
{
    SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
    sphere.SetRadius(radius);
    return sphere;
}

BoxCollider& PhysicsTest::AddBox(Krelo::GameObject& gameObject, Vector3f const& size)
{
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    box.SetSize(size);
    return box;
}

MessageProbe& PhysicsTest::AddProbe(Krelo::GameObject& gameObject)
{
    return AddTo<MessageProbe>(gameObject);
}

PhysicMaterial& PhysicsTest::MakeMaterial(float friction, float bounce)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    // A material hangs on no game object, so it needs its own entry for TearDown; components added
    // through AddTo get none.
    m_Made.push_back(material->GetInstanceID());
    material->Reset();
    material->SetDynamicFriction(friction);
    material->SetStaticFriction(friction);
    material->SetBouncyness(bounce);
    return *material;
}

void PhysicsTest::Step(int steps)
{
    // A FixedUpdate covers kStep, 0.02 s, so Step(50) is one second of simulation.
    for (int i = 0; i < steps; ++i)
        Manager().FixedUpdate();
}
