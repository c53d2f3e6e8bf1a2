// The bindings of joints and physic materials: the joint base (connected body, frame, break limits), the
// hinge, spring, character and configurable joints' records and values, and the physic material's
// surface values and construction. Records cross whole, with the layouts of their managed value types.

#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Mono/MonoManager.h"

// Carries joint and physic material values between managed objects and their native components.
// Most pairs of getter and setter are stamped out by one macro, which resolves the managed object
// through With and then calls the component's own Get and Set methods. Values that don't fit that
// pattern are written by hand: the connected body, which is an object reference, and the hinge's
// velocity and angle, which can only be read. Since whole records cross by value, this check stops
// the build when a native size drifts from the managed one. It compares sizes only, so reordering
// fields of equal size would pass it and still mix up the values.
static_assert(sizeof(JointMotor) == 12 && sizeof(JointLimits) == 24 && sizeof(JointSpring) == 12 &&
                  sizeof(SoftJointLimit) == 16 && sizeof(JointDrive) == 16,
              "joint records have the sizes of their managed value types");

// A stored value: the getter reads it, the setter calls the component's setter.
#define KRELO_JOINT_PROPERTY(Class, Type, Name)                                                     \
    KRELO_BINDING Type Class##_Get_Custom_Prop##Name(MonoObject* self)                              \
    {                                                                                               \
        return With<Class, Type>(self, [](Class& c) { return Type(c.Get##Name()); });               \
    }                                                                                               \
    KRELO_BINDING void Class##_Set_Custom_Prop##Name(MonoObject* self, Type value)                  \
    {                                                                                               \
        With<Class, int>(self, [&](Class& c) {                                                      \
            c.Set##Name(value);                                                                     \
            return 0;                                                                               \
        });                                                                                         \
    }

// Joint base.
KRELO_BINDING MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    // The body is turned back into its managed object, because scripts can't use the native
    // pointer.
    return With<Joint, MonoObject*>(self, [](Joint& joint) {
        Rigidbody* body = joint.GetConnectedBody();
        return ObjectToMonoObjectImpl(body);
    });
}

KRELO_BINDING void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body)
{
    // The joint itself is required, while the body is optional. The lambda returns 0 only because
    // With needs a result type; the binding returns nothing.
    With<Joint, int>(self, [&](Joint& joint) {
        // A null or destroyed body resolves to null and gives an empty PPtr, so the joint is then
        // set to have no connected body.
        joint.SetConnectedBody(PPtr<Rigidbody>(GetOptionalReference<Rigidbody>(body)));
        return 0;
    });
}

// Each line defines two exported functions. This one makes Joint_Get_Custom_PropAxis, which calls
// GetAxis, and Joint_Set_Custom_PropAxis, which calls SetAxis. The third argument thus names both
// the script property and the native methods, and renaming it changes the exported symbols too.
// The getter converts to the stated type, which lets enum or bool results leave as int or
// MonoBoolean. Setters pass the value on as given, so any range rule has to live in the component.
KRELO_JOINT_PROPERTY(Joint, Vector3f, Axis)
KRELO_JOINT_PROPERTY(Joint, Vector3f, Anchor)
KRELO_JOINT_PROPERTY(Joint, float, BreakForce)
KRELO_JOINT_PROPERTY(Joint, float, BreakTorque)

// Hinge joint.
KRELO_JOINT_PROPERTY(HingeJoint, JointMotor, Motor)
KRELO_JOINT_PROPERTY(HingeJoint, JointLimits, Limits)
KRELO_JOINT_PROPERTY(HingeJoint, JointSpring, Spring)
KRELO_JOINT_PROPERTY(HingeJoint, MonoBoolean, UseMotor)
KRELO_JOINT_PROPERTY(HingeJoint, MonoBoolean, UseLimits)
KRELO_JOINT_PROPERTY(HingeJoint, MonoBoolean, UseSpring)

KRELO_BINDING float HingeJoint_Get_Custom_PropVelocity(MonoObject* self)
{
    // Written out by hand because the macro would also define a setter, and this value is only
    // read.
    return With<HingeJoint, float>(self, [](HingeJoint& hinge) { return hinge.GetVelocity(); });
}

KRELO_BINDING float HingeJoint_Get_Custom_PropAngle(MonoObject* self)
{
    // Read-only in the same way as the velocity.
    return With<HingeJoint, float>(self, [](HingeJoint& hinge) { return hinge.GetAngle(); });
}

// Spring joint.
KRELO_JOINT_PROPERTY(SpringJoint, float, Spring)
KRELO_JOINT_PROPERTY(SpringJoint, float, Damper)
KRELO_JOINT_PROPERTY(SpringJoint, float, MinDistance)
KRELO_JOINT_PROPERTY(SpringJoint, float, MaxDistance)

// Character joint.
KRELO_JOINT_PROPERTY(CharacterJoint, Vector3f, SwingAxis)
KRELO_JOINT_PROPERTY(CharacterJoint, SoftJointLimit, LowTwistLimit)
KRELO_JOINT_PROPERTY(CharacterJoint, SoftJointLimit, HighTwistLimit)
KRELO_JOINT_PROPERTY(CharacterJoint, SoftJointLimit, Swing1Limit)
KRELO_JOINT_PROPERTY(CharacterJoint, SoftJointLimit, Swing2Limit)
KRELO_JOINT_PROPERTY(CharacterJoint, Quaternionf, TargetRotation)
KRELO_JOINT_PROPERTY(CharacterJoint, Vector3f, TargetAngularVelocity)
KRELO_JOINT_PROPERTY(CharacterJoint, JointDrive, RotationDrive)

// Configurable joint.
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, XMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, YMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, ZMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, AngularXMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, AngularYMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, AngularZMotion)
KRELO_JOINT_PROPERTY(ConfigurableJoint, SoftJointLimit, LinearLimit)
KRELO_JOINT_PROPERTY(ConfigurableJoint, SoftJointLimit, LowAngularXLimit)
KRELO_JOINT_PROPERTY(ConfigurableJoint, SoftJointLimit, HighAngularXLimit)
KRELO_JOINT_PROPERTY(ConfigurableJoint, SoftJointLimit, AngularYLimit)
KRELO_JOINT_PROPERTY(ConfigurableJoint, SoftJointLimit, AngularZLimit)
KRELO_JOINT_PROPERTY(ConfigurableJoint, Vector3f, TargetPosition)
KRELO_JOINT_PROPERTY(ConfigurableJoint, Vector3f, TargetVelocity)
KRELO_JOINT_PROPERTY(ConfigurableJoint, Vector3f, TargetAngularVelocity)
KRELO_JOINT_PROPERTY(ConfigurableJoint, Quaternionf, TargetRotation)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, XDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, YDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, ZDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, AngularXDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, AngularYZDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, JointDrive, SlerpDrive)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, RotationDriveMode)
KRELO_JOINT_PROPERTY(ConfigurableJoint, int, ProjectionMode)
KRELO_JOINT_PROPERTY(ConfigurableJoint, float, ProjectionDistance)
KRELO_JOINT_PROPERTY(ConfigurableJoint, float, ProjectionAngle)
KRELO_JOINT_PROPERTY(ConfigurableJoint, MonoBoolean, ConfiguredInWorldSpace)

