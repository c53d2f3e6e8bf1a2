// The bindings of physics: scene queries and settings, rigidbodies, colliders and their kinds, constant
// force, ray hits, and the converter that turns a collision record into the managed Collision each receiver
// of a collision message gets.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <vector>

namespace
{
// The managed hit record: the native one with the collider as a managed reference.
struct MonoRaycastHit
{
    // Records are read and written in place as the managed struct, so the order and types of these
    // fields must follow the managed declaration. WriteHit fills them one by one by name, so the
    // native RaycastHit may order its own fields differently.
    Vector3f point;
    Vector3f normal;
    UInt32 faceID;
    float distance;
    Vector2f uv;
    // A reference the garbage collector tracks. It is written through StoreReference and never by
    // plain assignment.
    MonoObject* collider;
};
// Compares total sizes only. Swapping two fields of equal width, such as faceID and distance at
// four bytes each, would still compile, so the order has to be kept by hand.
static_assert(sizeof(MonoRaycastHit) == sizeof(RaycastHit), "hit records share one layout");

struct MonoContactPoint
{
    // Laid out like the elements of the managed contact array, which ConvertContactToMono fills in
    // place. "This" and "other" are meant from the receiver's side, so the two colliders trade
    // places for a flipped record.
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};
static_assert(sizeof(MonoContactPoint) == sizeof(ContactPoint), "contact records share one layout");

// Looks the manager up on every call instead of caching it, so a binding never holds a pointer
// from an earlier manager. The dereference after the check relies on RaiseMonoException not
// returning. Call it inside InvokeBinding or With, as the bindings here do.
PhysicsManager& Manager()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        RaiseMonoException("There is no physics manager.");
    return *manager;
}

// Every record size is the managed runtime's as well; a mismatch is an engine error, never a write past.
void CheckRecordSize(MonoClass* klass, size_t native, char const* name)
{
    // Tested first because mono_class_value_size needs a real class to measure.
    if (klass == nullptr)
        RaiseMonoException(Format("The managed %s class is missing.", name).c_str());
    // The runtime call wants somewhere to put the alignment; only the size it returns is compared.
    uint32_t align = 0;
    int const managed = mono_class_value_size(klass, &align);
    // Arrays are allocated with the managed element size but filled in steps of the native one.
    // With a managed size of 40 and a native size of 44, ten hits would write 440 bytes into 400,
    // so a difference has to stop the call before any element is written.
    if (managed != static_cast<int>(native))
        RaiseMonoException(
            Format("The managed %s has %d bytes, the engine's %d.", name, managed, static_cast<int>(native)).c_str());
}

// Covers only a missing script host. Single class pointers in the result can still be null, so
// callers test the one they need, as CheckRecordSize and the sphere overlap do.
// ConvertContactToMono does not use this helper because it answers null instead of raising.
CommonMonoClasses const& PhysicsClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        RaiseMonoException("The script host is not running.");
    return manager->GetCommonClasses();
}

// A generational collector has to learn of references stored into managed memory by native code.
// With a plain assignment it could miss the only reference to a young object and free it.
void StoreReference(MonoObject** field, MonoObject* value)
{
    mono_gc_wbarrier_generic_store(field, value);
}

// Plain values are copied directly, while the collider is first turned into its managed object and
// then stored through the barrier. Every field of the record is overwritten, so the caller need
// not clear it beforehand.
void WriteHit(RaycastHit const& hit, MonoRaycastHit& out)
{
    out.point = hit.point;
    out.normal = hit.normal;
    out.faceID = hit.faceID;
    out.distance = hit.distance;
    out.uv = hit.uv;
    StoreReference(&out.collider, ObjectToMonoObjectImpl(hit.collider));
}

// The direction normalised; false when it is too short to have one.
bool MakeRay(Vector3f const& origin, Vector3f const& direction, Ray& ray)
{
    // Written as a negated "greater than" so that a NaN length is refused too: each comparison
    // with NaN is false, and "length <= epsilon" would let it through.
    float const length = Magnitude(direction);
    if (!(length > Vector3f::epsilon))
        return false;
    // Dividing by the length keeps the query distance in world units however long the script's
    // direction is. A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). On a false
    // return the ray is left as it was, so callers must not use it.
    ray = Ray(origin, direction / length);
    return true;
}

} // namespace

