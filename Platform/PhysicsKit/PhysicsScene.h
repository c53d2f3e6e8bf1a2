#pragma once

// A kit scene: a Bullet dynamics world with the kit's filtering, materials, reports and queries.
//
// - Simulate(dt) advances exactly dt in one step on the calling thread, then calls the reports: triggers
//   by diffing the overlapping (trigger, shape) pairs of consecutive steps, contacts by actor pair with the
//   start, end and touch events that the two actors' groups ask for (SetActorGroupPairFlags). A pair whose
//   actors are both asleep or static keeps its state and reports nothing.
// - Filtering: a pair of shapes collides when their groups' collision flag is set and the pair is not
//   ignored. Actors with several solid shapes are filtered as a whole: they meet when any two of their
//   shapes may. Static and kinematic actors meet only dynamic ones; triggers need a body on one side.
// - Queries look at every shape, triggers included, whose group bit is in the group mask. A distance of
//   the largest float reaches everything in the scene.
// - Joints: made from a descriptor of their form (null when it names no body); a joint whose force or
//   torque passed its break limits in a step is reported after the step's contacts, and released when the
//   report answers true.
// - Wheels: each wheel shape's suspension and tyre impulses are applied before the step (Wheel).
// - Materials: index 0 is the default material; each new contact point combines the two shapes'
//   materials (friction from the dynamic friction; the higher combine mode of the two applies).

#include "Platform/PhysicsKit/KitTypes.h"
#include "Platform/PhysicsKit/PhysicsJoint.h"
#include "Platform/PhysicsKit/PhysicsMaterial.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;

namespace kit
{
class SDK;

struct SceneDesc
{
    Vector3f gravity{0.0f, 0.0f, 0.0f};
};

class Scene
{
public:
    ~Scene();

    SDK& GetSDK() const { return *m_SDK; }

    Actor* CreateActor(ActorDesc const& desc);
    // Releases the actor with its shapes.
    void ReleaseActor(Actor& actor);
    int GetNbActors() const { return static_cast<int>(m_Actors.size()); }
    // Actors with a body.
    int GetNbDynamicActors() const;
    // Shapes of static actors.
    int GetNbStaticShapes() const;

    Joint* CreateJoint(RevoluteJointDesc const& desc);
    Joint* CreateJoint(D6JointDesc const& desc);
    Joint* CreateJoint(DistanceJointDesc const& desc);
    void ReleaseJoint(Joint& joint);
    int GetNbJoints() const { return static_cast<int>(m_Joints.size()); }
    void SetUserJointBreakReport(JointBreakReport* report) { m_JointBreakReport = report; }
    JointBreakReport* GetUserJointBreakReport() const { return m_JointBreakReport; }

    // Materials: the default (index 0) exists from the start and cannot be released.
    Material* CreateMaterial(MaterialDesc const& desc);
    void ReleaseMaterial(Material& material);
    // Null for an index that names no material.
    Material* GetMaterialFromIndex(int index) const;

    void SetGravity(Vector3f const& gravity);
    Vector3f GetGravity() const { return m_Gravity; }

    // One step of dt seconds, then the reports.
    void Simulate(float dt);

    void SetUserTriggerReport(TriggerReport* report) { m_TriggerReport = report; }
    TriggerReport* GetUserTriggerReport() const { return m_TriggerReport; }
    void SetUserContactReport(ContactReport* report) { m_ContactReport = report; }
    ContactReport* GetUserContactReport() const { return m_ContactReport; }

    // Report flags (ContactEvents) of a pair of actor groups (0..31).
    void SetActorGroupPairFlags(int group0, int group1, unsigned flags);
    unsigned GetActorGroupPairFlags(int group0, int group1) const;
    // Whether shapes of the two groups collide (default true).
    void SetGroupCollisionFlag(int group0, int group1, bool collide);
    bool GetGroupCollisionFlag(int group0, int group1) const;
    // ShapePairFlags of two shapes.
    void SetShapePairFlags(Shape& a, Shape& b, unsigned flags);
    unsigned GetShapePairFlags(Shape& a, Shape& b) const;

