// Kit scenes: the Bullet world, its pair filter and material callback, the step with its reports, and the
// scene queries.
//
// Sections (each marked "[SECTION] name" below):
//   The objects' owners
//   The world's parts: pools, solver, pair filter and materials
//   Construction; actors, joints and materials
//   Gravity, groups, pair flags and forgotten objects
//   The step
//   Reports
//   Scene queries

#include "Platform/PhysicsKit/PhysicsScene.h"

#include "Platform/PhysicsKit/BoxTriangleContact.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsSDK.h"
#include "Platform/PhysicsKit/PhysicsShape.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

namespace kit
{
// [SECTION] The objects' owners

Actor* ActorOfObject(btCollisionObject const* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->getUserIndex() == kActorObject)
        return static_cast<Actor*>(object->getUserPointer());
    if (object->getUserIndex() == kTriggerObject)
        return &static_cast<Shape*>(object->getUserPointer())->GetActor();
    return nullptr;
}

Shape* ShapeOfObject(btCollisionObject const* object, int childIndex)
{
    if (object == nullptr)
        return nullptr;
    if (object->getUserIndex() == kTriggerObject)
        return static_cast<Shape*>(object->getUserPointer());
    if (object->getUserIndex() != kActorObject)
        return nullptr;
    // An actor with one solid shape collides with that shape itself.
    if (!object->getCollisionShape()->isCompound())
        return static_cast<Shape*>(object->getCollisionShape()->getUserPointer());
    btCompoundShape const* compound = static_cast<btCompoundShape const*>(object->getCollisionShape());
    int const count = compound->getNumChildShapes();
    if (childIndex < 0 || childIndex >= count)
        childIndex = count == 1 ? 0 : -1;
    if (childIndex < 0)
        return nullptr;
    return static_cast<Shape*>(compound->getChildShape(childIndex)->getUserPointer());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The world's parts: pools, solver, pair filter and materials

namespace
{
// Pairs the per-step lists hold without growing.
size_t const kReservedPairs = 256;
// Bullet's pools of contact manifolds and pair algorithms, linked through every element when the world
// is made (4096 of each by default: some 4 MiB touched at each level load). A course keeps at most some
// 40 manifolds and 100 algorithms at once; past its pool either comes from Bullet's heap, whose free
// lists keep it for the next.
int const kManifoldPoolSize = 256;
int const kAlgorithmPoolSize = 256;

btDefaultCollisionConstructionInfo PoolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    return info;
}

// Passes over the wheels' suspensions a step: enough for the springs of a body's wheels to share its weight
// as the joint solution does.
int const kSuspensionPasses = 8;

// Bullet's solver with its per-step pools made ahead for a busy scene (their storage stays from step to
// step), so that a step with more contacts than any before allocates nothing.
int const kReservedSolverBodies = 128;
int const kReservedContacts = 256;

struct ReservedSolver : public btSequentialImpulseConstraintSolver
{
    ReservedSolver()
    {
        m_tmpSolverBodyPool.reserve(kReservedSolverBodies);
        m_tmpSolverContactConstraintPool.reserve(kReservedContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * kReservedContacts);
        m_orderTmpConstraintPool.reserve(kReservedContacts);
        m_orderFrictionConstraintPool.reserve(2 * kReservedContacts);
    }
};

// The place of a collision object in the world's order: actors by their serials, trigger objects by their
// shapes' serials. The world's objects are kept in this order and the broadphase's ids follow it, so the
// pairs, their manifolds and the solver's rows come in one order whatever objects left and rejoined the
// world before (a body turning kinematic, its pairs refreshed).
int ObjectOrder(btCollisionObject const* object)
{
    if (object->getUserIndex() == kTriggerObject)
        return static_cast<int>(2 * static_cast<Shape const*>(object->getUserPointer())->GetSerial() + 1);
    if (object->getUserIndex() == kActorObject)
        return static_cast<int>(2 * static_cast<Actor const*>(object->getUserPointer())->GetSerial());
    return -1;
}

// The dynamic bounding-volume tree broadphase with each proxy's id taken from its object's order.
struct SerialBroadphase : public btDbvtBroadphase
{
    btBroadphaseProxy* createProxy(btVector3 const& aabbMin, btVector3 const& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override
    {
        int const order = ObjectOrder(static_cast<btCollisionObject const*>(userPtr));
        if (order >= 0)
            m_gid = order - 1;
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    }
};

// Every scene's box against a mesh's triangle.
BoxTriangleContact::CreateFunc gBoxTriangleContact;

struct PairFilter : public btOverlapFilterCallback
{
    Scene* scene;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        return scene->ObjectsMeet(*static_cast<btCollisionObject*>(proxy0->m_clientObject),
                                  *static_cast<btCollisionObject*>(proxy1->m_clientObject));
    }
};

float Combine(float a, float b, int mode)
{
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    case kCombineAverage:
    default:
        return 0.5f * (a + b);
    }
}

