#pragma once

// The physics tests' world: the engine classes with physics, a physics manager in its slot, a probe
// component that records the trigger and collision messages its game object receives, and a fixture that
// builds bodies and colliders and destroys them after each test.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/DynamicsRecords.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

enum
{
    ClassID_MessageProbe = 1002
};

// Records the messages of its game object; an optional action runs on each.
class MessageProbe : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(MessageProbe, Behaviour)
    explicit MessageProbe(ObjectCreationMode mode);
    static void InitializeClass();
    int CalculateSupportedMessages() override { return supported; }

    struct Received
    {
        std::string message;
        SInt32 other;          // the other collider (triggers) or the other side's collider (collisions)
        SInt32 otherBody;      // collisions: the other side's rigidbody
        std::vector<ContactPoint> contacts; // as the receiver sees them
        Vector3f relativeVelocity;
    };
    std::vector<Received> received;
    int supported = Krelo::kSupportsCollisionStay | Krelo::kSupportsCollisionEnterExit;
    std::function<void(MessageProbe&, Received const&)> action;

    void OnTrigger(char const* name, Collider* other);
    void OnCollision(char const* name, Collision* collision);
    void TriggerEnter(Collider* c) { OnTrigger("OnTriggerEnter", c); }
    void TriggerStay(Collider* c) { OnTrigger("OnTriggerStay", c); }
    void TriggerExit(Collider* c) { OnTrigger("OnTriggerExit", c); }
    void CollisionEnter(Collision* c) { OnCollision("OnCollisionEnter", c); }
    void CollisionStay(Collision* c) { OnCollision("OnCollisionStay", c); }
    void CollisionExit(Collision* c) { OnCollision("OnCollisionExit", c); }
    void JointBreak(float impulse);
    std::vector<float> breaks; // the impulse of each "OnJointBreak"
};

// Whether an error holding the text was logged.
inline bool LoggedErrorContaining(LogRecorder& log, std::string const& text)
{
    for (LoggedMessage const& m : log.Messages())
        if ((m.mode & kModeError) != 0 && m.message.find(text) != std::string::npos)
            return true;
    return false;
}

// Adds a component of class T to the game object.
template <class T> T& AddTo(Krelo::GameObject& gameObject)
{
    std::string error;
    Krelo::Component* component = AddComponent(gameObject, T::GetClassIDStatic(), nullptr, &error);
    EXPECT_NE(nullptr, component) << error;
    return *static_cast<T*>(component);
}

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Krelo::GameObject& Make(std::string const& name, Vector3f const& position);
    // A static box whose top face lies at height top.
    BoxCollider& MakeGround(float top = 0.0f, int layer = 0);
    Rigidbody& MakeBody(Krelo::GameObject& gameObject);
    SphereCollider& AddSphere(Krelo::GameObject& gameObject, float radius);
    BoxCollider& AddBox(Krelo::GameObject& gameObject, Vector3f const& size);
    MessageProbe& AddProbe(Krelo::GameObject& gameObject);
    PhysicMaterial& MakeMaterial(float friction, float bounce);

protected:
    void Step(int steps);
    PhysicsManager& Manager() { return *GetPhysicsManager(); }
    void Destroy(Object* object);

    std::vector<SInt32> m_Made;
};

// Fixed step of the tests (the manager's step without a time manager).
inline constexpr float kStep = 0.02f;