// The managed Collision of one receiver: the other side's body, collider and contacts as it sees them.
MonoObject* ConvertContactToMono(void* record)
{
    // The pointer arrives untyped through the converter hook, so it must really point at a
    // Collision; nothing here can check that.
    Collision const& collision = *static_cast<Collision const*>(record);
    MonoManager* manager = GetMonoManagerPtr();
    // Every lookup that can fail comes before the managed object is created, so the result is
    // either null or a Collision with all four fields set, never a half-filled one.
    if (manager == nullptr || manager->GetCommonClasses().collision == nullptr ||
        manager->GetCommonClasses().contactPoint == nullptr)
        return nullptr;
    CommonMonoClasses const& classes = manager->GetCommonClasses();
    uint32_t align = 0;
    // The same size rule that CheckRecordSize enforces, answered with null here instead of an
    // exception.
    if (mono_class_value_size(classes.contactPoint, &align) != static_cast<int>(sizeof(MonoContactPoint)))
        return nullptr;
    // Fields by name: the runtime lays out a class's fields as it likes.
    MonoClassField* velocityField = mono_class_get_field_from_name(classes.collision, "m_RelativeVelocity");
    // The names must match the managed fields exactly. Renaming one on the managed side makes its
    // lookup null, and then every conversion returns null.
    MonoClassField* bodyField = mono_class_get_field_from_name(classes.collision, "m_Rigidbody");
    MonoClassField* colliderField = mono_class_get_field_from_name(classes.collision, "m_Collider");
    MonoClassField* contactsField = mono_class_get_field_from_name(classes.collision, "m_Contacts");
    if (velocityField == nullptr || bodyField == nullptr || colliderField == nullptr || contactsField == nullptr)
        return nullptr;
    // Allocates without running a managed constructor; the fields start zeroed and are filled
    // below.
    MonoObject* managed = mono_object_new(mono_domain_get(), classes.collision);
    // True when the receiver is side B of the record. Each choice below depends on it: an
    // unflipped receiver is given body and collider B, a flipped one body and collider A.
    bool const second = collision.flipped;
    // The two receivers get opposite velocities. For a recorded (0, -5, 0) the unflipped side
    // reads (0, 5, 0) and the flipped side reads (0, -5, 0). Note that the sign is turned for the
    // unflipped side, whereas contact normals are turned for the flipped one.
    Vector3f velocity = second ? collision.relativeVelocity : collision.relativeVelocity * -1.0f;
    // A value-type field takes the address of the value; the reference fields below take the
    // object pointer itself.
    mono_field_set_value(managed, velocityField, &velocity);
    mono_field_set_value(managed, bodyField, ObjectToMonoObjectImpl(second ? collision.rigidbodyA : collision.rigidbodyB));
    mono_field_set_value(managed, colliderField, ObjectToMonoObjectImpl(second ? collision.colliderA : collision.colliderB));
    // With no contacts this is an array of length zero, not null, so scripts can loop over it
    // without a test.
    MonoArray* contacts = mono_array_new(mono_domain_get(), classes.contactPoint, collision.contactCount);
    for (int i = 0; i < collision.contactCount; ++i)
    {
        ContactPoint const& point = collision.contacts[i];
        // The address is worked out from the element size given here, which is why that size was
        // compared with the managed class above.
        MonoContactPoint* out =
            reinterpret_cast<MonoContactPoint*>(mono_array_addr_with_size(contacts, sizeof(MonoContactPoint), i));
        out->point = point.point;
        // The normal is mirrored together with the collider swap below, so one contact stays
        // consistent within a receiver's view: a recorded normal of (0, 1, 0) reaches the flipped
        // side as (0, -1, 0). The point is a shared position and needs no change.
        out->normal = second ? point.normal * -1.0f : point.normal;
        StoreReference(&out->thisCollider, ObjectToMonoObjectImpl(second ? point.otherCollider : point.thisCollider));
        StoreReference(&out->otherCollider, ObjectToMonoObjectImpl(second ? point.thisCollider : point.otherCollider));
    }
    mono_field_set_value(managed, contactsField, contacts);
    return managed;
}