// Physic material.
KRELO_JOINT_PROPERTY(PhysicMaterial, float, DynamicFriction)
KRELO_JOINT_PROPERTY(PhysicMaterial, float, StaticFriction)
KRELO_JOINT_PROPERTY(PhysicMaterial, float, Bouncyness)
KRELO_JOINT_PROPERTY(PhysicMaterial, float, DynamicFriction2)
KRELO_JOINT_PROPERTY(PhysicMaterial, float, StaticFriction2)
KRELO_JOINT_PROPERTY(PhysicMaterial, int, FrictionCombine)
KRELO_JOINT_PROPERTY(PhysicMaterial, int, BounceCombine)
KRELO_JOINT_PROPERTY(PhysicMaterial, Vector3f, FrictionDirection2)
#undef KRELO_JOINT_PROPERTY

// A new material with the default surface, named, bound to the managed object.
KRELO_BINDING void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, MonoString* name)
{
    // The steps run in a fixed order: the name is converted before a material exists, the material
    // is filled in next, and the managed object is bound last, so it never points to a
    // half-prepared material.
    InvokeBinding<int>([&] {
        // A null name is accepted and becomes an empty one, so MonoStringToCpp isn't called on
        // null here.
        std::string const text = name != nullptr ? MonoStringToCpp(name) : std::string();
        PhysicMaterial& material = ProduceForScript<PhysicMaterial>();
        // Gives the new material its default surface values before anything else is set on it.
        material.Reset();
        material.SetName(text.c_str());
        // Ties the native material to the managed object that the script is constructing. Later
        // property calls on that object find the material through this link.
        SetWrappedPtr(self, &material);
        return 0;
    });
}
