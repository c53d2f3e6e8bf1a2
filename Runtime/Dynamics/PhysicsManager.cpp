// The physics manager: kit start-up and shutdown, world settings, the fixed step, interpolation, the
// reports' recording and dispatch, and the scene queries.
//
// Sections (each marked "[SECTION] name" below):
//   The kit, its reports and the queries' collectors
//   The kit's scenes and poses
//   Construction, start-up and the report objects
//   World settings, bodies and materials
//   The fixed step and the pose write-back
//   The reports as messages
//   Interpolation and the scene's replacement
//   Scene queries
//   The stored form

#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsShape.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollisionData.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// [SECTION] The kit, its reports and the queries' collectors

namespace
{
// Kit errors as engine errors; warnings are dropped.
class ErrorStream : public kit::OutputStream
{
public:
    // Receives the kit's errors through CreateKit, which hands gErrorStream to the kit. The kit's
    // own file and line travel with the message, so the log points at the kit's source and not at
    // this handler.
    void ReportError(int code, char const* message, char const* file, int line) override
    {
        if (code == kit::kErrorWarning)
            return;
        DebugStringToFile(message, 0, file, line, kModeError);
    }
    void Print(char const* message) override { DebugStringToFile(message, 0, __FILE__, __LINE__, kModeLog); }
};

// Passed by address to the kit factory, so it must exist for as long as the kit may report. Static
// storage gives it that lifetime.
ErrorStream gErrorStream;
// The skin width a new manager gives the kit.
constexpr float kManagerSkinWidth = 0.01f;
// Records one step holds without growing.
constexpr size_t kReservedRecords = 64;
// Owns the kit. The two scene pointers below are plain pointers to scenes the kit made, so
// CleanupClass must null them when it resets this one. A null kit or scene means that physics is
// off, and callers test for it before use.
std::unique_ptr<kit::SDK> gPhysicsSDK;
kit::Scene* gPhysicsScene = nullptr;
kit::Scene* gInactivePhysicsScene = nullptr;

// The default factory. It returns null when the kit can't be made and leaves the cause in reason,
// which InitializeClass puts into its error message.
std::unique_ptr<kit::SDK> CreateKit(kit::OutputStream* output, std::string* reason)
{
    kit::SDKDesc desc;
    desc.hwPageSize = 65536;
    desc.hwPageMax = 256;
    desc.hwConvexMax = 2048;
    desc.flags = 0;
    return kit::CreatePhysicsSDK(kit::kSDKVersion, desc, output, reason);
}
// The factory InitializeClass calls. It is never null, since SetPhysicsKitFactory puts CreateKit
// back when it is given null.
PhysicsKitFactory gKitFactory = &CreateKit;

float const kLargestFloat = std::numeric_limits<float>::max();

// Turns an unlimited query distance into the largest finite float, so the kit gets a finite length
// for it. Other values pass unchanged: 100 stays 100.
float KitDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? kLargestFloat : distance;
}

