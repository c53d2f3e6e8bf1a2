// The bindings of mesh, raycast and wheel colliders and of the character controller, and the sender that
// delivers a controller's shape hits to scripts as "OnControllerColliderHit" with a managed
// ControllerColliderHit (whose push a receiver may set to have the touched body pushed).

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

// The curve crosses the bindings by value as a property of the wheel collider, so a native size
// other than 20 bytes would make both sides disagree about the argument. The check stops the build
// when a field is added on one side alone.
static_assert(sizeof(WheelFrictionCurve) == 20, "the friction curve has the size of its managed value type");

namespace
{
// The managed ground hit: the native one with the collider as a managed reference.
struct MonoWheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    // The one managed reference in the record. The native hit's collider cannot be copied into it
    // as it is: it is converted to its managed object and stored through the write barrier.
    MonoObject* collider;
};
// Compares total sizes, so it catches an added or removed field but not two fields of equal size
// that changed places; keep the order by hand.
static_assert(sizeof(MonoWheelHit) == sizeof(WheelHit), "wheel hit records share one layout");

// The managed record's fields, looked up by name (the runtime lays out a class's fields as it likes).
struct HitFields
{
    MonoClass* klass = nullptr;
    MonoClassField* controller = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* point = nullptr;
    MonoClassField* normal = nullptr;
    MonoClassField* moveDirection = nullptr;
    MonoClassField* moveLength = nullptr;
    MonoClassField* push = nullptr;
};

// Fills the class and the seven field handles and tells whether the whole set was found. A missing
// mono manager or class ends the search early, since the field lookups need a class. The names are
// strings, so a field renamed in the managed class shows up here at run time, not when building.
bool FindHitFields(HitFields& fields)
{
    MonoManager* manager = GetMonoManagerPtr();
    fields.klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (fields.klass == nullptr)
        return false;
    fields.controller = mono_class_get_field_from_name(fields.klass, "m_Controller");
    fields.collider = mono_class_get_field_from_name(fields.klass, "m_Collider");
    fields.point = mono_class_get_field_from_name(fields.klass, "m_Point");
    fields.normal = mono_class_get_field_from_name(fields.klass, "m_Normal");
    fields.moveDirection = mono_class_get_field_from_name(fields.klass, "m_MoveDirection");
    fields.moveLength = mono_class_get_field_from_name(fields.klass, "m_MoveLength");
    fields.push = mono_class_get_field_from_name(fields.klass, "m_Push");
    // One missing field fails the whole lookup, so the sender can use each handle without testing
    // it.
    return fields.controller != nullptr && fields.collider != nullptr && fields.point != nullptr &&
           fields.normal != nullptr && fields.moveDirection != nullptr && fields.moveLength != nullptr &&
           fields.push != nullptr;
}

// Wraps one native hit in a managed record, sends it to the scripts and reports whether any push
// is wanted. It looks the fields up anew for each hit, so no handle is kept from one hit to the
// next. False means no push, and is also the answer when the record could not be built.
bool SendControllerHitToScripts(CharacterController& controller, ControllerColliderHit const& hit)
{
    HitFields fields;
    if (!FindHitFields(fields))
    {
        ErrorStringObject("OnControllerColliderHit: the managed ControllerColliderHit class or one of its fields is "
                          "missing; the hit is not sent",
                          &controller);
        return false;
    }
    // 1. The record, in the current script domain.
    MonoObject* record = mono_object_new(mono_domain_get(), fields.klass);
    // For a field of reference type, mono_field_set_value takes the object itself, while the value
    // fields below take the address of the value. Mixing the two forms would store an address
    // where an object or a number belongs.
    mono_field_set_value(record, fields.controller, ObjectToMonoObjectImpl(hit.controller));
    mono_field_set_value(record, fields.collider, ObjectToMonoObjectImpl(hit.collider));
    // Local copies, because the hit is const and mono_field_set_value takes a pointer to non-const
    // data.
    Vector3f point = hit.point, normal = hit.normal, direction = hit.moveDirection;
    float length = hit.moveLength;
    SInt16 push = 0;
    mono_field_set_value(record, fields.point, &point);
    mono_field_set_value(record, fields.normal, &normal);
    mono_field_set_value(record, fields.moveDirection, &direction);
    mono_field_set_value(record, fields.moveLength, &length);
    mono_field_set_value(record, fields.push, &push);
    // 2. Every component and script of the controller's game object with a receiver.
    MessageData data;
    // The message carries the managed object itself, so receivers work on this very record and
    // what they write to it can be read back afterwards.
    data.SetData(record, kMonoObjectPtrType);
    controller.SendMessageAny(kControllerColliderHit, data);
    // 3. A receiver may have asked for a push.
    mono_field_get_value(record, fields.push, &push);
    return push != 0;
}
} // namespace

