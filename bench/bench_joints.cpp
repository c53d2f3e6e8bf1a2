// Joints: a chain of 20 links on hinge joints, the first hinged to the world, swinging down under gravity
// from the horizontal: 200 fixed steps through the engine (hinge joint components on rigidbodies, the
// manager's step with its reports and pose write-back) against the same chain of hinge constraints built
// directly on a plain Bullet world with the same solver settings.

#include "bench/PhysicsBenchSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
int const kLinks = 20;
int const kSteps = 200;
float const kPitch = 0.5f;                    // distance between hinges
Vector3f const kLinkSize(0.4f, 0.1f, 0.1f); // along the chain, leaving gaps between links
int const kJointIterations = 20;              // the kit's solver iterations of a joint

Vector3f LinkCentre(int i)
{
    return Vector3f(kPitch * i + kPitch * 0.5f, 0.0f, 0.0f);
}

// The engine's chain: each link a box body with a hinge at its left end, to the link before or the world.
struct EngineChain
{
    std::vector<SInt32> objects;
    EngineChain()
    {
        Rigidbody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            Krelo::GameObject* link = CreateGameObject("Link", "Transform", nullptr);
            link->QueryComponent<Transform>()->SetPosition(LinkCentre(i));
            Rigidbody& body = AddBenchComponent<Rigidbody>(*link);
            AddBenchComponent<BoxCollider>(*link).SetSize(kLinkSize);
            body.SetMass(1.0f);
            body.SetAngularDrag(0.0f);
            HingeJoint& hinge = AddBenchComponent<HingeJoint>(*link);
            hinge.SetAxis(Vector3f(0, 0, 1));
            hinge.SetAnchor(Vector3f(-kPitch * 0.5f, 0, 0));
            hinge.SetConnectedBody(PPtr<Rigidbody>(previous));
            previous = &body;
            objects.push_back(link->GetInstanceID());
        }
    }
    ~EngineChain()
    {
        for (std::vector<SInt32>::reverse_iterator it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObject(Object::IDToPointer(*it));
    }
};

// The same chain on a plain Bullet world.
struct PlainChain
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape shape{btVector3(kLinkSize.x * 0.5f, kLinkSize.y * 0.5f, kLinkSize.z * 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges;

    PlainChain()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        btVector3 inertia;
        shape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kLinks; ++i)
        {
            Vector3f const c = LinkCentre(i);
            states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z))));
            bodies.emplace_back(new btRigidBody(1.0f, states.back().get(), &shape, inertia));
            world.addRigidBody(bodies.back().get());
            btTransform const here(btQuaternion::getIdentity(), btVector3(-kPitch * 0.5f, 0, 0));
            btTransform const there(btQuaternion::getIdentity(), i == 0 ? btVector3(0, 0, 0) : btVector3(kPitch * 0.5f, 0, 0));
            btRigidBody& other = i == 0 ? btTypedConstraint::getFixedBody() : *bodies[i - 1];
            hinges.emplace_back(new btHingeConstraint(*bodies.back(), other, here, there));
            hinges.back()->setOverrideNumSolverIterations(kJointIterations);
            world.addConstraint(hinges.back().get(), true);
        }
    }
    ~PlainChain()
    {
        for (std::unique_ptr<btHingeConstraint>& hinge : hinges)
            world.removeConstraint(hinge.get());
        for (std::unique_ptr<btRigidBody>& body : bodies)
            world.removeRigidBody(body.get());
    }
};

void BM_EngineHingeChain(benchmark::State& state)
{
    StartPhysicsEngine();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<EngineChain> chain(new EngineChain());
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            GetPhysicsManager()->FixedUpdate();
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineHingeChain)->Unit(benchmark::kMillisecond);

void BM_PlainBulletHingeChain(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<PlainChain> chain(new PlainChain());
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            chain->world.stepSimulation(0.02f, 0, 0.02f);
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainBulletHingeChain)->Unit(benchmark::kMillisecond);
} // namespace