// Registers the converter as a plain function pointer, so its signature, an untyped record in and
// a managed object out, has to stay as the hook expects.
void InstallPhysicsScriptConverters()
{
    SetCollisionToMonoConverter(&ConvertContactToMono);
}

// Physics: world settings.
#define KRELO_PHYSICS_SETTING(Type, Name)                                                   \
    KRELO_BINDING Type Physics_Get_Custom_Prop##Name()                                      \
    {                                                                                       \
        return InvokeBinding<Type>([] { return Type(Manager().Get##Name()); });             \
    }                                                                                       \
    KRELO_BINDING void Physics_Set_Custom_Prop##Name(Type value)                            \
    {                                                                                       \
        InvokeBinding<int>([&] { Manager().Set##Name(value); return 0; });                  \
    }
// Each row makes a getter and a setter from one name, so the manager must have both GetX and SetX
// for it. Values pass through without a range check at this level. The setter's lambda returns a
// dummy 0 because InvokeBinding is instantiated with int.
KRELO_PHYSICS_SETTING(Vector3f, Gravity)
KRELO_PHYSICS_SETTING(float, MinPenetrationForPenalty)
KRELO_PHYSICS_SETTING(float, BounceThreshold)
KRELO_PHYSICS_SETTING(float, SleepVelocity)
KRELO_PHYSICS_SETTING(float, SleepAngularVelocity)
KRELO_PHYSICS_SETTING(float, MaxAngularVelocity)
KRELO_PHYSICS_SETTING(int, SolverIterationCount)
#undef KRELO_PHYSICS_SETTING

KRELO_BINDING float Physics_Get_Custom_PropPenetrationPenaltyForce()
{
    return 0.0f;
}

// The argument is dropped, so the getter above reads 0 whatever a script assigns.
KRELO_BINDING void Physics_Set_Custom_PropPenetrationPenaltyForce(float)
{
}

// Physics: queries.
KRELO_BINDING MonoBoolean Physics_CUSTOM_Internal_Raycast(Vector3f const& origin, Vector3f const& direction,
                                                          MonoRaycastHit* hit, float distance, int layerMask)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean {
        // Cleared before anything can fail, so neither a miss nor an exception leaves an old
        // collider in the caller's record. The other fields keep their former contents on a miss,
        // so only the return value tells whether they mean anything.
        StoreReference(&hit->collider, nullptr);
        Ray ray;
        if (!MakeRay(origin, direction, ray))
            return false;
        RaycastHit found;
        // The search fills a native record first; the managed one is touched only after a hit.
        if (!Manager().Raycast(ray, distance, found, layerMask))
            return false;
        WriteHit(found, *hit);
        return true;
    });
}

// Answers only whether something is hit and so needs no record. The short circuit matters: the ray
// is unset when MakeRay refuses the direction, and that case must give false before the manager
// sees it.
KRELO_BINDING MonoBoolean Physics_CUSTOM_Internal_RaycastTest(Vector3f const& origin, Vector3f const& direction,
                                                              float distance, int layerMask)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean {
        Ray ray;
        return MakeRay(origin, direction, ray) && Manager().RaycastTest(ray, distance, layerMask);
    });
}

KRELO_BINDING MonoArray* Physics_CUSTOM_RaycastAll(Vector3f const& origin, Vector3f const& direction, float distance,
                                                   int layerMask)
{
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        MonoClass* klass = PhysicsClasses().raycastHit;
        // Checked before the direction, so a mismatched class raises even for a call that would
        // have returned no hits.
        CheckRecordSize(klass, sizeof(MonoRaycastHit), "RaycastHit");
        Ray ray;
        // A direction without length gives an empty array, the same answer as a ray that meets
        // nothing, so scripts never get null here.
        if (!MakeRay(origin, direction, ray))
            return mono_array_new(mono_domain_get(), klass, 0);
        std::vector<RaycastHit> const& hits = Manager().RaycastAll(ray, distance, layerMask);
        // Sized once from the finished query; the loop then writes each hit straight into its
        // element, with no boxing.
        MonoArray* array = mono_array_new(mono_domain_get(), klass, hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            WriteHit(hits[i], *reinterpret_cast<MonoRaycastHit*>(mono_array_addr_with_size(array, sizeof(MonoRaycastHit), i)));
        return array;
    });
}