// The sender is local to this translation unit, so handing over its address here is how the
// physics side comes to call it.
void InstallControllerHitSender()
{
    SetControllerHitSender(&SendControllerHitToScripts);
}

// A stored value: the getter reads it, the setter calls the component's setter.
#define KRELO_COLLIDER_PROPERTY(Class, Type, Getter, Setter, Name)                                  \
    KRELO_BINDING Type Class##_Get_Custom_Prop##Name(MonoObject* self)                              \
    {                                                                                               \
        return With<Class, Type>(self, [](Class& c) { return Type(c.Getter()); });                  \
    }                                                                                               \
    KRELO_BINDING void Class##_Set_Custom_Prop##Name(MonoObject* self, Type value)                  \
    {                                                                                               \
        With<Class, int>(self, [&](Class& c) {                                                      \
            c.Setter(value);                                                                        \
            return 0;                                                                               \
        });                                                                                         \
    }
// The getter half of the macro above, for values that scripts may read but not assign, such as
// IsGrounded or Rpm. The Getter and Name arguments stand in the opposite places to a quick guess:
// the native accessor comes first, the script name last.
#define KRELO_COLLIDER_GETTER(Class, Type, Getter, Name)                                            \
    KRELO_BINDING Type Class##_Get_Custom_Prop##Name(MonoObject* self)                              \
    {                                                                                               \
        return With<Class, Type>(self, [](Class& c) { return Type(c.Getter()); });                  \
    }

// Mesh collider.
KRELO_BINDING MonoObject* MeshCollider_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return With<MeshCollider, MonoObject*>(self, [](MeshCollider& c) {
        // Declared as a plain Mesh pointer, so the getter's result is converted to that before the
        // managed object is looked up.
        Mesh* mesh = c.GetSharedMesh();
        return ObjectToMonoObjectImpl(mesh);
    });
}

KRELO_BINDING void MeshCollider_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    With<MeshCollider, int>(self, [&](MeshCollider& c) {
        // The optional lookup accepts null, so a script can take the mesh away; the result is
        // wrapped in a PPtr because that is the form passed to the setter.
        c.SetSharedMesh(PPtr<Mesh>(GetOptionalReference<Mesh>(mesh)));
        return 0;
    });
}

// Each line gives Class_Get_Custom_PropName and Class_Set_Custom_PropName, here
// MeshCollider_Get_Custom_PropConvex and its setter. The class is part of the name, so Center or
// Radius can appear for several colliders without a clash.
KRELO_COLLIDER_PROPERTY(MeshCollider, MonoBoolean, GetConvex, SetConvex, Convex)
KRELO_COLLIDER_PROPERTY(MeshCollider, MonoBoolean, GetSmoothSphereCollisions, SetSmoothSphereCollisions,
                        SmoothSphereCollisions)

// Raycast collider.
KRELO_COLLIDER_PROPERTY(RaycastCollider, Vector3f, GetCenter, SetCenter, Center)
KRELO_COLLIDER_PROPERTY(RaycastCollider, float, GetLength, SetLength, Length)