// The kit shape of a contact's side: a triangle of a mesh shape belongs to its parent.
Shape* ShapeOfWrapper(btCollisionObjectWrapper const* wrap)
{
    while (wrap != nullptr && wrap->getCollisionShape()->getUserPointer() == nullptr)
        wrap = wrap->m_parent;
    return wrap != nullptr ? static_cast<Shape*>(wrap->getCollisionShape()->getUserPointer()) : nullptr;
}

// The index of the compound child that a contact side's wrappers descend through (the wrapper just below
// the object's own); a mesh child's triangle lies one level further down. -1 for an object that collides
// with its one shape itself (the wrapper below it is a mesh's triangle).
int ChildOfWrapper(btCollisionObjectWrapper const* wrap)
{
    btCollisionObjectWrapper const* below = nullptr;
    while (wrap != nullptr && wrap->m_parent != nullptr)
    {
        below = wrap;
        wrap = wrap->m_parent;
    }
    if (wrap == nullptr || below == nullptr || !wrap->getCollisionShape()->isCompound())
        return -1;
    return below->m_index;
}

// Each new contact point names its sides' compound children (Bullet leaves a mesh child's triangle index
// there) and gets the combination of its two shapes' materials.
bool CombineMaterials(btManifoldPoint& point, btCollisionObjectWrapper const* wrap0, int, int,
                      btCollisionObjectWrapper const* wrap1, int, int)
{
    point.m_index0 = ChildOfWrapper(wrap0);
    point.m_index1 = ChildOfWrapper(wrap1);
    Shape* shape0 = ShapeOfWrapper(wrap0);
    Shape* shape1 = ShapeOfWrapper(wrap1);
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    Scene& scene = shape0->GetActor().GetScene();
    Material* m0 = scene.GetMaterialFromIndex(shape0->GetMaterial());
    Material* m1 = scene.GetMaterialFromIndex(shape1->GetMaterial());
    MaterialDesc const& a = (m0 != nullptr ? m0 : scene.GetMaterialFromIndex(0))->GetDesc();
    MaterialDesc const& b = (m1 != nullptr ? m1 : scene.GetMaterialFromIndex(0))->GetDesc();
    bool const noFriction = ((a.flags | b.flags) & kMaterialDisableFriction) != 0;
    point.m_combinedFriction =
        noFriction ? 0.0f : Combine(a.dynamicFriction, b.dynamicFriction, std::max(a.frictionCombineMode, b.frictionCombineMode));
    point.m_combinedRestitution =
        Combine(a.restitution, b.restitution, std::max(a.restitutionCombineMode, b.restitutionCombineMode));
    return true;
}

std::pair<Shape const*, Shape const*> PairKey(Shape const& a, Shape const& b)
{
    return &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

bool IsSolidMover(Actor const& actor)
{
    return actor.IsDynamic() && !actor.IsKinematic();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction; actors, joints and materials

Scene::Scene(SDK& sdk, SceneDesc const& desc) : m_SDK(&sdk), m_Gravity(desc.gravity)
{
    m_Configuration.reset(new btDefaultCollisionConfiguration(PoolSizes()));
    m_Dispatcher.reset(new btCollisionDispatcher(m_Configuration.get()));
    m_Dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &gBoxTriangleContact);
    m_Broadphase.reset(new SerialBroadphase());
    m_Solver.reset(new ReservedSolver());
    PairFilter* filter = new PairFilter();
    filter->scene = this;
    m_Filter.reset(filter);
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
    m_World.reset(new btDiscreteDynamicsWorld(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(), m_Configuration.get()));
    m_World->setGravity(ToBt(m_Gravity));
    m_World->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Only the bodies a step moves get new bounds in it: every other object's bounds are updated where it
    // is posed, its shapes change or it rejoins the world.
    m_World->setForceUpdateAllAabbs(false);
    gContactAddedCallback = &CombineMaterials;
    for (int i = 0; i < 32; ++i)
    {
        m_GroupCollision[i] = 0xFFFFFFFFu;
        for (int j = 0; j < 32; ++j)
            m_GroupPairFlags[i][j] = 0;
    }
    MaterialDesc defaults;
    defaults.dynamicFriction = 0.5f;
    defaults.staticFriction = 0.5f;
    m_Materials.emplace_back(new Material(0, defaults));
    // The per-step pair lists keep their storage; room for a busy scene from the start, so a step that
    // touches more pairs than any before allocates nothing
    for (auto* pairs : {&m_Triggers, &m_PreviousTriggers})
        pairs->reserve(kReservedPairs);
    for (auto* pairs : {&m_Touching, &m_PreviousTouching})
        pairs->reserve(kReservedPairs);
    m_Entries.reserve(kReservedPairs);
}

Scene::~Scene()
{
    while (!m_Joints.empty())
        ReleaseJoint(*m_Joints.back());
    while (!m_Actors.empty())
        ReleaseActor(*m_Actors.back());
    m_World.reset();
}

Actor* Scene::CreateActor(ActorDesc const& desc)
{
    Actor* actor = new Actor(*this, desc);
    m_Actors.push_back(actor);
    return actor;
}

void Scene::ReleaseActor(Actor& actor)
{
    std::vector<Actor*>::iterator it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end())
        return;
    m_Actors.erase(it);
    delete &actor;
}

