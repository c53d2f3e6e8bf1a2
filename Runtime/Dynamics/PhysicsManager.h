#pragma once

// The physics manager (global manager slot 10): owns the physics kit's SDK and its two scenes (the active
// one, simulated, and an inactive one that parks the bodies of inactive game objects), the world settings,
// the fixed step with the pose write-back and the reports, the interpolation between steps, and the scene
// queries scripts and other subsystems call.
//
// Queries (Raycast, RaycastTest, RaycastAll, SphereTest, CapsuleTest, OverlapSphere) look at every collider
// of the active scene, static or on a body, triggers included, whose game object's layer bit is in the
// mask. A distance of +infinity is unbounded. RaycastAll and OverlapSphere return buffers that the next call
// of the same query reuses: copy them first. Without a kit (it could not be created) every query finds
// nothing and the step does nothing.

#include "Platform/PhysicsKit/PhysicsSDK.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/DynamicsRecords.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LinkedList.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class Collider;
class PhysicMaterial;
class Rigidbody;
struct Ray;
namespace Krelo
{
class Component;
}

// A body between fixed steps (made and owned by its Rigidbody).
struct RigidbodyInterpolationInfo : public ListNode_
{
    Vector3f position;
    Quaternionf rotation;
    Rigidbody* body;
    int disabled; // skip until the next fixed step
};

class PhysicsManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit PhysicsManager(ObjectCreationMode mode);
    ~PhysicsManager() override;
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // One fixed step: sync, kit step, pose write-back, then the reports.
    virtual void FixedUpdate();
    // Interpolated and extrapolated bodies between fixed steps.
    virtual void DynamicUpdate();
    // Puts interpolated bodies back on their true poses before the first fixed step of a frame.
    void ResetInterpolatedTransformPosition();
    // After a level change: a new active scene when the old one is empty.
    void RecreateScene();

    Vector3f const& GetGravity() const { return m_Gravity; }
    void SetGravity(Vector3f const& gravity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float value);
    float GetBounceThreshold() const;
    void SetBounceThreshold(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);

    // Closest hit of the ray (unit direction) within distance; hit is written only on a hit.
    bool Raycast(Ray const& ray, float distance, RaycastHit& hit, int layerMask);
    bool RaycastTest(Ray const& ray, float distance, int layerMask);
    // Every hit, in the kit's order.
    std::vector<RaycastHit> const& RaycastAll(Ray const& ray, float distance, int layerMask);
    bool SphereTest(Vector3f const& centre, float radius, int layerMask);
    bool CapsuleTest(Vector3f const& start, Vector3f const& end, float radius, int layerMask);
    // Every collider whose shape overlaps the sphere, once each.
    std::vector<Collider*> const& OverlapSphere(Vector3f const& centre, float radius, int layerMask);
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // Bodies by hierarchy depth, for the pose write-back.
    void AddBody(int depth, ListNode_& node);
    List& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    void RegisterMaterial(PhysicMaterial& material);
    void SetupDefaultMaterial();
    void CleanupUnloadableMaterials();
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);

    void SetTransformMessageEnabled(bool enabled);

    static Quaternionf AngularVelocityToQuaternion(Vector3f const& w, float dt);

    // The kit's report objects record into these during the step.
    struct TriggerRecord
    {
        unsigned status;
        SInt32 trigger;
        SInt32 other;
    };
    struct ContactRecord
    {
        SInt32 thisCollider;
        SInt32 otherCollider;
        Vector3f point;
        Vector3f normal;
    };
    struct CollisionRecord
    {
        UInt32 events;
        SInt32 rigidbodyA;
        SInt32 rigidbodyB;
        SInt32 colliderA;
        SInt32 colliderB;
        Vector3f normalForceSum;
        Vector3f frictionForceSum;
        Vector3f relativeVelocity;
        int firstContact;
        int contactCount;
    };
    struct JointBreakRecord
    {
        float impulse;
        SInt32 joint;
    };
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_Triggers; }
    std::vector<JointBreakRecord>& GetJointBreakRecords() { return m_JointBreaks; }
    std::vector<CollisionRecord>& GetCollisionRecords() { return m_Collisions; }
    std::vector<ContactRecord>& GetContactRecords() { return m_Contacts; }

private:
    void CreateReports();
    void WriteBackPoses();
    // The step's reports as messages, in three steps: triggers, collisions, joint breaks.
    void DispatchReports();
    void DispatchTriggerReports();
    void DispatchCollisionReports();
    void DispatchJointBreaks();
    // A collision record as a side sees it, its objects looked up again; false when one is gone.
    bool ResolveCollision(CollisionRecord const& record, int side, Collision& collision);
    static Krelo::Component* CollisionReceiver(Collision const& collision, int side);

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    std::vector<Collider*> m_OverlapResults;
    std::vector<RaycastHit> m_RaycastAllResults;
    std::set<PPtr<PhysicMaterial>> m_Materials;
    std::vector<TriggerRecord> m_Triggers;
    std::vector<CollisionRecord> m_Collisions;
    std::vector<ContactRecord> m_Contacts;
    std::vector<JointBreakRecord> m_JointBreaks;
    std::vector<ContactPoint> m_ResolvedContacts;
    int m_SolverIterationCount;
    std::vector<int> m_QuietClasses;
    List m_InterpolatedBodies;
    List m_SortedBodies[64];
    std::unique_ptr<kit::TriggerReport> m_TriggerReport;
    std::unique_ptr<kit::ContactReport> m_ContactReport;
    std::unique_ptr<kit::JointBreakReport> m_JointBreakReport;
};

PhysicsManager& GetPhysicsManagerRef();

// The kit objects; null when the kit could not be created.
kit::SDK* GetDynamicsSDK();
kit::Scene* GetDynamicsScene();
kit::Scene* GetInactiveDynamicsScene();

// How the manager makes the kit (tests replace it); null with a reason when it cannot.
typedef std::unique_ptr<kit::SDK> (*PhysicsKitFactory)(kit::OutputStream* output, std::string* reason);
void SetPhysicsKitFactory(PhysicsKitFactory factory);

// The physics hooks of the player loop; entries already installed are kept.
void InstallPhysicsHooks();

// Pose conversions between the engine and the kit.
kit::Pose MakeKitPose(Vector3f const& position, Quaternionf const& rotation);

// True for finite values; otherwise logs "<call>: ... not finite" for the given call and answers false.
bool CheckFiniteArgument(float value, char const* call);
bool CheckFiniteArgument(Vector3f const& value, char const* call);
bool CheckFiniteArgument(Quaternionf const& value, char const* call);