    // Closest hit; false when none.
    bool RaycastClosestShape(Ray const& ray, RaycastHit& hit, unsigned groups, float maxDistance) const;
    bool RaycastAnyShape(Ray const& ray, unsigned groups, float maxDistance) const;
    // Every hit, in no particular order; returns the number reported.
    int RaycastAllShapes(Ray const& ray, RaycastReport& report, unsigned groups, float maxDistance) const;
    bool CheckOverlapSphere(Vector3f const& centre, float radius, unsigned groups) const;
    bool CheckOverlapCapsule(Vector3f const& a, Vector3f const& b, float radius, unsigned groups) const;
    // Shapes whose world bounds meet the sphere, in batches.
    void OverlapSphereShapes(Vector3f const& centre, float radius, ShapesReport& report, unsigned groups) const;

    // For the kit's own parts.
    btDiscreteDynamicsWorld& GetWorld() const { return *m_World; }
    // Visits every shape (the solid shapes of an actor, a trigger shape) whose collision object's bounds the
    // segment from..to meets, widened by the half extents for a sweep, in the broadphase's order, until the
    // visitor answers false.
    class ShapeVisitor
    {
    public:
        virtual ~ShapeVisitor() {}
        virtual bool Visit(Shape& shape) = 0;
    };
    void VisitShapesAlong(Vector3f const& from, Vector3f const& to, Vector3f const& halfExtents,
                          ShapeVisitor& visitor) const;
    bool ShapesCollide(Shape const& a, Shape const& b) const;
    bool ObjectsMeet(btCollisionObject const& a, btCollisionObject const& b) const;
    // Whether the shape, made with the serial, is still one of the scene's (the pointer is not read
    // unless it is).
    bool HasShape(Shape const* shape, UInt64 serial) const;
    // Forgets the reported state of pairs with the shape or actor before it goes.
    void ForgetShape(Shape const& shape);
    void ForgetActor(Actor const& actor);
    float GetTouchDistance() const;
    // Wheels step before the world, in the order their shapes were made.
    void AddWheel(Wheel& wheel) { m_Wheels.push_back(&wheel); }

private:
    friend class SDK;
    Scene(SDK& sdk, SceneDesc const& desc);
    // The world's objects in the order of their actors' and shapes' serials.
    void SortObjects();
    void ReportTriggers();
    void ReportContacts(float dt);
    void ReportJointBreaks();
    template <class Desc> Joint* MakeJoint(JointType type, Desc const& desc);
    float RayLength(Ray const& ray, float maxDistance) const;

    // Pairs are ordered by the creation serials of their parts: reports come in the same order on every
    // run, whatever addresses the heap gave the shapes and actors.
    struct TriggerPair
    {
        Shape* trigger;
        Shape* other;
        bool operator<(TriggerPair const& o) const;
        bool operator==(TriggerPair const& o) const { return trigger == o.trigger && other == o.other; }
    };
    struct ContactEntry
    {
        Actor* first;
        Actor* second;
        int manifold;
        bool operator<(ContactEntry const& o) const;
    };
    struct TouchingPair
    {
        Actor* first;
        Actor* second;
        bool operator<(TouchingPair const& o) const;
    };

    SDK* m_SDK;
    std::unique_ptr<btCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btConstraintSolver> m_Solver;
    std::unique_ptr<btOverlapFilterCallback> m_Filter;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::vector<Actor*> m_Actors;
    std::vector<Joint*> m_Joints;
    std::vector<Wheel*> m_Wheels;
    JointBreakReport* m_JointBreakReport = nullptr;
    std::vector<std::unique_ptr<Material>> m_Materials;
    Vector3f m_Gravity;
    TriggerReport* m_TriggerReport = nullptr;
    ContactReport* m_ContactReport = nullptr;
    unsigned m_GroupPairFlags[32][32];
    unsigned m_GroupCollision[32];
    std::set<std::pair<Shape const*, Shape const*>> m_IgnoredPairs;
    // Reused from step to step.
    std::vector<TriggerPair> m_Triggers;
    std::vector<TriggerPair> m_PreviousTriggers;
    std::vector<ContactEntry> m_Entries;
    std::vector<TouchingPair> m_Touching;
    std::vector<TouchingPair> m_PreviousTouching;
    std::vector<ContactPoint> m_Points;

    void EndTouch(TouchingPair const& gone);
};
} // namespace kit
