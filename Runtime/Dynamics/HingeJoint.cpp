// Hinge joint: its records in kit units and its revolute descriptor.

#include "Runtime/Dynamics/HingeJoint.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <utility>

// Keeps the hinge's limits, motor and spring in degrees and converts them with the ToKit functions
// each time they go to the kit. Each setter stores its value first and then updates the kit joint
// if there is one; without one the stored value waits for Create, which hands over all of them
// together. The use flags travel apart from the records, as bits of the kit joint's flags, so a
// record can be changed while its feature is off.
HingeJoint::HingeJoint(ObjectCreationMode mode) : Joint(mode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

kit::JointLimitPairDesc HingeJoint::ToKit(JointLimits const& limits)
{
    kit::JointLimitPairDesc pair;
    // Only the angle is converted; bounce and hardness pass unchanged. A min of 90 becomes 90 /
    // 360 * 2 * π, about 1.571.
    pair.low = {JointDegreesToRadians(limits.min), limits.minBounce, limits.minHardness};
    pair.high = {JointDegreesToRadians(limits.max), limits.maxBounce, limits.maxHardness};
    // Compares after conversion and swaps whole ends, so bounce and hardness stay with their
    // angle: min 45 and max -45 give low -45 and high 45 degrees, the low end carrying maxBounce.
    // The component's own record keeps the order it was given.
    if (pair.high.value < pair.low.value)
        std::swap(pair.low, pair.high);
    return pair;
}

kit::MotorDesc HingeJoint::ToKit(JointMotor const& motor)
{
    kit::MotorDesc kit;
    kit.velTarget = JointDegreesToRadians(motor.targetVelocity);
    kit.maxForce = motor.force;
    kit.freeSpin = motor.freeSpin != 0;
    return kit;
}

kit::SpringDesc HingeJoint::ToKit(JointSpring const& spring)
{
    kit::SpringDesc kit;
    kit.spring = spring.spring;
    kit.damper = spring.damper;
    kit.targetValue = JointDegreesToRadians(spring.targetPosition);
    return kit;
}

void HingeJoint::SetAxis(Vector3f const& axis)
{
    StoreAxis<kit::RevoluteJointDesc>(m_Axis, axis);
}

void HingeJoint::SetAnchor(Vector3f const& anchor)
{
    StoreAnchor<kit::RevoluteJointDesc>(anchor);
}

void HingeJoint::Create()
{
    CreateJoint<kit::RevoluteJointDesc>([this](kit::RevoluteJointDesc& desc) {
        desc.motor = ToKit(m_Motor);
        desc.limit = ToKit(m_Limits);
        desc.spring = ToKit(m_Spring);
        // The flags come from the component, not from the saved joint.
        unsigned const motor = kit::kRevoluteMotorEnabled, limits = kit::kRevoluteLimitEnabled,
                       spring = kit::kRevoluteSpringEnabled;
        // Built from nothing rather than merged, so flag bits that SaveToDesc brought in are
        // dropped.
        desc.flags = (m_UseMotor ? motor : 0u) | (m_UseLimits ? limits : 0u) | (m_UseSpring ? spring : 0u);
    });
}

void HingeJoint::SetFlag(unsigned bit, bool on)
{
    SetDirty();
    if (m_Joint == nullptr)
        return;
    // Reads the live flags and changes one bit, which leaves the other two features as they are.
    unsigned const flags = m_Joint->GetFlags();
    m_Joint->SetFlags(on ? (flags | bit) : (flags & ~bit));
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetFlag(kit::kRevoluteLimitEnabled, use);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetFlag(kit::kRevoluteMotorEnabled, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetFlag(kit::kRevoluteSpringEnabled, use);
}

void HingeJoint::SetLimits(JointLimits const& limits)
{
    m_Limits = limits;
    SetDirty();
    if (m_Joint != nullptr)
        m_Joint->SetLimits(ToKit(m_Limits));
}

void HingeJoint::SetMotor(JointMotor const& motor)
{
    m_Motor = motor;
    SetDirty();
    if (m_Joint != nullptr)
        m_Joint->SetMotor(ToKit(m_Motor));
}

void HingeJoint::SetSpring(JointSpring const& spring)
{
    m_Spring = spring;
    SetDirty();
    if (m_Joint != nullptr)
        m_Joint->SetSpring(ToKit(m_Spring));
}

float HingeJoint::GetAngle() const
{
    // The inverse of the conversion in ToKit: about 1.571 radians reads as 90 degrees.
    return m_Joint != nullptr ? JointRadiansToDegrees(m_Joint->GetAngle()) : 0.0f;
}

float HingeJoint::GetVelocity() const
{
    return m_Joint != nullptr ? JointRadiansToDegrees(m_Joint->GetVelocity()) : 0.0f;
}

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // Pads the stream after the single bool so that the record behind it starts aligned; the other
    // two flags follow the same pattern. The order of these calls is the order of the stored data.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}

IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