// Wheel collider.
KRELO_COLLIDER_PROPERTY(WheelCollider, Vector3f, GetCenter, SetCenter, Center)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetRadius, SetRadius, Radius)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetSuspensionDistance, SetSuspensionDistance, SuspensionDistance)
KRELO_COLLIDER_PROPERTY(WheelCollider, JointSpring, GetSuspensionSpring, SetSuspensionSpring, SuspensionSpring)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetMass, SetMass, Mass)
KRELO_COLLIDER_PROPERTY(WheelCollider, WheelFrictionCurve, GetForwardFriction, SetForwardFriction, ForwardFriction)
KRELO_COLLIDER_PROPERTY(WheelCollider, WheelFrictionCurve, GetSidewaysFriction, SetSidewaysFriction,
                        SidewaysFriction)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetMotorTorque, SetMotorTorque, MotorTorque)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetBrakeTorque, SetBrakeTorque, BrakeTorque)
KRELO_COLLIDER_PROPERTY(WheelCollider, float, GetSteerAngle, SetSteerAngle, SteerAngle)
KRELO_COLLIDER_GETTER(WheelCollider, MonoBoolean, IsGrounded, IsGrounded)
KRELO_COLLIDER_GETTER(WheelCollider, float, GetRpm, Rpm)

KRELO_BINDING MonoBoolean WheelCollider_CUSTOM_GetGroundHit(MonoObject* self, MonoWheelHit* out)
{
    // Fills a native hit first and copies it field by field after success. When the wheel reports
    // no hit the script's struct is left as it was, so callers have to look at the answer before
    // reading it.
    return With<WheelCollider, MonoBoolean>(self, [&](WheelCollider& wheel) -> MonoBoolean {
        WheelHit hit;
        if (!wheel.GetGroundHit(hit))
            return false;
        out->point = hit.point;
        out->normal = hit.normal;
        out->forwardDir = hit.forwardDir;
        out->sidewaysDir = hit.sidewaysDir;
        out->force = hit.force;
        out->forwardSlip = hit.forwardSlip;
        out->sidewaysSlip = hit.sidewaysSlip;
        // The script's struct may lie inside a heap object, and a reference written into the heap
        // must be reported to the collector. The generic store does that from an address alone;
        // the other fields are plain numbers and need no barrier.
        mono_gc_wbarrier_generic_store(&out->collider, ObjectToMonoObjectImpl(hit.collider));
        return true;
    });
}

// Character controller.
KRELO_BINDING int CharacterController_CUSTOM_Move(MonoObject* self, Vector3f const& motion)
{
    // The int that Move returns goes back to the script unchanged; CollisionFlags below lets
    // scripts read the controller's flags again later.
    return With<CharacterController, int>(self, [&](CharacterController& c) { return c.Move(motion); });
}

KRELO_BINDING MonoBoolean CharacterController_CUSTOM_SimpleMove(MonoObject* self, Vector3f const& speed)
{
    // The explicit return type converts the native answer to MonoBoolean, the form in which this
    // binding hands truth values to managed code.
    return With<CharacterController, MonoBoolean>(self,
                                                  [&](CharacterController& c) -> MonoBoolean { return c.SimpleMove(speed); });
}

// State that follows from moving is offered through getters alone, while the shape and limits of
// the controller below also have setters.
KRELO_COLLIDER_GETTER(CharacterController, MonoBoolean, IsGrounded, IsGrounded)
KRELO_COLLIDER_GETTER(CharacterController, Vector3f, GetVelocity, Velocity)
KRELO_COLLIDER_GETTER(CharacterController, int, GetCollisionFlags, CollisionFlags)
KRELO_COLLIDER_PROPERTY(CharacterController, float, GetRadius, SetRadius, Radius)
KRELO_COLLIDER_PROPERTY(CharacterController, float, GetHeight, SetHeight, Height)
KRELO_COLLIDER_PROPERTY(CharacterController, Vector3f, GetCenter, SetCenter, Center)
KRELO_COLLIDER_PROPERTY(CharacterController, float, GetSlopeLimit, SetSlopeLimit, SlopeLimit)
KRELO_COLLIDER_PROPERTY(CharacterController, float, GetStepOffset, SetStepOffset, StepOffset)
KRELO_COLLIDER_PROPERTY(CharacterController, MonoBoolean, GetDetectCollisions, SetDetectCollisions, DetectCollisions)
#undef KRELO_COLLIDER_PROPERTY
#undef KRELO_COLLIDER_GETTER