template <class Desc> Joint* Scene::MakeJoint(JointType type, Desc const& desc)
{
    for (int i = 0; i < 2; ++i)
        if (desc.actor[i] != nullptr && &desc.actor[i]->GetScene() != this)
        {
            m_SDK->Report(kErrorInvalidParameter, "a joint's actor is in another scene", __FILE__, __LINE__);
            return nullptr;
        }
    bool const body0 = desc.actor[0] != nullptr && desc.actor[0]->IsDynamic();
    bool const body1 = desc.actor[1] != nullptr && desc.actor[1]->IsDynamic();
    if ((!body0 && !body1) || desc.actor[0] == desc.actor[1])
    {
        m_SDK->Report(kErrorInvalidParameter, "a joint needs a body and two different actors", __FILE__, __LINE__);
        return nullptr;
    }
    Joint* joint = new Joint(*this, type);
    m_Joints.push_back(joint);
    joint->LoadFromDesc(desc);
    return joint;
}

Joint* Scene::CreateJoint(RevoluteJointDesc const& desc)
{
    return MakeJoint(kJointRevolute, desc);
}

Joint* Scene::CreateJoint(D6JointDesc const& desc)
{
    return MakeJoint(kJointD6, desc);
}

Joint* Scene::CreateJoint(DistanceJointDesc const& desc)
{
    return MakeJoint(kJointDistance, desc);
}

void Scene::ReleaseJoint(Joint& joint)
{
    std::vector<Joint*>::iterator it = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (it == m_Joints.end())
        return;
    m_Joints.erase(it);
    delete &joint;
}

int Scene::GetNbDynamicActors() const
{
    int count = 0;
    for (Actor* actor : m_Actors)
        count += actor->IsDynamic() ? 1 : 0;
    return count;
}

int Scene::GetNbStaticShapes() const
{
    int count = 0;
    for (Actor* actor : m_Actors)
        if (!actor->IsDynamic())
            count += static_cast<int>(actor->GetShapes().size());
    return count;
}

Material* Scene::CreateMaterial(MaterialDesc const& desc)
{
    for (size_t i = 1; i < m_Materials.size(); ++i)
        if (m_Materials[i] == nullptr)
        {
            m_Materials[i].reset(new Material(static_cast<int>(i), desc));
            return m_Materials[i].get();
        }
    if (m_Materials.size() >= 0xFFFF)
    {
        m_SDK->Report(kErrorInvalidOperation, "too many materials", __FILE__, __LINE__);
        return nullptr;
    }
    m_Materials.emplace_back(new Material(static_cast<int>(m_Materials.size()), desc));
    return m_Materials.back().get();
}

void Scene::ReleaseMaterial(Material& material)
{
    int const index = material.GetMaterialIndex();
    if (index > 0 && index < static_cast<int>(m_Materials.size()) && m_Materials[index].get() == &material)
        m_Materials[index].reset();
}

Material* Scene::GetMaterialFromIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Materials.size()))
        return nullptr;
    return m_Materials[index].get();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Gravity, groups, pair flags and forgotten objects

void Scene::SetGravity(Vector3f const& gravity)
{
    m_Gravity = gravity;
    m_World->setGravity(ToBt(gravity));
}

void Scene::SetActorGroupPairFlags(int group0, int group1, unsigned flags)
{
    m_GroupPairFlags[group0 & 31][group1 & 31] = flags;
    m_GroupPairFlags[group1 & 31][group0 & 31] = flags;
}

unsigned Scene::GetActorGroupPairFlags(int group0, int group1) const
{
    return m_GroupPairFlags[group0 & 31][group1 & 31];
}