// Relies on each shape's userData holding either null or a pointer stored as Collider*, because
// the cast from void* checks nothing. Returns null for a null shape and for a shape without a
// collider, so callers have to allow for both.
Collider* ColliderOf(kit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Stands in for a pointer in the step's records; 0 means that there was no object. Resolve is the
// way back and turns 0 into null again.
SInt32 IDOf(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Looks up a recorded ID at the time of delivery. An object destroyed since the step gives null
// where a stored pointer would dangle. The class check comes before the cast, so an ID that names
// an object of another class gives null too.
template <class T> T* Resolve(SInt32 id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

// Copies a kit hit into the engine's form. The collider can be null when the shape carries none,
// while the other fields are still filled in.
void FillHit(kit::RaycastHit const& kitHit, RaycastHit& hit)
{
    hit.point = kitHit.worldImpact;
    hit.normal = kitHit.worldNormal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
    hit.collider = ColliderOf(kitHit.shape);
}

kit::Ray KitRay(Ray const& ray)
{
    kit::Ray r;
    r.origin = ray.origin;
    r.direction = ray.direction;
    return r;
}

// The kit's reports record, by instance ID, what the dispatch delivers after the step.
class TriggerMessage : public kit::TriggerReport
{
public:
    explicit TriggerMessage(PhysicsManager& manager) : m_Manager(manager) {}
    // Runs during Simulate, so it only appends a record and sends nothing. DispatchTriggerReports
    // turns the status into enter, exit or stay once the poses are written back.
    void OnTrigger(kit::Shape& trigger, kit::Shape& other, unsigned status) override
    {
        m_Manager.GetTriggerRecords().push_back({status, IDOf(ColliderOf(&trigger)), IDOf(ColliderOf(&other))});
    }

private:
    PhysicsManager& m_Manager;
};

class ContactMessage : public kit::ContactReport
{
public:
    explicit ContactMessage(PhysicsManager& manager) : m_Manager(manager) {}
    // Flattens one touching pair into a CollisionRecord plus its points, which go into the
    // manager's shared contact list. A body or collider that is absent is stored as ID 0, which
    // ResolveCollision accepts as "none" and tells apart from an object that has since been
    // destroyed.
    void OnContactNotify(kit::ContactPair const& pair, unsigned events) override
    {
        std::vector<PhysicsManager::ContactRecord>& contacts = m_Manager.GetContactRecords();
        PhysicsManager::CollisionRecord record;
        record.events = events;
        kit::Actor* a = pair.actors[0];
        kit::Actor* b = pair.actors[1];
        record.rigidbodyA = IDOf(static_cast<Rigidbody*>(a->userData));
        record.rigidbodyB = IDOf(static_cast<Rigidbody*>(b->userData));
        // The pair as a whole names the first shape of each actor, or 0 for an actor without
        // shapes. For an actor with several shapes, the one that really touched is in the contact
        // points below, where each point names its own two shapes.
        record.colliderA = a->GetShapes().empty() ? 0 : IDOf(ColliderOf(a->GetShapes()[0]));
        record.colliderB = b->GetShapes().empty() ? 0 : IDOf(ColliderOf(b->GetShapes()[0]));
        record.normalForceSum = pair.sumNormalForce;
        record.frictionForceSum = pair.sumFrictionForce;
        // The velocities the bodies met with, before the step's solver changed them.
        record.relativeVelocity = a->GetLinearVelocityBeforeStep() - b->GetLinearVelocityBeforeStep();
        // Taken before the points are added, so it is the index of this pair's first point. If the
        // first pair of a step has 3 points and the second has 2, their records hold start 0 with
        // count 3 and start 3 with count 2. The record stores an index and not a pointer because
        // the list may reallocate as it grows.
        record.firstContact = static_cast<int>(contacts.size());
        record.contactCount = pair.pointCount;
        for (int i = 0; i < pair.pointCount; ++i)
        {
            kit::ContactPoint const& point = pair.points[i];
            contacts.push_back({IDOf(ColliderOf(point.shape0)), IDOf(ColliderOf(point.shape1)), point.point, point.normal});
        }
        m_Manager.GetCollisionRecords().push_back(record);
    }

private:
    PhysicsManager& m_Manager;
};

// A broken joint: its component loses the kit joint, which the kit then releases.
class BrokenJointMessage : public kit::JointBreakReport
{
public:
    explicit BrokenJointMessage(PhysicsManager& manager) : m_Manager(manager) {}
    // The component drops its kit joint at once, while the message and the removal of the
    // component wait for DispatchJointBreaks. A joint without an owner is recorded with ID 0,
    // which the dispatch resolves to null and passes over.
    bool OnJointBreak(float impulse, kit::Joint& joint) override
    {
        Joint* owner = static_cast<Joint*>(joint.userData);
        if (owner != nullptr)
            owner->KitJointBroke();
        m_Manager.GetJointBreakRecords().push_back({impulse, IDOf(owner)});
        return true;
    }

private:
    PhysicsManager& m_Manager;
};

// Exact sphere overlaps of the kit's candidates, into the manager's buffer.
class CollideShapesReport : public kit::ShapesReport
{
public:
    CollideShapesReport(std::vector<Collider*>& out, Vector3f const& centre, float radius)
        : m_Out(out), m_Centre(centre), m_Radius(radius)
    {
    }
    bool OnEvent(int count, kit::Shape* const* shapes) override
    {
        // Reserves for the largest possible result, since each candidate adds at most one entry. A
        // candidate is dropped when the exact sphere test fails or when its shape has no collider.
        m_Out.reserve(m_Out.size() + count);
        for (int i = 0; i < count; ++i)
            if (shapes[i]->CheckOverlapSphere(m_Centre, m_Radius))
                if (Collider* collider = ColliderOf(shapes[i]))
                    m_Out.push_back(collider);
        return true;
    }

private:
    std::vector<Collider*>& m_Out;
    Vector3f m_Centre;
    float m_Radius;
};

class RaycastCollector : public kit::RaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& out) : m_Out(out) {}
    // Hits are appended in the order the kit reports them; nothing here sorts them by distance.
    bool OnHit(kit::RaycastHit const& kitHit) override
    {
        RaycastHit hit;
        FillHit(kitHit, hit);
        m_Out.push_back(hit);
        return true;
    }

private:
    std::vector<RaycastHit>& m_Out;
};

// Makes the active scene and, the first time only, the inactive one. RecreateScene calls this
// again after releasing just the active scene, so the inactive scene must survive a second call.
// The gravity set here is the default; the manager's own value follows in AwakeFromLoad.
void CreateDynamicsScene()
{
    kit::SceneDesc desc;
    desc.gravity = Vector3f(0.0f, -9.81f, 0.0f);
    if (gInactivePhysicsScene == nullptr)
        gInactivePhysicsScene = gPhysicsSDK->CreateScene(desc);
    gPhysicsScene = gPhysicsSDK->CreateScene(desc);
    gPhysicsScene->SetGravity(desc.gravity);
    // Contact reports by actor group: none, start and end of touch, and touch as well.
    unsigned const flags[3] = {0, kit::kNotifyOnStartTouch | kit::kNotifyOnEndTouch,
                               kit::kNotifyOnStartTouch | kit::kNotifyOnEndTouch | kit::kNotifyOnTouch};
    // A pair gets the union of what its two groups ask for, so the more demanding group decides.
    // Group 0 with group 0 reports nothing, 0 with 1 reports start and end, and 0 with 2 reports
    // start, end and touch. The table is symmetric, so the order of the two groups doesn't matter.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            gPhysicsScene->SetActorGroupPairFlags(i, j, flags[i] | flags[j]);
    // Layer 3 does not collide with itself.
    gPhysicsScene->SetGroupCollisionFlag(3, 3, false);
    // Materials 1 (the default description) and 2 (no friction, for wheels).
    kit::MaterialDesc material;
    // The order of the two calls matters, as materials are addressed by index. The second reuses
    // the same description with one more flag. Index 0 is not created here; SetupDefaultMaterial
    // loads values into it.
    gPhysicsScene->CreateMaterial(material);
    material.flags |= kit::kMaterialDisableFriction;
    gPhysicsScene->CreateMaterial(material);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] The kit's scenes and poses

kit::SDK* GetDynamicsSDK()
{
    // Null before InitializeClass has made the kit, after a failed start and after CleanupClass.
    return gPhysicsSDK.get();
}

kit::Scene* GetDynamicsScene()
{
    // Ask again instead of keeping the pointer: RecreateScene releases this scene and puts another
    // in its place.
    return gPhysicsScene;
}

kit::Scene* GetInactiveDynamicsScene()
{
    return gInactivePhysicsScene;
}

// Takes effect the next time InitializeClass makes a kit; one that already exists is left alone.
// Passing null goes back to CreateKit.
void SetPhysicsKitFactory(PhysicsKitFactory factory)
{
    gKitFactory = factory != nullptr ? factory : &CreateKit;
}

kit::Pose MakeKitPose(Vector3f const& position, Quaternionf const& rotation)
{
    kit::Pose pose;
    pose.position = position;
    pose.rotation = rotation;
    return pose;
}

// Guards the setters: on false the caller returns before it changes any state, so the old value
// stays in force. The name in call only serves the error message.
bool CheckFiniteArgument(float value, char const* call)
{
    if (std::isfinite(value))
        return true;
    ErrorString(Format("%s: the value is not finite (NaN or infinity) and was ignored", call));
    return false;
}

bool CheckFiniteArgument(Vector3f const& value, char const* call)
{
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
        return true;
    ErrorString(Format("%s: the vector is not finite (NaN or infinity) and was ignored", call));
    return false;
}

bool CheckFiniteArgument(Quaternionf const& value, char const* call)
{
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w))
        return true;
    ErrorString(Format("%s: the rotation is not finite (NaN or infinity) and was ignored", call));
    return false;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction, start-up and the report objects