// The elements are references, not records, so no size comparison is needed; the class is only
// tested for null before the query runs. mono_array_setref stores each collider with the barrier
// that StoreReference gives for single fields.
KRELO_BINDING MonoArray* Physics_CUSTOM_OverlapSphere(Vector3f const& position, float radius, int layerMask)
{
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        MonoClass* klass = PhysicsClasses().collider;
        if (klass == nullptr)
            RaiseMonoException("The managed Collider class is missing.");
        std::vector<Collider*> const& found = Manager().OverlapSphere(position, radius, layerMask);
        MonoArray* array = mono_array_new(mono_domain_get(), klass, found.size());
        for (size_t i = 0; i < found.size(); ++i)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(found[i]));
        return array;
    });
}

KRELO_BINDING MonoBoolean Physics_CUSTOM_CheckSphere(Vector3f const& position, float radius, int layerMask)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean { return Manager().SphereTest(position, radius, layerMask); });
}

KRELO_BINDING MonoBoolean Physics_CUSTOM_CheckCapsule(Vector3f const& start, Vector3f const& end, float radius,
                                                      int layerMask)
{
    return InvokeBinding<MonoBoolean>(
        [&]() -> MonoBoolean { return Manager().CapsuleTest(start, end, radius, layerMask); });
}

// Both references are resolved before the manager is asked, so when either one raises, no pair has
// been changed.
KRELO_BINDING void Physics_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, MonoBoolean ignore)
{
    InvokeBinding<int>([&] {
        Collider& a = GetReference<Collider>(collider1);
        Collider& b = GetReference<Collider>(collider2);
        Manager().IgnoreCollision(a, b, ignore != 0);
        return 0;
    });
}

// The unnamed vector is unused but holds its place in the argument list the managed side passes.
// The face index is reinterpreted as unsigned, so -1 arrives as 4294967295.
KRELO_BINDING void RaycastHit_CUSTOM_CalculateRaycastTexCoord(Vector2f* result, MonoObject* collider,
                                                              Vector2f const& barycentric, Vector3f const&,
                                                              int faceID, int texcoordSet)
{
    // Never raises: a null or destroyed collider is none.
    *result = CalculateRaycastTexcoord(GetOptionalReference<Collider>(collider), barycentric, UInt32(faceID),
                                       texcoordSet);
}

// Rigidbody.
#define KRELO_BODY_PROPERTY(Type, Name, Get, Set)                                                   \
    KRELO_BINDING Type Rigidbody_Get_Custom_Prop##Name(MonoObject* self)                            \
    {                                                                                               \
        return With<Rigidbody, Type>(self, [](Rigidbody& b) { return Type(b.Get()); });             \
    }                                                                                               \
    KRELO_BINDING void Rigidbody_Set_Custom_Prop##Name(MonoObject* self, Type value)                \
    {                                                                                               \
        With<Rigidbody, int>(self, [&](Rigidbody& b) { b.Set(value); return 0; });                  \
    }