void Scene::SetGroupCollisionFlag(int group0, int group1, bool collide)
{
    unsigned const bit0 = 1u << (group0 & 31);
    unsigned const bit1 = 1u << (group1 & 31);
    m_GroupCollision[group0 & 31] = collide ? (m_GroupCollision[group0 & 31] | bit1) : (m_GroupCollision[group0 & 31] & ~bit1);
    m_GroupCollision[group1 & 31] = collide ? (m_GroupCollision[group1 & 31] | bit0) : (m_GroupCollision[group1 & 31] & ~bit0);
    for (Actor* actor : m_Actors)
        actor->RefreshPairs();
}

bool Scene::GetGroupCollisionFlag(int group0, int group1) const
{
    return (m_GroupCollision[group0 & 31] >> (group1 & 31) & 1u) != 0;
}

void Scene::SetShapePairFlags(Shape& a, Shape& b, unsigned flags)
{
    if ((flags & kIgnorePair) != 0)
        m_IgnoredPairs.insert(PairKey(a, b));
    else
        m_IgnoredPairs.erase(PairKey(a, b));
    a.GetActor().RefreshPairs();
    if (&b.GetActor() != &a.GetActor())
        b.GetActor().RefreshPairs();
}

unsigned Scene::GetShapePairFlags(Shape& a, Shape& b) const
{
    return m_IgnoredPairs.count(PairKey(a, b)) != 0 ? kIgnorePair : 0;
}

bool Scene::ShapesCollide(Shape const& a, Shape const& b) const
{
    if (!GetGroupCollisionFlag(a.GetGroup(), b.GetGroup()))
        return false;
    return m_IgnoredPairs.empty() || m_IgnoredPairs.count(PairKey(a, b)) == 0;
}

bool Scene::ObjectsMeet(btCollisionObject const& a, btCollisionObject const& b) const
{
    bool const aTrigger = a.getUserIndex() == kTriggerObject;
    bool const bTrigger = b.getUserIndex() == kTriggerObject;
    if (aTrigger && bTrigger)
        return false;
    if (aTrigger || bTrigger)
    {
        Shape const& trigger = *static_cast<Shape const*>((aTrigger ? a : b).getUserPointer());
        Actor const* other = ActorOfObject(aTrigger ? &b : &a);
        Actor const& owner = trigger.GetActor();
        if (other == nullptr || other == &owner || (!owner.IsDynamic() && !other->IsDynamic()))
            return false;
        if (owner.ReadActorFlag(kActorDisableCollision) || other->ReadActorFlag(kActorDisableCollision))
            return false;
        for (Shape const* shape : other->GetShapes())
            if (shape->IsSolid() && ShapesCollide(trigger, *shape))
                return true;
        return false;
    }
    Actor const* x = ActorOfObject(&a);
    Actor const* y = ActorOfObject(&b);
    if (x == nullptr || y == nullptr || x == y)
        return false;
    if (x->ReadActorFlag(kActorDisableCollision) || y->ReadActorFlag(kActorDisableCollision))
        return false;
    if (!IsSolidMover(*x) && !IsSolidMover(*y))
        return false;
    for (Shape const* sx : x->GetShapes())
    {
        if (!sx->IsSolid())
            continue;
        for (Shape const* sy : y->GetShapes())
            if (sy->IsSolid() && ShapesCollide(*sx, *sy))
                return true;
    }
    return false;
}

float Scene::GetTouchDistance() const
{
    return std::max(0.0f, m_SDK->GetParameter(kSkinWidth));
}

namespace
{
// The order of two pairs (a0, a1) and (b0, b1) by creation serials.
template <class T> bool SerialPairLess(T const* a0, T const* a1, T const* b0, T const* b1)
{
    return a0 != b0 ? a0->GetSerial() < b0->GetSerial() : a1->GetSerial() < b1->GetSerial();
}
} // namespace

bool Scene::TriggerPair::operator<(TriggerPair const& o) const
{
    return SerialPairLess(trigger, other, o.trigger, o.other);
}

bool Scene::ContactEntry::operator<(ContactEntry const& o) const
{
    return SerialPairLess(first, second, o.first, o.second);
}

bool Scene::TouchingPair::operator<(TouchingPair const& o) const
{
    return SerialPairLess(first, second, o.first, o.second);
}

bool Scene::HasShape(Shape const* shape, UInt64 serial) const
{
    for (Actor const* actor : m_Actors)
        for (Shape const* own : actor->GetShapes())
            if (own == shape)
                return own->GetSerial() == serial;
    return false;
}