PhysicsManager::PhysicsManager(ObjectCreationMode mode)
    : GlobalGameManager(mode), m_Gravity(0.0f, -9.81f, 0.0f), m_CachedDefaultMaterial(nullptr),
      m_SolverIterationCount(6)
{
    // The skin width is a parameter of the whole kit and not of this manager, so constructing a
    // manager overwrites the value in use. It waits for a scene, because without one there may be
    // no kit to write to.
    if (gPhysicsScene != nullptr)
        gPhysicsSDK->SetParameter(kit::kSkinWidth, kManagerSkinWidth);
    // m_DefaultMaterial has no stored value yet at this point, so this gives the cached pointer
    // and the scene's material 0 a defined state. AwakeFromLoad repeats it once loading has filled
    // the field in.
    SetupDefaultMaterial();
    CreateReports();
    // Collects the classes that SetTransformMessageEnabled silences while physics itself moves
    // Transforms: the collider classes found here, and Rigidbody.
    Object::FindAllDerivedClasses(ClassID(Collider), &m_QuietClasses, false);
    m_QuietClasses.push_back(ClassID(Rigidbody));
    // The step's records keep their storage; room for a busy step from the start
    m_Triggers.reserve(kReservedRecords);
    m_Collisions.reserve(kReservedRecords);
    m_Contacts.reserve(kReservedRecords);
    m_ResolvedContacts.reserve(kReservedRecords);
}

PhysicsManager::~PhysicsManager()
{
    // The list nodes belong to the bodies, as AddBody takes them by reference. Clearing the lists
    // unlinks the nodes before the lists themselves are destroyed.
    m_InterpolatedBodies.clear();
    for (List& list : m_SortedBodies)
        list.clear();
    if (gPhysicsScene != nullptr)
    {
        // Detaches a report only if it is still this manager's. When a newer manager has already
        // installed its own in CreateReports, those must stay connected after the older one is
        // destroyed.
        if (gPhysicsScene->GetUserTriggerReport() == m_TriggerReport.get())
            gPhysicsScene->SetUserTriggerReport(nullptr);
        if (gPhysicsScene->GetUserContactReport() == m_ContactReport.get())
            gPhysicsScene->SetUserContactReport(nullptr);
        if (gPhysicsScene->GetUserJointBreakReport() == m_JointBreakReport.get())
            gPhysicsScene->SetUserJointBreakReport(nullptr);
    }
}

void PhysicsManager::InitializeClass()
{
    // Lets stored data that uses the first spelling load into the field Transfer names with the
    // second. It is registered ahead of the kit's creation, so it holds even if the kit can't be
    // made.
    SafeBinaryRead::RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // A second call keeps the existing kit and scenes and goes straight on to the hooks. When
    // creation fails, the return below skips the hooks as well.
    if (gPhysicsSDK == nullptr)
    {
        std::string reason;
        gPhysicsSDK = gKitFactory(&gErrorStream, &reason);
        if (gPhysicsSDK == nullptr)
        {
            // Physics stays off: no scene is made and every physics operation finds no kit.
            DebugStringToFile(Format("Couldn't load physics: the physics kit could not be created (%s)",
                                     reason.empty() ? "no reason given" : reason.c_str()),
                              0, __FILE__, __LINE__, kModeError);
            return;
        }
        CreateDynamicsScene();
    }
    InstallPhysicsHooks();
}

// Takes physics down in dependency order. The reports are detached first, since they belong to a
// manager that may be destroyed separately, then the controllers are released while the kit still
// exists, and the kit goes last. Nulling the scene pointers afterwards makes later checks, such as
// those in ~PhysicsManager, skip the scene.
void PhysicsManager::CleanupClass()
{
    if (gPhysicsSDK == nullptr)
        return;
    if (gPhysicsScene != nullptr)
    {
        gPhysicsScene->SetUserTriggerReport(nullptr);
        gPhysicsScene->SetUserContactReport(nullptr);
        gPhysicsScene->SetUserJointBreakReport(nullptr);
    }
    CharacterController::ReleaseAllControllers();
    gPhysicsSDK.reset();
    gPhysicsScene = nullptr;
    gInactivePhysicsScene = nullptr;
}

// Makes new report objects bound to this manager and connects them to the active scene, replacing
// whatever was connected there. RecreateScene needs this call because a new scene starts without
// them. Without a scene the objects are still made but stay unconnected.
void PhysicsManager::CreateReports()
{
    m_TriggerReport.reset(new TriggerMessage(*this));
    m_ContactReport.reset(new ContactMessage(*this));
    m_JointBreakReport.reset(new BrokenJointMessage(*this));
    if (gPhysicsScene != nullptr)
    {
        gPhysicsScene->SetUserTriggerReport(m_TriggerReport.get());
        gPhysicsScene->SetUserContactReport(m_ContactReport.get());
        gPhysicsScene->SetUserJointBreakReport(m_JointBreakReport.get());
    }
}