// Each row spells out its native getter and setter, and Type is what crosses the boundary: the
// getter converts to it explicitly, so booleans travel as MonoBoolean and the interpolation
// setting as int. A row's type must match the managed declaration, since nothing here verifies it.
KRELO_BODY_PROPERTY(Vector3f, Velocity, GetVelocity, SetVelocity)
KRELO_BODY_PROPERTY(Vector3f, AngularVelocity, GetAngularVelocity, SetAngularVelocity)
KRELO_BODY_PROPERTY(float, Drag, GetDrag, SetDrag)
KRELO_BODY_PROPERTY(float, AngularDrag, GetAngularDrag, SetAngularDrag)
KRELO_BODY_PROPERTY(float, Mass, GetMass, SetMass)
KRELO_BODY_PROPERTY(MonoBoolean, UseGravity, GetUseGravity, SetUseGravity)
KRELO_BODY_PROPERTY(MonoBoolean, IsKinematic, GetIsKinematic, SetIsKinematic)
KRELO_BODY_PROPERTY(MonoBoolean, FreezeRotation, GetFreezeRotation, SetFreezeRotation)
KRELO_BODY_PROPERTY(MonoBoolean, DetectCollisions, GetDetectCollisions, SetDetectCollisions)
KRELO_BODY_PROPERTY(MonoBoolean, UseConeFriction, GetUseConeFriction, SetUseConeFriction)
KRELO_BODY_PROPERTY(Vector3f, CenterOfMass, GetCenterOfMass, SetCenterOfMass)
KRELO_BODY_PROPERTY(Vector3f, InertiaTensor, GetInertiaTensor, SetInertiaTensor)
KRELO_BODY_PROPERTY(Quaternionf, InertiaTensorRotation, GetInertiaTensorRotation, SetInertiaTensorRotation)
KRELO_BODY_PROPERTY(Vector3f, Position, GetPosition, SetPosition)
KRELO_BODY_PROPERTY(Quaternionf, Rotation, GetRotation, SetRotation)
KRELO_BODY_PROPERTY(int, Interpolation, GetInterpolation, SetInterpolation)
KRELO_BODY_PROPERTY(int, SolverIterationCount, GetSolverIterationCount, SetSolverIterationCount)
KRELO_BODY_PROPERTY(float, SleepVelocity, GetSleepVelocity, SetSleepVelocity)
KRELO_BODY_PROPERTY(float, SleepAngularVelocity, GetSleepAngularVelocity, SetSleepAngularVelocity)
KRELO_BODY_PROPERTY(float, MaxAngularVelocity, GetMaxAngularVelocity, SetMaxAngularVelocity)
#undef KRELO_BODY_PROPERTY

KRELO_BINDING Vector3f Rigidbody_Get_Custom_PropWorldCenterOfMass(MonoObject* self)
{
    // Has no setter, so it stands outside the table above; CenterOfMass is the writable
    // counterpart.
    return With<Rigidbody, Vector3f>(self, [](Rigidbody& b) { return b.GetWorldCenterOfMass(); });
}

// Name is both the binding's suffix and the Rigidbody method called, so a new row needs a method
// of exactly that name taking a vector and an int mode. The mode is handed on unchecked.
#define KRELO_BODY_PUSH(Name)                                                                       \
    KRELO_BINDING void Rigidbody_CUSTOM_##Name(MonoObject* self, Vector3f const& value, int mode)   \
    {                                                                                               \
        With<Rigidbody, int>(self, [&](Rigidbody& b) { b.Name(value, mode); return 0; });           \
    }
KRELO_BODY_PUSH(AddForce)
KRELO_BODY_PUSH(AddRelativeForce)
KRELO_BODY_PUSH(AddTorque)
KRELO_BODY_PUSH(AddRelativeTorque)
#undef KRELO_BODY_PUSH

KRELO_BINDING void Rigidbody_CUSTOM_AddForceAtPosition(MonoObject* self, Vector3f const& force,
                                                       Vector3f const& position, int mode)
{
    With<Rigidbody, int>(self, [&](Rigidbody& b) { b.AddForceAtPosition(force, position, mode); return 0; });
}

KRELO_BINDING void Rigidbody_CUSTOM_AddExplosionForce(MonoObject* self, float force, Vector3f const& position,
                                                      float radius, float upwardsModifier, int mode)
{
    With<Rigidbody, int>(self, [&](Rigidbody& b) {
        b.AddExplosionForce(force, position, radius, upwardsModifier, mode);
        return 0;
    });
}