void Scene::ForgetShape(Shape const& shape)
{
    m_Wheels.erase(std::remove(m_Wheels.begin(), m_Wheels.end(), shape.GetWheel()), m_Wheels.end());
    for (Wheel* wheel : m_Wheels)
        wheel->ForgetShape(shape);
    std::vector<TriggerPair>::iterator end = std::remove_if(
        m_PreviousTriggers.begin(), m_PreviousTriggers.end(),
        [&shape](TriggerPair const& pair) { return pair.trigger == &shape || pair.other == &shape; });
    m_PreviousTriggers.erase(end, m_PreviousTriggers.end());
    if (!m_IgnoredPairs.empty())
        for (std::set<std::pair<Shape const*, Shape const*>>::iterator it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
            it = (it->first == &shape || it->second == &shape) ? m_IgnoredPairs.erase(it) : std::next(it);
}

void Scene::ForgetActor(Actor const& actor)
{
    std::vector<TouchingPair>::iterator end =
        std::remove_if(m_PreviousTouching.begin(), m_PreviousTouching.end(),
                       [&actor](TouchingPair const& pair) { return pair.first == &actor || pair.second == &actor; });
    m_PreviousTouching.erase(end, m_PreviousTouching.end());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The step

void Scene::Simulate(float dt)
{
    if (!(dt > 0.0f))
        return;
    // 1. Per-step settings from the SDK's parameters and each body's thresholds; the velocities the
    //    contacts of this step happen at.
    float const bounce = m_SDK->GetParameter(kBounceThreshold);
    m_World->getSolverInfo().m_restitutionVelocityThreshold = bounce < 0.0f ? -bounce : bounce;
    // The SDK's sleep velocities, for bodies without their own (as GetSleep…Velocity answers), once a step.
    float const sleepLinear = std::sqrt(std::max(0.0f, m_SDK->GetParameter(kDefaultSleepLinVelSquared)));
    float const sleepAngular = std::sqrt(std::max(0.0f, m_SDK->GetParameter(kDefaultSleepAngVelSquared)));
    for (Actor* actor : m_Actors)
        if (actor->m_Body != nullptr)
        {
            actor->m_Body->setSleepingThresholds(
                actor->m_SleepLinearVelocity >= 0.0f ? actor->m_SleepLinearVelocity : sleepLinear,
                actor->m_SleepAngularVelocity >= 0.0f ? actor->m_SleepAngularVelocity : sleepAngular);
            actor->m_VelocityBeforeStep = actor->IsKinematic() ? Vector3f(0, 0, 0) : actor->GetLinearVelocity();
        }
    // 2. The world's objects in their order, the wheels' and the joints' own forces, then one step of
    //    exactly dt.
    SortObjects();
    bool suspended = false;
    for (Wheel* wheel : m_Wheels)
        suspended = wheel->Touch(dt) || suspended;
    for (int pass = 0; suspended && pass < kSuspensionPasses; ++pass)
        for (Wheel* wheel : m_Wheels)
            wheel->SolveSuspension(dt);
    for (Wheel* wheel : m_Wheels)
        wheel->Drive(dt);
    for (Joint* joint : m_Joints)
        joint->BeforeStep(dt);
    m_World->stepSimulation(dt, 0, dt);
    // 3. Damping, the angular clamp, trigger objects.
    for (Actor* actor : m_Actors)
        actor->AfterStep(dt);
    // 4. Reports.
    ReportTriggers();
    ReportContacts(dt);
    ReportJointBreaks();
}

void Scene::SortObjects()
{
    // Objects join the world at its end: usually only a few are out of place, and none in most steps.
    btCollisionObjectArray& objects = m_World->getCollisionObjectArray();
    int const count = objects.size();
    bool sorted = true;
    for (int i = 1; i < count && sorted; ++i)
        sorted = ObjectOrder(objects[i - 1]) < ObjectOrder(objects[i]);
    if (sorted)
        return;
    std::sort(&objects[0], &objects[0] + count,
              [](btCollisionObject const* a, btCollisionObject const* b) { return ObjectOrder(a) < ObjectOrder(b); });
    for (int i = 0; i < count; ++i)
        objects[i]->setWorldArrayIndex(i);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Reports

void Scene::ReportJointBreaks()
{
    // The report may release the joint it is told of: walk a copy.
    std::vector<Joint*> broken;
    std::vector<float> impulses;
    for (Joint* joint : m_Joints)
    {
        float impulse = 0.0f;
        if (joint->CheckBreak(impulse))
        {
            joint->Break();
            broken.push_back(joint);
            impulses.push_back(impulse);
        }
    }
    for (size_t i = 0; i < broken.size(); ++i)
        if (m_JointBreakReport != nullptr && m_JointBreakReport->OnJointBreak(impulses[i], *broken[i]))
            ReleaseJoint(*broken[i]);
}

void Scene::ReportTriggers()
{
    m_Triggers.clear();
    int const manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold const* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        btCollisionObject const* a = manifold->getBody0();
        btCollisionObject const* b = manifold->getBody1();
        bool const aTrigger = a->getUserIndex() == kTriggerObject;
        bool const bTrigger = b->getUserIndex() == kTriggerObject;
        if (aTrigger == bTrigger)
            continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            btManifoldPoint const& point = manifold->getContactPoint(p);
            if (point.getDistance() > 0.0f)
                continue;
            Shape* other = ShapeOfObject(aTrigger ? b : a, aTrigger ? point.m_index1 : point.m_index0);
            if (other != nullptr)
                m_Triggers.push_back({static_cast<Shape*>((aTrigger ? a : b)->getUserPointer()), other});
            break;
        }
    }
    std::sort(m_Triggers.begin(), m_Triggers.end());
    m_Triggers.erase(std::unique(m_Triggers.begin(), m_Triggers.end()), m_Triggers.end());

    // Entered, stays and left by the pair sets of this step and the last.
    size_t i = 0, j = 0;
    while (i < m_Triggers.size() || j < m_PreviousTriggers.size())
    {
        TriggerPair pair;
        unsigned status;
        if (j >= m_PreviousTriggers.size() || (i < m_Triggers.size() && m_Triggers[i] < m_PreviousTriggers[j]))
        {
            pair = m_Triggers[i++];
            status = kTriggerEntered;
        }
        else if (i >= m_Triggers.size() || m_PreviousTriggers[j] < m_Triggers[i])
        {
            pair = m_PreviousTriggers[j++];
            status = kTriggerLeft;
        }
        else
        {
            pair = m_Triggers[i++];
            ++j;
            status = kTriggerStays;
        }
        unsigned const wanted = status == kTriggerEntered ? kTriggerOnEnter
                                : status == kTriggerLeft ? kTriggerOnLeave
                                                         : kTriggerOnStay;
        if (m_TriggerReport != nullptr && (pair.trigger->GetFlags() & wanted) != 0)
            m_TriggerReport->OnTrigger(*pair.trigger, *pair.other, status);
    }
    m_PreviousTriggers.swap(m_Triggers);
}

void Scene::ReportContacts(float dt)
{
    float const touch = GetTouchDistance();
    m_Entries.clear();
    int const manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold const* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        btCollisionObject const* a = manifold->getBody0();
        btCollisionObject const* b = manifold->getBody1();
        if (a->getUserIndex() != kActorObject || b->getUserIndex() != kActorObject)
            continue;
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() <= touch;
        if (!touching)
            continue;
        Actor* x = static_cast<Actor*>(a->getUserPointer());
        Actor* y = static_cast<Actor*>(b->getUserPointer());
        if (y->GetSerial() < x->GetSerial())
            std::swap(x, y);
        m_Entries.push_back({x, y, i});
    }
    std::sort(m_Entries.begin(), m_Entries.end());

    m_Touching.clear();
    size_t previous = 0;
    float const invDt = 1.0f / dt;
    for (size_t e = 0; e < m_Entries.size();)
    {
        Actor* first = m_Entries[e].first;
        Actor* second = m_Entries[e].second;
        TouchingPair const key = {first, second};
        // Pairs that stopped touching before this one.
        while (previous < m_PreviousTouching.size() && m_PreviousTouching[previous] < key)
            EndTouch(m_PreviousTouching[previous++]);
        bool const known = previous < m_PreviousTouching.size() && !(key < m_PreviousTouching[previous]);
        if (known)
            ++previous;
        m_Touching.push_back(key);

        // Every point of the pair, the normals pointing from the second actor towards the first.
        m_Points.clear();
        btVector3 normalForce(0, 0, 0), frictionForce(0, 0, 0);
        for (; e < m_Entries.size() && m_Entries[e].first == first && m_Entries[e].second == second; ++e)
        {
            btPersistentManifold const* manifold = m_Dispatcher->getManifoldByIndexInternal(m_Entries[e].manifold);
            bool const straight = manifold->getBody0()->getUserPointer() == first;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                btManifoldPoint const& point = manifold->getContactPoint(p);
                if (point.getDistance() > touch)
                    continue;
                btVector3 const normal = straight ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
                Shape* s0 = ShapeOfObject(manifold->getBody0(), point.m_index0);
                Shape* s1 = ShapeOfObject(manifold->getBody1(), point.m_index1);
                m_Points.push_back({straight ? s0 : s1, straight ? s1 : s0, FromBt(point.getPositionWorldOnB()), FromBt(normal)});
                normalForce += normal * (point.getAppliedImpulse() * invDt);
                btVector3 const lateral = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                          point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                frictionForce += (straight ? lateral : -lateral) * invDt;
            }
        }
        if (!first->IsActiveInStep() && !second->IsActiveInStep())
            continue;
        unsigned const events = (known ? kNotifyOnTouch : (kNotifyOnStartTouch | kNotifyOnTouch)) &
                                m_GroupPairFlags[first->GetGroup()][second->GetGroup()];
        if (events != 0 && m_ContactReport != nullptr)
        {
            ContactPair pair = {{first, second}, FromBt(normalForce), FromBt(frictionForce), m_Points.data(),
                                static_cast<int>(m_Points.size())};
            m_ContactReport->OnContactNotify(pair, events);
        }
    }
    // Pairs after the last touching one that stopped touching.
    for (; previous < m_PreviousTouching.size(); ++previous)
        EndTouch(m_PreviousTouching[previous]);
    std::sort(m_Touching.begin(), m_Touching.end());
    m_PreviousTouching.swap(m_Touching);
}