// Restores the manager's own fields and the skin width. The scene's gravity is not touched here;
// AwakeFromLoad hands m_Gravity to the scene.
void PhysicsManager::Reset()
{
    Super::Reset();
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_SolverIterationCount = 6;
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->SetParameter(kit::kSkinWidth, kManagerSkinWidth);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer only fills in m_Gravity, so this is where a loaded value reaches the scene.
    if (gPhysicsScene != nullptr)
        gPhysicsScene->SetGravity(m_Gravity);
    // The material work waits until a physics manager is registered in the context. Until then
    // only the gravity is applied.
    if (GetManagerFromContext(ManagerContext::kPhysicsManager) != nullptr)
    {
        SetupDefaultMaterial();
        CleanupUnloadableMaterials();
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] World settings, bodies and materials

void PhysicsManager::SetGravity(Vector3f const& gravity)
{
    if (!CheckFiniteArgument(gravity, "Physics.gravity"))
        return;
    m_Gravity = gravity;
    if (gPhysicsScene != nullptr)
        gPhysicsScene->SetGravity(gravity);
    SetDirty();
}

namespace
{
// Without a kit (the data tools) a parameter reads as a new kit's, the skin width as the manager sets it,
// so stored managers carry working values.
float ReadParameter(int parameter)
{
    // The getters below and Transfer read the kit directly, so the kit holds the only copy of
    // these values and the manager has no fields for them.
    if (gPhysicsSDK != nullptr)
        return gPhysicsSDK->GetParameter(parameter);
    return parameter == kit::kSkinWidth ? kManagerSkinWidth : kit::SDK::DefaultParameter(parameter);
}

// Without a kit the value is dropped, as there is nowhere else to keep it.
void WriteParameter(int parameter, float value)
{
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->SetParameter(parameter, value);
}
} // namespace

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return ReadParameter(kit::kSkinWidth);
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    if (!CheckFiniteArgument(value, "Physics.minPenetrationForPenalty"))
        return;
    WriteParameter(kit::kSkinWidth, value);
    SetDirty();
}

// The kit holds the threshold with the opposite sign. SetBounceThreshold(2) stores -2, and this
// returns 2 again. Transfer applies the same change of sign.
float PhysicsManager::GetBounceThreshold() const
{
    return -ReadParameter(kit::kBounceThreshold);
}

void PhysicsManager::SetBounceThreshold(float value)
{
    if (!CheckFiniteArgument(value, "Physics.bounceThreshold"))
        return;
    WriteParameter(kit::kBounceThreshold, -value);
    SetDirty();
}

// The kit holds the square of the speed, so the setter squares and this takes the root: 0.5 is
// stored as 0.25 and read back as 0.5. The angular pair works the same way.
float PhysicsManager::GetSleepVelocity() const
{
    return std::sqrt(ReadParameter(kit::kDefaultSleepLinVelSquared));
}

void PhysicsManager::SetSleepVelocity(float value)
{
    if (!CheckFiniteArgument(value, "Physics.sleepVelocity"))
        return;
    WriteParameter(kit::kDefaultSleepLinVelSquared, value * value);
    SetDirty();
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return std::sqrt(ReadParameter(kit::kDefaultSleepAngVelSquared));
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    if (!CheckFiniteArgument(value, "Physics.sleepAngularVelocity"))
        return;
    WriteParameter(kit::kDefaultSleepAngVelSquared, value * value);
    SetDirty();
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return ReadParameter(kit::kMaxAngularVelocity);
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    if (!CheckFiniteArgument(value, "Physics.maxAngularVelocity"))
        return;
    WriteParameter(kit::kMaxAngularVelocity, value);
    SetDirty();
}

// Keeps the count within 1 to 100: 0 becomes 1 and 250 becomes 100. Transfer applies the same
// limits to stored values.
void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = std::max(1, std::min(100, count));
    SetDirty();
}

// Files a body under its depth in the hierarchy, so that WriteBackPoses, which walks the lists in
// index order, moves parents before their children. Depths 0 to 62 have a list of their own.
// Everything deeper shares list 63, where the order is that of insertion, so a child there may be
// written before its parent.
void PhysicsManager::AddBody(int depth, ListNode_& node)
{
    int index = depth;
    if (depth > 62)
    {
        index = 63;
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    }
    m_SortedBodies[index].push_back(node);
}

void PhysicsManager::RegisterMaterial(PhysicMaterial& material)
{
    // The set refuses duplicates, and registering a material again does not mark the manager as
    // changed.
    if (m_Materials.insert(PPtr<PhysicMaterial>(&material)).second)
        SetDirty();
}

// A null reference is allowed: SetupDefaultMaterial then falls back to its built-in friction
// values.
void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    SetupDefaultMaterial();
    SetDirty();
}

// Resolves the reference into the cached pointer, even without a scene, and then updates the kit.
// A default material copies its own values over; with none, material 0 gets a friction of 0.6 for
// both the moving and the resting case. Call it again after the reference or the scene changes.
void PhysicsManager::SetupDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (gPhysicsScene == nullptr)
        return;
    if (m_CachedDefaultMaterial != nullptr)
    {
        m_CachedDefaultMaterial->CopyMaterialToDefault();
        return;
    }
    kit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    gPhysicsScene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