// The native call reports the point and the squared distance through out parameters; the distance
// is dropped because the binding returns the point alone.
KRELO_BINDING Vector3f Rigidbody_CUSTOM_ClosestPointOnBounds(MonoObject* self, Vector3f const& position)
{
    return With<Rigidbody, Vector3f>(self, [&](Rigidbody& b) {
        Vector3f point;
        float sqrDistance;
        b.ClosestPointOnBounds(position, point, sqrDistance);
        return point;
    });
}

KRELO_BINDING Vector3f Rigidbody_CUSTOM_GetPointVelocity(MonoObject* self, Vector3f const& point)
{
    return With<Rigidbody, Vector3f>(self, [&](Rigidbody& b) { return b.GetPointVelocity(point); });
}

KRELO_BINDING Vector3f Rigidbody_CUSTOM_GetRelativePointVelocity(MonoObject* self, Vector3f const& point)
{
    return With<Rigidbody, Vector3f>(self, [&](Rigidbody& b) { return b.GetRelativePointVelocity(point); });
}

// Not the same path as assigning the Position property, which calls SetPosition on the body; keep
// the two apart. The same goes for MoveRotation and the Rotation property.
KRELO_BINDING void Rigidbody_CUSTOM_MovePosition(MonoObject* self, Vector3f const& position)
{
    With<Rigidbody, int>(self, [&](Rigidbody& b) { b.MovePosition(position); return 0; });
}

KRELO_BINDING void Rigidbody_CUSTOM_MoveRotation(MonoObject* self, Quaternionf const& rotation)
{
    With<Rigidbody, int>(self, [&](Rigidbody& b) { b.MoveRotation(rotation); return 0; });
}

KRELO_BINDING void Rigidbody_CUSTOM_SetDensity(MonoObject* self, float density)
{
    With<Rigidbody, int>(self, [&](Rigidbody& b) { b.SetDensity(density); return 0; });
}

KRELO_BINDING void Rigidbody_CUSTOM_Sleep(MonoObject* self)
{
    With<Rigidbody, int>(self, [](Rigidbody& b) { b.Sleep(); return 0; });
}

KRELO_BINDING void Rigidbody_CUSTOM_WakeUp(MonoObject* self)
{
    With<Rigidbody, int>(self, [](Rigidbody& b) { b.WakeUp(); return 0; });
}

KRELO_BINDING MonoBoolean Rigidbody_CUSTOM_IsSleeping(MonoObject* self)
{
    return With<Rigidbody, MonoBoolean>(self, [](Rigidbody& b) -> MonoBoolean { return b.IsSleeping(); });
}

// Collider.
KRELO_BINDING MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    return With<Collider, MonoObject*>(self, [](Collider& c) { return ObjectToMonoObjectImpl(c.GetRigidbody()); });
}

KRELO_BINDING MonoBoolean Collider_Get_Custom_PropIsTrigger(MonoObject* self)
{
    return With<Collider, MonoBoolean>(self, [](Collider& c) -> MonoBoolean { return c.GetIsTrigger(); });
}

KRELO_BINDING void Collider_Set_Custom_PropIsTrigger(MonoObject* self, MonoBoolean trigger)
{
    // Compared with zero so that each nonzero byte counts as true, not just 1.
    With<Collider, int>(self, [&](Collider& c) { c.SetIsTrigger(trigger != 0); return 0; });
}

// Returns the material as the collider holds it and creates nothing, unlike the Material getter
// below.
KRELO_BINDING MonoObject* Collider_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    return With<Collider, MonoObject*>(self, [](Collider& c) {
        PhysicMaterial* material = c.GetMaterial();
        return ObjectToMonoObjectImpl(material);
    });
}

KRELO_BINDING void Collider_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* material)
{
    With<Collider, int>(self, [&](Collider& c) {
        // The optional lookup lets a script pass null, which stores an empty pointer and leaves
        // the collider without a material of its own.
        c.SetMaterial(PPtr<PhysicMaterial>(GetOptionalReference<PhysicMaterial>(material)));
        return 0;
    });
}