void Scene::EndTouch(TouchingPair const& gone)
{
    // A pair whose actors both sleep keeps touching without a report.
    if (!gone.first->IsActiveInStep() && !gone.second->IsActiveInStep())
    {
        m_Touching.push_back(gone);
        return;
    }
    unsigned const events = kNotifyOnEndTouch & m_GroupPairFlags[gone.first->GetGroup()][gone.second->GetGroup()];
    if (events != 0 && m_ContactReport != nullptr)
    {
        ContactPair pair = {{gone.first, gone.second}, Vector3f(0, 0, 0), Vector3f(0, 0, 0), nullptr, 0};
        m_ContactReport->OnContactNotify(pair, events);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Scene queries

float Scene::RayLength(Ray const& ray, float maxDistance) const
{
    // An unbounded ray ends just past the farthest corner of the scene's bounds.
    btVector3 lo, hi;
    m_Broadphase->getBroadphaseAabb(lo, hi);
    btVector3 const o = ToBt(ray.origin);
    btVector3 const far(std::max(std::fabs(lo.x() - o.x()), std::fabs(hi.x() - o.x())),
                        std::max(std::fabs(lo.y() - o.y()), std::fabs(hi.y() - o.y())),
                        std::max(std::fabs(lo.z() - o.z()), std::fabs(hi.z() - o.z())));
    float const reach = far.length() + 1.0f;
    return std::isfinite(reach) ? std::min(maxDistance, reach) : std::min(maxDistance, 1e7f);
}

namespace
{
// The shapes of the objects a segment's broadphase test meets.
struct AlongSegment : public btBroadphaseRayCallback
{
    Scene::ShapeVisitor* visitor = nullptr;
    bool stopped = false;

    bool process(btBroadphaseProxy const* proxy) override
    {
        btCollisionObject const* object = static_cast<btCollisionObject const*>(proxy->m_clientObject);
        if (stopped)
            return false;
        if (object->getUserIndex() == kTriggerObject)
            stopped = !visitor->Visit(*static_cast<Shape*>(object->getUserPointer()));
        else if (Actor* actor = ActorOfObject(object))
            for (Shape* shape : actor->GetShapes())
                if (shape->IsSolid() && !visitor->Visit(*shape))
                {
                    stopped = true;
                    break;
                }
        return !stopped;
    }
};

// Exact hits of a ray, filtered by the group mask, shape by shape.
struct KitRay : public Scene::ShapeVisitor
{
    enum Mode
    {
        kClosest,
        kAny,
        kAll
    };
    Mode mode;
    unsigned groups;
    Ray ray;
    float length;
    RaycastHit* hit = nullptr;
    RaycastReport* report = nullptr;
    int count = 0;

    bool Visit(Shape& shape) override
    {
        if (((groups >> shape.GetGroup()) & 1u) == 0)
            return true;
        RaycastHit record;
        if (!shape.CastRay(ray.origin, ray.direction, length, record))
            return true;
        ++count;
        switch (mode)
        {
        case kClosest:
            if (count == 1 || record.distance < hit->distance)
                *hit = record;
            return true;
        case kAny:
            return false;
        case kAll:
        default:
            return report->OnHit(record);
        }
    }
};

int CastRay(Scene const& scene, KitRay& query, Ray const& ray, float length)
{
    if (!(length > 0.0f))
        return 0;
    query.ray = ray;
    query.length = length;
    scene.VisitShapesAlong(ray.origin, ray.origin + ray.direction * length, Vector3f(0, 0, 0), query);
    return query.count;
}

// Shapes of the group mask whose world bounds meet a box, one object at a time.
template <class Visit>
struct BoundsQuery : public btBroadphaseAabbCallback
{
    btVector3 lo;
    btVector3 hi;
    unsigned groups;
    Visit* visit;
    bool stopped = false;

    bool process(btBroadphaseProxy const* proxy) override
    {
        if (stopped)
            return false;
        btCollisionObject const* object = static_cast<btCollisionObject const*>(proxy->m_clientObject);
        if (object->getUserIndex() == kTriggerObject)
            Consider(static_cast<Shape*>(object->getUserPointer()));
        else if (Actor* actor = ActorOfObject(object))
            for (Shape* shape : actor->GetShapes())
                if (shape->IsSolid())
                    Consider(shape);
        return !stopped;
    }

    void Consider(Shape* shape)
    {
        if (stopped || ((groups >> shape->GetGroup()) & 1u) == 0)
            return;
        Vector3f min, max;
        shape->GetWorldBounds(min, max);
        if (min.x > hi.x() || max.x < lo.x() || min.y > hi.y() || max.y < lo.y() || min.z > hi.z() || max.z < lo.z())
            return;
        stopped = !(*visit)(shape);
    }
};

template <class Visit>
void VisitShapesInBounds(btBroadphaseInterface& broadphase, btVector3 const& lo, btVector3 const& hi, unsigned groups,
                         Visit visit)
{
    BoundsQuery<Visit> query;
    query.lo = lo;
    query.hi = hi;
    query.groups = groups;
    query.visit = &visit;
    broadphase.aabbTest(lo, hi, query);
}
} // namespace

void Scene::VisitShapesAlong(Vector3f const& from, Vector3f const& to, Vector3f const& halfExtents,
                             ShapeVisitor& visitor) const
{
    btVector3 const a = ToBt(from);
    btVector3 const b = ToBt(to);
    btVector3 const segment = b - a;
    float const length = segment.length();
    btVector3 const unit = length > 0.0f ? segment / length : btVector3(0, 0, 0);
    AlongSegment query;
    query.visitor = &visitor;
    for (int i = 0; i < 3; ++i)
    {
        query.m_rayDirectionInverse[i] = unit[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / unit[i];
        query.m_signs[i] = query.m_rayDirectionInverse[i] < 0.0f;
    }
    query.m_lambda_max = unit.dot(segment);
    m_Broadphase->rayTest(a, b, query, -ToBt(halfExtents), ToBt(halfExtents));
}

bool Scene::RaycastClosestShape(Ray const& ray, RaycastHit& hit, unsigned groups, float maxDistance) const
{
    KitRay query;
    query.mode = KitRay::kClosest;
    query.groups = groups;
    RaycastHit best;
    query.hit = &best;
    if (CastRay(*this, query, ray, RayLength(ray, maxDistance)) == 0)
        return false;
    hit = best;
    return true;
}

bool Scene::RaycastAnyShape(Ray const& ray, unsigned groups, float maxDistance) const
{
    KitRay query;
    query.mode = KitRay::kAny;
    query.groups = groups;
    return CastRay(*this, query, ray, RayLength(ray, maxDistance)) > 0;
}

int Scene::RaycastAllShapes(Ray const& ray, RaycastReport& report, unsigned groups, float maxDistance) const
{
    KitRay query;
    query.mode = KitRay::kAll;
    query.groups = groups;
    query.report = &report;
    return CastRay(*this, query, ray, RayLength(ray, maxDistance));
}

bool Scene::CheckOverlapSphere(Vector3f const& centre, float radius, unsigned groups) const
{
    btVector3 const r(radius, radius, radius);
    bool found = false;
    VisitShapesInBounds(*m_Broadphase, ToBt(centre) - r, ToBt(centre) + r, groups, [&](Shape* shape) {
        found = shape->CheckOverlapSphere(centre, radius);
        return !found;
    });
    return found;
}

bool Scene::CheckOverlapCapsule(Vector3f const& a, Vector3f const& b, float radius, unsigned groups) const
{
    btVector3 const r(radius, radius, radius);
    btVector3 lo = ToBt(a), hi = ToBt(a);
    lo.setMin(ToBt(b));
    hi.setMax(ToBt(b));
    bool found = false;
    VisitShapesInBounds(*m_Broadphase, lo - r, hi + r, groups, [&](Shape* shape) {
        found = shape->CheckOverlapCapsule(a, b, radius);
        return !found;
    });
    return found;
}

void Scene::OverlapSphereShapes(Vector3f const& centre, float radius, ShapesReport& report, unsigned groups) const
{
    int const kBatch = 32;
    Shape* batch[kBatch];
    int count = 0;
    bool go = true;
    btVector3 const r(radius, radius, radius);
    VisitShapesInBounds(*m_Broadphase, ToBt(centre) - r, ToBt(centre) + r, groups, [&](Shape* shape) {
        batch[count++] = shape;
        if (count == kBatch)
        {
            go = report.OnEvent(count, batch);
            count = 0;
        }
        return go;
    });
    if (go && count > 0)
        report.OnEvent(count, batch);
}
} // namespace kit