// Drops registered materials whose ID no longer leads to an object. erase returns the next
// element, so the iterator only advances by itself when nothing was removed.
void PhysicsManager::CleanupUnloadableMaterials()
{
    for (std::set<PPtr<PhysicMaterial>>::iterator it = m_Materials.begin(); it != m_Materials.end();)
    {
        if (Object::IDToPointer(it->GetInstanceID()) == nullptr)
        {
            it = m_Materials.erase(it);
            SetDirty();
        }
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The fixed step and the pose write-back

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    // A negative ID means that the message has no number yet, so there is nothing to switch.
    if (kTransformChanged.messageID < 0)
        return;
    // Each call with false must be followed by one with true. Otherwise the colliders and bodies
    // would stop hearing of Transform changes made by anyone else.
    for (int classID : m_QuietClasses)
        Krelo::GetMessageHandler().SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
}

// Runs one fixed step in a set order. Start poses are saved before Simulate, since the bodies
// report their new poses afterwards. Messages go out last, when the Transforms hold the step's
// result and the physics components listen again, so a receiver that moves an object is noticed.
void PhysicsManager::FixedUpdate()
{
    if (gPhysicsScene == nullptr)
        return;
    // 1. Interpolated bodies keep the pose they start the step with.
    for (List::iterator it = m_InterpolatedBodies.begin(); it != m_InterpolatedBodies.end(); ++it)
    {
        RigidbodyInterpolationInfo& info = static_cast<RigidbodyInterpolationInfo&>(*it);
        // Clears the mark that makes DynamicUpdate skip a body, so a skip lasts until the next
        // step at most. This applies to extrapolated bodies too, while only interpolated ones need
        // the saved start pose.
        info.disabled = 0;
        if (info.body->GetInterpolation() == Rigidbody::kInterpolate)
        {
            info.position = info.body->GetPosition();
            info.rotation = info.body->GetRotation();
        }
    }
    // 2. The kit's step; its reports record.
    TimeManager* time = GetTimeManager();
    // Falls back to a step of 0.02 seconds when there is no time manager.
    gPhysicsScene->Simulate(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
    // 3.-5. Poses back to the Transforms, parents first, without telling the physics components.
    SetTransformMessageEnabled(false);
    WriteBackPoses();
    SetTransformMessageEnabled(true);
    // 6. The messages.
    DispatchReports();
}

// Copies the kit's poses to the Transforms, list by list from the shallowest depth. A parent's
// move would carry along a child that had already been placed, so the child has to come second.
void PhysicsManager::WriteBackPoses()
{
    for (List& list : m_SortedBodies)
    {
        for (List::iterator it = list.begin(); it != list.end();)
        {
            Rigidbody* body = static_cast<ListNode<Rigidbody*>&>(*it).GetData();
            // Advances before the body is handled, so the loop survives if the current node leaves
            // the list during the work below.
            ++it;
            kit::Actor* actor = body->GetActor();
            // Skips bodies without an actor, sleeping ones, and those whose pose comes from the
            // Transform, for which a write-back would go against the source.
            if (actor == nullptr || actor->IsSleeping() || body->IsTransformDriven())
                continue;
            kit::Pose const pose = actor->GetGlobalPose();
            // One NaN or infinity among the seven numbers is enough to keep the whole pose from
            // the Transform; the body then recovers by itself and the loop goes on with the next
            // one.
            bool const finite = std::isfinite(pose.position.x) && std::isfinite(pose.position.y) &&
                                std::isfinite(pose.position.z) && std::isfinite(pose.rotation.x) &&
                                std::isfinite(pose.rotation.y) && std::isfinite(pose.rotation.z) &&
                                std::isfinite(pose.rotation.w);
            if (!finite)
            {
                body->RecoverFromNonFinitePose();
                continue;
            }
            // A body at rest that the step left exactly where its Transform has it tells no renderer of a
            // change. An interpolated body always does: its renderers last heard of the pose between steps,
            // which ResetInterpolatedTransformPosition took back without telling them.
            Transform* transform = body->QueryComponent<Transform>();
            if (transform != nullptr && body->GetInterpolationInfo() != nullptr)
                transform->SetPositionAndRotationSafe(pose.position, pose.rotation);
            else if (transform != nullptr)
                transform->SetPositionAndRotationSafeIfChanged(pose.position, pose.rotation);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The reports as messages

void PhysicsManager::DispatchReports()
{
    // Receivers may destroy what the later reports name: destruction waits until all are sent.
    SetDisableImmediateDestruction(true);
    // 1. Triggers, to both sides.
    DispatchTriggerReports();
    // 2. Collisions, to both parties.
    DispatchCollisionReports();
    // 3. Joint breaks: the message, then the joint goes.
    DispatchJointBreaks();
    SetDisableImmediateDestruction(false);
}

void PhysicsManager::DispatchTriggerReports()
{
    // To the trigger with the other collider, then to the other's body (or collider).
    for (size_t i = 0; i < m_Triggers.size(); ++i)
    {
        // A copy, because a receiver runs arbitrary code during the loop and a reference into the
        // list would dangle if the list grew.
        TriggerRecord const record = m_Triggers[i];
        // Any status other than entered or left counts as stay.
        MessageIdentifier const& message =
            record.status == kit::kTriggerEntered ? kEnterTrigger
            : record.status == kit::kTriggerLeft  ? kExitTrigger
                                                  : kStayTrigger;
        Collider* trigger = Resolve<Collider>(record.trigger);
        Collider* other = Resolve<Collider>(record.other);
        if (trigger == nullptr || other == nullptr || trigger->GetGameObjectPtr() == nullptr ||
            other->GetGameObjectPtr() == nullptr)
            continue;
        Rigidbody* body = other->GetRigidbody();
        // The second receiver is chosen before the first message goes out, while other is known to
        // exist, and is kept as an ID because that message may destroy it.
        SInt32 const receiver = body != nullptr ? body->GetInstanceID() : other->GetInstanceID();
        MessageData data;
        data.SetData(other, typeid(Collider*).name());
        trigger->SendMessageAny(message, data);
        // The first receiver may have destroyed either side.
        Krelo::Component* second = Resolve<Krelo::Component>(receiver);
        trigger = Resolve<Collider>(record.trigger);
        if (second == nullptr || trigger == nullptr || second->GetGameObjectPtr() == nullptr)
            continue;
        // The second receiver gets the trigger as its data, so each side is told about the
        // opposite one. The trigger was looked up again above for that reason.
        data.SetData(trigger, typeid(Collider*).name());
        second->SendMessageAny(message, data);
    }
    m_Triggers.clear();
}

// Delivers each recorded pair once per event bit and side. A record with both the start and the
// touch bit sends enter to A, enter to B, stay to A and stay to B, in that order.
void PhysicsManager::DispatchCollisionReports()
{
    // Enter, exit and stay as the events say, to the first party and then the second.
    MessageIdentifier const* const messages[3] = {&kEnterContact, &kExitContact, &kStayContact};
    UInt32 const bits[3] = {kit::kNotifyOnStartTouch, kit::kNotifyOnEndTouch, kit::kNotifyOnTouch};
    for (size_t i = 0; i < m_Collisions.size(); ++i)
    {
        CollisionRecord const record = m_Collisions[i];
        for (int m = 0; m < 3; ++m)
        {
            if ((record.events & bits[m]) == 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                // Built anew for each delivery, since the flipped mark differs by side and an
                // earlier receiver may have destroyed something. It lives on the stack and its
                // contacts point into a shared buffer, so a receiver may use it only during the
                // message.
                Collision collision;
                // When an object of the record is gone, neither side gets this message any more.
                // The remaining event bits resolve the record again and end the same way.
                if (!ResolveCollision(record, side, collision))
                    break;
                Krelo::Component* receiver = CollisionReceiver(collision, side);
                if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
                    continue;
                MessageData data;
                data.SetData(&collision, typeid(Collision*).name());
                receiver->SendMessageAny(*messages[m], data);
            }
        }
    }
    // Both lists are emptied together, because the collision records index into the contacts.
    // Clearing keeps the capacity for the next step.
    m_Collisions.clear();
    m_Contacts.clear();
}

// Rebuilds a record as live pointers and returns false when something it named no longer exists.
// An ID of 0 is not a loss: a pair whose second side has no body still resolves, with rigidbodyB
// null. On false the contact fields are not filled in, so the caller must not deliver the
// collision.
bool PhysicsManager::ResolveCollision(CollisionRecord const& record, int side, Collision& collision)
{
    // Every object is looked up again: an earlier receiver may have destroyed it.
    collision.events = record.events;
    collision.flipped = side == 1;
    collision.rigidbodyA = Resolve<Rigidbody>(record.rigidbodyA);
    collision.rigidbodyB = Resolve<Rigidbody>(record.rigidbodyB);
    collision.colliderA = Resolve<Collider>(record.colliderA);
    collision.colliderB = Resolve<Collider>(record.colliderB);
    // A record whose objects are gone is dropped.
    if ((collision.rigidbodyA == nullptr && record.rigidbodyA != 0) ||
        (collision.rigidbodyB == nullptr && record.rigidbodyB != 0) ||
        (collision.colliderA == nullptr && record.colliderA != 0) ||
        (collision.colliderB == nullptr && record.colliderB != 0))
        return false;
    collision.normalForceSum = record.normalForceSum;
    collision.frictionForceSum = record.frictionForceSum;
    collision.relativeVelocity = record.relativeVelocity;
    // One buffer serves all deliveries, so each call overwrites the contacts of the one before.
    // The pointer is taken only after the last push_back, since growing could move the storage. A
    // point whose collider is gone stays in the list with a null collider.
    m_ResolvedContacts.clear();
    for (int c = 0; c < record.contactCount; ++c)
    {
        ContactRecord const& contact = m_Contacts[record.firstContact + c];
        m_ResolvedContacts.push_back({contact.point, contact.normal, Resolve<Collider>(contact.thisCollider),
                                      Resolve<Collider>(contact.otherCollider)});
    }
    collision.contacts = m_ResolvedContacts.data();
    collision.contactCount = static_cast<int>(m_ResolvedContacts.size());
    return true;
}

// Can return null when the side has neither a body nor a collider; the caller then skips that
// side.
Krelo::Component* PhysicsManager::CollisionReceiver(Collision const& collision, int side)
{
    // A side's body, else its collider.
    if (side == 0)
        return collision.rigidbodyA != nullptr ? static_cast<Krelo::Component*>(collision.rigidbodyA) : collision.colliderA;
    return collision.rigidbodyB != nullptr ? static_cast<Krelo::Component*>(collision.rigidbodyB) : collision.colliderB;
}

void PhysicsManager::DispatchJointBreaks()
{
    // The message to the joint's active game object, then the joint component goes. Each is looked up
    // again: a receiver may have destroyed it, its game object or either body.
    for (size_t i = 0; i < m_JointBreaks.size(); ++i)
    {
        JointBreakRecord const record = m_JointBreaks[i];
        Joint* joint = Resolve<Joint>(record.joint);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            MessageData data;
            data.SetData(record.impulse, typeid(float).name());
            joint->GetGameObject().SendMessageAny(kJointBreak, data);
        }
        // Runs for an inactive game object as well: it gets no message, but its broken joint is
        // still removed.
        joint = Resolve<Joint>(record.joint);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // Detached from its game object before it is destroyed, so the object holds no pointer
            // to a joint that is gone.
            joint->GetGameObject().RemoveComponent(joint);
            DestroyObject(joint);
        }
    }
    m_JointBreaks.clear();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Interpolation and the scene's replacement

void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (List::iterator it = m_InterpolatedBodies.begin(); it != m_InterpolatedBodies.end(); ++it)
    {
        RigidbodyInterpolationInfo& info = static_cast<RigidbodyInterpolationInfo&>(*it);
        Rigidbody& body = *info.body;
        if (body.IsSleeping())
            continue;
        if (Transform* transform = body.QueryComponent<Transform>())
            transform->SetPositionAndRotationSafeWithoutNotification(body.GetPosition(), body.GetRotation());
    }
}

Quaternionf PhysicsManager::AngularVelocityToQuaternion(Vector3f const& w, float dt)
{
    float const length = Magnitude(w);
    if (length > Vector3f::epsilon)
    {
        float const half = length * dt * 0.5f;
        float const s = std::sin(half) / length;
        return NormalizeSafe(Quaternionf(w.x * s, w.y * s, w.z * s, std::cos(half)));
    }
    return Quaternionf::identity();
}

// Places interpolated and extrapolated bodies for the current frame, between two fixed steps. Only
// the Transforms move; the colliders and bodies are not told, so the simulation keeps its own
// poses.
void PhysicsManager::DynamicUpdate()
{
    TimeManager* time = GetTimeManager();
    if (time == nullptr || m_InterpolatedBodies.empty())
        return;
    SetTransformMessageEnabled(false);
    float const elapsed = static_cast<float>(time->GetCurTime()) - static_cast<float>(time->GetFixedTime());
    float const step = time->GetFixedDeltaTime();
    // The share of the step that has passed, held within 0 to 1. With a step of 0.02 and 0.005
    // elapsed it is 0.25, so a body that went from x = 1 to x = 2 is shown at 1.25. A step of zero
    // gives 1, the latest pose.
    float const fraction = step > 0.0f ? std::max(0.0f, std::min(1.0f, elapsed / step)) : 1.0f;
    for (List::iterator it = m_InterpolatedBodies.begin(); it != m_InterpolatedBodies.end(); ++it)
    {
        RigidbodyInterpolationInfo& info = static_cast<RigidbodyInterpolationInfo&>(*it);
        Rigidbody& body = *info.body;
        // A disabled entry has no usable start pose until FixedUpdate saves one, and a sleeping
        // body has nothing to blend.
        if (info.disabled != 0 || body.IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            position = Lerp(info.position, body.GetPosition(), fraction);
            rotation = Slerp(info.rotation, body.GetRotation(), fraction);
        }
        else if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Carries the last pose forward by the unclamped elapsed time: 4 units per second over
            // 0.005 seconds adds 0.02. The turn is multiplied from the left, so it is applied on
            // top of the body's current rotation.
            position = body.GetPosition() + body.GetVelocity() * elapsed;
            rotation = AngularVelocityToQuaternion(body.GetAngularVelocity(), elapsed) * body.GetRotation();
        }
        else
            continue;
        if (Transform* transform = body.QueryComponent<Transform>())
            transform->SetPositionAndRotationSafe(position, rotation);
    }
    SetTransformMessageEnabled(true);
}

// Replaces the active scene with a new one. It does nothing while the scene still has actors or
// joints, since their components would be left pointing into a released scene.
void PhysicsManager::RecreateScene()
{
    if (gPhysicsScene == nullptr || gPhysicsScene->GetNbActors() > 0 || gPhysicsScene->GetNbJoints() > 0)
        return;
    // Materials keep their values across the new scene.
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(PhysicMaterial), &materials);
    // Matched to materials by index, so neither vector may change until the last loop. A material
    // without a kit material keeps the default description here and is recreated from that.
    std::vector<kit::MaterialDesc> saved(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
    {
        PhysicMaterial& material = *static_cast<PhysicMaterial*>(materials[i]);
        if (material.GetKitMaterial() != nullptr)
            material.GetKitMaterial()->SaveToDesc(saved[i]);
        // Released while the old scene still exists, since kit materials are created through a
        // scene.
        material.ReleaseKitMaterial();
    }
    // Detached before CreateReports below destroys the old report objects and connects new ones to
    // the new scene.
    gPhysicsScene->SetUserTriggerReport(nullptr);
    gPhysicsScene->SetUserContactReport(nullptr);
    gPhysicsScene->SetUserJointBreakReport(nullptr);
    gPhysicsSDK->ReleaseScene(*gPhysicsScene);
    gPhysicsScene = nullptr;
    CreateDynamicsScene();
    CreateReports();
    for (size_t i = 0; i < materials.size(); ++i)
    {
        PhysicMaterial& material = *static_cast<PhysicMaterial*>(materials[i]);
        material.RecreateKitMaterial(saved[i]);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Gives the new scene the manager's gravity and default material, in place of the defaults
    // from CreateDynamicsScene.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Scene queries

bool PhysicsManager::Raycast(Ray const& ray, float distance, RaycastHit& hit, int layerMask)
{
    // The kit fills a local result first, so on a miss, or without a scene, the caller's hit stays
    // untouched.
    kit::RaycastHit kitHit;
    if (gPhysicsScene == nullptr ||
        !gPhysicsScene->RaycastClosestShape(KitRay(ray), kitHit, static_cast<unsigned>(layerMask), KitDistance(distance)))
        return false;
    FillHit(kitHit, hit);
    return true;
}

// Asks only whether anything is hit, so the kit may stop at any shape and needn't find the closest
// one.
bool PhysicsManager::RaycastTest(Ray const& ray, float distance, int layerMask)
{
    return gPhysicsScene != nullptr &&
           gPhysicsScene->RaycastAnyShape(KitRay(ray), static_cast<unsigned>(layerMask), KitDistance(distance));
}

// Returns a reference to the manager's own buffer, which the next RaycastAll overwrites; copy the
// hits to keep them. The result is empty without a scene, and the order is the kit's and not by
// distance.
std::vector<RaycastHit> const& PhysicsManager::RaycastAll(Ray const& ray, float distance, int layerMask)
{
    m_RaycastAllResults.clear();
    if (gPhysicsScene != nullptr)
    {
        RaycastCollector collector(m_RaycastAllResults);
        gPhysicsScene->RaycastAllShapes(KitRay(ray), collector, static_cast<unsigned>(layerMask), KitDistance(distance));
    }
    return m_RaycastAllResults;
}

// The mask is passed on bit for bit as unsigned, so -1 selects every layer. Without a scene the
// answer is false.
bool PhysicsManager::SphereTest(Vector3f const& centre, float radius, int layerMask)
{
    return gPhysicsScene != nullptr && gPhysicsScene->CheckOverlapSphere(centre, radius, static_cast<unsigned>(layerMask));
}

bool PhysicsManager::CapsuleTest(Vector3f const& start, Vector3f const& end, float radius, int layerMask)
{
    return gPhysicsScene != nullptr &&
           gPhysicsScene->CheckOverlapCapsule(start, end, radius, static_cast<unsigned>(layerMask));
}

// Like RaycastAll, this returns a buffer that its next call overwrites. The kit proposes shapes
// and CollideShapesReport keeps those that pass the exact test. A collider with several
// overlapping shapes would appear once for each.
std::vector<Collider*> const& PhysicsManager::OverlapSphere(Vector3f const& centre, float radius, int layerMask)
{
    m_OverlapResults.clear();
    if (gPhysicsScene != nullptr)
    {
        CollideShapesReport report(m_OverlapResults, centre, radius);
        gPhysicsScene->OverlapSphereShapes(centre, radius, report, static_cast<unsigned>(layerMask));
    }
    return m_OverlapResults;
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    // The setting belongs to a pair of kit shapes, so both colliders must have one at the time of
    // the call.
    if (a.GetShape() == nullptr || b.GetShape() == nullptr || gPhysicsScene == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // Passing 0 clears the pair's flags, which lets the two collide again.
    gPhysicsScene->SetShapePairFlags(*a.GetShape(), *b.GetShape(), ignore ? kit::kIgnorePair : 0);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The stored form

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    // One routine both writes and reads. The part under ReadsData is compiled only for reading and
    // checks the values before they reach the kit.
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 2048);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 2048);
    // The kit's values: read from the kit first, so that a field missing from stored data keeps its value.
    float bounce = GetBounceThreshold();
    float sleep = GetSleepVelocity();
    float sleepAngular = GetSleepAngularVelocity();
    float maxAngular = GetMaxAngularVelocity();
    float penetration = GetMinPenetrationForPenalty();
    transfer.Transfer(bounce, "m_BounceThreshold");
    transfer.Transfer(sleep, "m_SleepVelocity");
    transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
    transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    if constexpr (TransferFunction::ReadsData())
    {
        // Gravity is checked apart from the kit's values, so a bad vector doesn't cost the other
        // settings. The scene gets the result in AwakeFromLoad.
        if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y) || !std::isfinite(m_Gravity.z))
        {
            ErrorString("PhysicsManager: stored gravity is not finite; (0, -9.81, 0) is used");
            m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
        }
        float const values[5] = {bounce, sleep, sleepAngular, maxAngular, penetration};
        // The five values are accepted or refused together: one NaN keeps all of the kit's present
        // settings, so there is never a mix of old and new.
        bool finite = true;
        for (float v : values)
            finite = finite && std::isfinite(v);
        if (finite)
        {
            // Converts back to the kit's form as the setters do, with the threshold negated and
            // the sleep speeds squared.
            WriteParameter(kit::kBounceThreshold, -bounce);
            WriteParameter(kit::kDefaultSleepLinVelSquared, sleep * sleep);
            WriteParameter(kit::kDefaultSleepAngVelSquared, sleepAngular * sleepAngular);
            WriteParameter(kit::kMaxAngularVelocity, maxAngular);
            WriteParameter(kit::kSkinWidth, penetration);
        }
        else
            ErrorString("PhysicsManager: stored physics settings are not finite and were ignored");
        m_SolverIterationCount = std::max(1, std::min(100, m_SolverIterationCount));
        SetDirty();
    }
}

IMPLEMENT_CLASS_HAS_INIT(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
DEFINE_MANAGER_ACCESSOR(GetPhysicsManager, PhysicsManager, ManagerContext::kPhysicsManager)

PhysicsManager& GetPhysicsManagerRef()
{
    // Requires that a manager exists, as the pointer is not checked. Where there may be none, call
    // GetPhysicsManager and test the result, as the hooks below do.
    return *GetPhysicsManager();
}

// Connects physics to the engine's loop. Each lambda looks the manager up when it is called and
// keeps no pointer, so the hooks go on working after the manager is replaced and do nothing while
// there is none. Repeated calls are harmless, because a hook that is already set is left as it is.
void InstallPhysicsHooks()
{
    // Unlike the hooks below, this is set on each call, whatever was there before.
    Mesh::SetLoadCooking(&CookMeshAtLoad);
    // Entries someone installed before (a test's recorder) stay.
    SubsystemHooks& hooks = GetSubsystemHooks();
    if (hooks.physicsFixedUpdate == nullptr)
        hooks.physicsFixedUpdate = [] {
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->FixedUpdate();
        };
    if (hooks.physicsDynamicUpdate == nullptr)
        hooks.physicsDynamicUpdate = [] {
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->DynamicUpdate();
        };
    if (hooks.physicsResetInterpolatedTransformPosition == nullptr)
        hooks.physicsResetInterpolatedTransformPosition = [] {
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->ResetInterpolatedTransformPosition();
        };
    if (hooks.physicsAwakeFromLoad == nullptr)
        hooks.physicsAwakeFromLoad = [] {
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        };
    if (hooks.updateCharacterControllers == nullptr)
        hooks.updateCharacterControllers = &CharacterController::UpdateControllers;
    if (hooks.physicsRecreateScene == nullptr)
        hooks.physicsRecreateScene = [] {
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->RecreateScene();
        };
}