// Assigning either property does the same thing: the given material is stored, not copied. Only
// reading them differs.
KRELO_BINDING void Collider_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    Collider_Set_Custom_PropSharedMaterial(self, material);
}

// Reading this can change the collider. GetInstantiatedMaterial may hand back a different material
// from the one held, and the collider must then be switched to it, or a script's edits would go to
// an object the collider does not use.
KRELO_BINDING MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self)
{
    return With<Collider, MonoObject*>(self, [](Collider& c) {
        PhysicMaterial* shared = c.GetMaterial();
        PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, c);
        // When the same material comes back there is nothing to store, and SetMaterial is skipped.
        if (instance != shared)
            c.SetMaterial(PPtr<PhysicMaterial>(instance));
        return ObjectToMonoObjectImpl(instance);
    });
}

KRELO_BINDING AABB Collider_Get_Custom_PropBounds(MonoObject* self)
{
    return With<Collider, AABB>(self, [](Collider& c) { return c.GetBounds(); });
}

KRELO_BINDING Vector3f Collider_CUSTOM_ClosestPointOnBounds(MonoObject* self, Vector3f const& position)
{
    return With<Collider, Vector3f>(self, [&](Collider& c) {
        Vector3f point;
        float sqrDistance;
        c.ClosestPointOnBounds(position, point, sqrDistance);
        return point;
    });
}

// Tests this one collider only. The ray comes ready-made from the caller and is not normalised
// here, unlike in the world queries that go through MakeRay.
KRELO_BINDING MonoBoolean Collider_CUSTOM_Internal_Raycast(MonoObject* self, Ray const& ray, MonoRaycastHit* hit,
                                                           float distance)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean {
        // Comes before the reference lookup, so an exception for a bad self also leaves the record
        // without a collider.
        StoreReference(&hit->collider, nullptr);
        Collider& collider = GetReference<Collider>(self);
        RaycastHit found;
        if (!collider.Raycast(ray, distance, found))
            return false;
        // Has to run before the store below, because it writes the collider field as well and
        // would replace self.
        WriteHit(found, *hit);
        // The caller's own managed collider, not a fresh conversion.
        StoreReference(&hit->collider, self);
        return true;
    });
}

// Collider kinds and constant force: the stored fields.
#define KRELO_FIELD_PROPERTY(Class, Type, Name)                                                     \
    KRELO_BINDING Type Class##_Get_Custom_Prop##Name(MonoObject* self)                              \
    {                                                                                               \
        return With<Class, Type>(self, [](Class& c) { return Type(c.Get##Name()); });               \
    }                                                                                               \
    KRELO_BINDING void Class##_Set_Custom_Prop##Name(MonoObject* self, Type value)                  \
    {                                                                                               \
        With<Class, int>(self, [&](Class& c) { c.Set##Name(value); return 0; });                    \
    }
// Class and Name are pasted into both the binding and the native calls, so BoxCollider with Center
// needs GetCenter and SetCenter on that class. Radius, Height and Direction are passed on as
// given; a limit on them would have to come from the native setter.
KRELO_FIELD_PROPERTY(BoxCollider, Vector3f, Center)
KRELO_FIELD_PROPERTY(BoxCollider, Vector3f, Size)
KRELO_FIELD_PROPERTY(SphereCollider, Vector3f, Center)
KRELO_FIELD_PROPERTY(SphereCollider, float, Radius)
KRELO_FIELD_PROPERTY(CapsuleCollider, Vector3f, Center)
KRELO_FIELD_PROPERTY(CapsuleCollider, float, Radius)
KRELO_FIELD_PROPERTY(CapsuleCollider, float, Height)
KRELO_FIELD_PROPERTY(CapsuleCollider, int, Direction)
KRELO_FIELD_PROPERTY(ConstantForce, Vector3f, Force)
KRELO_FIELD_PROPERTY(ConstantForce, Vector3f, RelativeForce)
KRELO_FIELD_PROPERTY(ConstantForce, Vector3f, Torque)
KRELO_FIELD_PROPERTY(ConstantForce, Vector3f, RelativeTorque)
#undef KRELO_FIELD_PROPERTY
