// Wheel collider: the kit wheel shape's description, its settings and torques, and the ground contact.

#include "Runtime/Dynamics/WheelCollider.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds of the kit's wake counter after every change.
float const kWakeTime = 0.4f;
// The scene's frictionless material for wheels.
int const kWheelMaterial = 2;

// Both friction directions return to this curve, in Reset and when a load finds a value that is
// not finite. The constructor does not use it and leaves the curves to their own defaults.
WheelFrictionCurve const kResetCurve = {1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};

kit::TireFunctionDesc KitCurve(WheelFrictionCurve const& c)
{
    kit::TireFunctionDesc f;
    f.extremumSlip = c.extremumSlip;
    f.extremumValue = c.extremumValue;
    f.asymptoteSlip = c.asymptoteSlip;
    f.asymptoteValue = c.asymptoteValue;
    f.stiffnessFactor = c.stiffnessFactor;
    return f;
}

// The joint spring's targetPosition becomes the kit's targetValue; the other two fields keep their
// names.
kit::SpringDesc KitSpring(JointSpring const& s)
{
    kit::SpringDesc spring;
    spring.spring = s.spring;
    spring.damper = s.damper;
    spring.targetValue = s.targetPosition;
    return spring;
}

// A curve is accepted or refused as a whole, so one NaN or infinity among the five numbers is
// enough to fail it.
bool CurveIsFinite(WheelFrictionCurve const& c)
{
    return std::isfinite(c.extremumSlip) && std::isfinite(c.extremumValue) && std::isfinite(c.asymptoteSlip) &&
           std::isfinite(c.asymptoteValue) && std::isfinite(c.stiffnessFactor);
}

bool SpringIsFinite(JointSpring const& s)
{
    return std::isfinite(s.spring) && std::isfinite(s.damper) && std::isfinite(s.targetPosition);
}
} // namespace

WheelCollider::WheelCollider(ObjectCreationMode mode)
    : Collider(mode), m_Center(0.0f, 0.0f, 0.0f), m_Radius(1.0f), m_SuspensionDistance(0.1f), m_Mass(1.0f)
{
    // Only the stiffness is set here; damper and target position keep the defaults of JointSpring.
    // Reset and the load fallback build the same spring.
    m_SuspensionSpring.spring = 1.0f;
}

void WheelCollider::InitializeClass()
{
    // Transform changes arrive as messages with a mask of what changed, and TransformChanged
    // passes that mask on to the pose update.
    REGISTER_MESSAGE(WheelCollider, kTransformChanged, TransformChanged, int);
}

float WheelCollider::GetGlobalRadius() const
{
    return std::max(std::fabs(m_Radius * GetTransform().GetWorldScaleLossy().y), kMinSize);
}

// Uses the same vertical scale as the radius, so wheel and travel grow together. A distance of 0
// still reaches the kit as kMinSize.
float WheelCollider::GetGlobalSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * GetTransform().GetWorldScaleLossy().y), kMinSize);
}

void WheelCollider::Create()
{
    if (!CanMakeShape())
        return;
    // An existing shape is removed before the new one is described, so calling Create again
    // replaces the wheel.
    if (m_Shape != nullptr)
        Cleanup();
    kit::ShapeDesc desc;
    desc.type = kit::kShapeWheel;
    desc.radius = GetGlobalRadius();
    desc.suspensionTravel = GetGlobalSuspensionDistance();
    desc.suspension = KitSpring(m_SuspensionSpring);
    desc.longitudalTireForceFunction = KitCurve(m_ForwardFriction);
    desc.lateralTireForceFunction = KitCurve(m_SidewaysFriction);
    // The kit takes the inverse mass, so 20 becomes 0.05. SetMass already applies the lower limit,
    // but Transfer can load any finite mass, so the limit is needed here as well to keep a stored
    // 0 out of the division.
    desc.inverseWheelMass = 1.0f / std::max(m_Mass, kMinMass);
    desc.wheelFlags = kit::kWheelLateralSlipVelocity | kit::kWheelLongitudalSlipVelocity;
    desc.materialIndex = kWheelMaterial;
    // A wheel is never a trigger.
    m_IsTrigger = false;
    FinalizeCreate(desc, true);
}

// A sleeping body is not simulated, so a new setting would show no effect until something else
// woke it. The null check lets callers use this before a shape exists.
void WheelCollider::WakeUp()
{
    if (m_Shape != nullptr)
        m_Shape->GetActor().WakeUp(kWakeTime);
}

void WheelCollider::ScaleChanged()
{
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return;
    // Radius and travel both depend on the vertical scale, so both are sent again. The radius
    // belongs to the shape and the travel to its wheel part, hence the two objects.
    m_Shape->SetRadius(GetGlobalRadius());
    wheel->SetSuspensionTravel(GetGlobalSuspensionDistance());
    WakeUp();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, matrix);
}

void WheelCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

// Serves both the Transform message and SetCenter, so a wheel moved either way also wakes its
// body.
void WheelCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
    WakeUp();
}

void WheelCollider::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "WheelCollider.center"))
        return;
    // The field is kept even when there is no shape yet; Create and the pose functions read it
    // later.
    m_Center = centre;
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    if (!CheckFiniteArgument(radius, "WheelCollider.radius"))
        return;
    SetDirty();
    m_Radius = radius;
    if (m_Shape != nullptr)
    {
        // The kit gets the scaled radius, while m_Radius keeps the local value that was passed in.
        m_Shape->SetRadius(GetGlobalRadius());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (!CheckFiniteArgument(distance, "WheelCollider.suspensionDistance"))
        return;
    SetDirty();
    m_SuspensionDistance = distance;
    // The distance is already stored by now, so without a wheel it simply waits for the next
    // Create.
    if (kit::Wheel* wheel = GetKitWheel())
    {
        wheel->SetSuspensionTravel(GetGlobalSuspensionDistance());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionSpring(JointSpring const& spring)
{
    // One bad number refuses the whole spring and leaves the previous one in place, both in the
    // field and in the kit.
    if (!SpringIsFinite(spring))
    {
        ErrorStringObject("WheelCollider.suspensionSpring: a value is not finite (NaN or infinity) and was ignored",
                          this);
        return;
    }
    SetDirty();
    m_SuspensionSpring = spring;
    if (kit::Wheel* wheel = GetKitWheel())
    {
        wheel->SetSuspension(KitSpring(spring));
        WakeUp();
    }
}

// Shared by both friction setters. The field and the forward flag must name the same direction:
// the field receives the curve, while the flag picks the error text and the kit function to
// replace.
void WheelCollider::SetFriction(WheelFrictionCurve& field, WheelFrictionCurve const& curve, bool forward)
{
    if (!CurveIsFinite(curve))
    {
        ErrorStringObject(forward ? "WheelCollider.forwardFriction: a value is not finite (NaN or infinity) and was ignored"
                                  : "WheelCollider.sidewaysFriction: a value is not finite (NaN or infinity) and was ignored",
                          this);
        return;
    }
    SetDirty();
    field = curve;
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return;
    if (forward)
        wheel->SetLongitudalTireForceFunction(KitCurve(curve));
    else
        wheel->SetLateralTireForceFunction(KitCurve(curve));
    WakeUp();
}

void WheelCollider::SetForwardFriction(WheelFrictionCurve const& curve)
{
    SetFriction(m_ForwardFriction, curve, true);
}

void WheelCollider::SetSidewaysFriction(WheelFrictionCurve const& curve)
{
    SetFriction(m_SidewaysFriction, curve, false);
}

void WheelCollider::SetMass(float mass)
{
    if (!CheckFiniteArgument(mass, "WheelCollider.mass"))
        return;
    SetDirty();
    // Zero and negative masses are raised to kMinMass before storing, so the division below needs
    // no check of its own.
    m_Mass = std::max(mass, kMinMass);
    if (kit::Wheel* wheel = GetKitWheel())
    {
        wheel->SetInverseWheelMass(1.0f / m_Mass);
        WakeUp();
    }
}

// The torque lives only in the kit wheel. No field holds it, so it is not serialized, Create does
// not pass it on, and the answer is 0 without a wheel.
float WheelCollider::GetMotorTorque() const
{
    kit::Wheel* wheel = GetKitWheel();
    return wheel != nullptr ? wheel->GetMotorTorque() : 0.0f;
}

void WheelCollider::SetMotorTorque(float torque)
{
    kit::Wheel* wheel = GetKitWheel();
    // The wheel is tested first, so without one the call ends before the value is checked, and
    // nothing is remembered for later.
    if (wheel == nullptr || !CheckFiniteArgument(torque, "WheelCollider.motorTorque"))
        return;
    wheel->SetMotorTorque(torque);
    WakeUp();
}

float WheelCollider::GetBrakeTorque() const
{
    kit::Wheel* wheel = GetKitWheel();
    return wheel != nullptr ? wheel->GetBrakeTorque() : 0.0f;
}

// Like the motor torque, this goes straight to the kit wheel and has no stored copy.
void WheelCollider::SetBrakeTorque(float torque)
{
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr || !CheckFiniteArgument(torque, "WheelCollider.brakeTorque"))
        return;
    wheel->SetBrakeTorque(torque);
    WakeUp();
}

float WheelCollider::GetSteerAngle() const
{
    kit::Wheel* wheel = GetKitWheel();
    // The kit works in radians and this class in degrees: a kit angle of about 1.5708 reads as 90.
    // SetSteerAngle converts the other way.
    return wheel != nullptr ? JointRadiansToDegrees(wheel->GetSteerAngle()) : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr || !CheckFiniteArgument(degrees, "WheelCollider.steerAngle"))
        return;
    wheel->SetSteerAngle(JointDegreesToRadians(degrees));
    WakeUp();
}

float WheelCollider::GetRpm() const
{
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return 0.0f;
    // Axle speed is in radians per second. Dividing by one full turn gives turns per second, and
    // 60 makes that per minute: 10 becomes about 95.5. The sign is kept, so opposite spin gives a
    // negative value.
    return static_cast<float>(static_cast<double>(wheel->GetAxleSpeed()) / 6.2831855 * 60.0);
}

bool WheelCollider::IsGrounded() const
{
    kit::WheelContactData contact;
    kit::Wheel* wheel = GetKitWheel();
    // The contact data is filled only because the call needs somewhere to write; the returned
    // shape alone decides the answer.
    return wheel != nullptr && wheel->GetContact(contact) != nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    kit::Wheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return false;
    kit::WheelContactData contact;
    kit::Shape* touched = wheel->GetContact(contact);
    // On either false return the hit is left untouched, so callers must test the result before
    // reading it.
    if (touched == nullptr)
        return false;
    hit.point = contact.contactPoint;
    hit.normal = contact.contactNormal;
    hit.forwardDir = contact.longitudalDirection;
    hit.sidewaysDir = contact.lateralDirection;
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The cast is unchecked and relies on the touched shape's userData holding a pointer to its
    // Collider.
    hit.collider = static_cast<Collider*>(touched->userData);
    return true;
}

void WheelCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // Going through the setters updates a live wheel along with the fields. A vertical extent
        // of 0.4 gives radius 0.4 and a travel of 0.04; without bounds, the constructor's values
        // are used.
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0f;
    SetMass(1.0f);
    SetForwardFriction(kResetCurve);
    SetSidewaysFriction(kResetCurve);
}

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The Component's fields only: no material and no trigger flag.
    Krelo::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 2048);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 2048);
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    if constexpr (TransferFunction::ReadsData())
    {
        // All fields are judged together, so a single NaN in the mass also resets centre, spring
        // and friction. Finite but very small or negative sizes and masses pass, and are bounded
        // when the shape is built.
        bool const finite = std::isfinite(m_Center.x) && std::isfinite(m_Center.y) && std::isfinite(m_Center.z) &&
                            std::isfinite(m_Radius) && std::isfinite(m_SuspensionDistance) &&
                            SpringIsFinite(m_SuspensionSpring) && std::isfinite(m_Mass) &&
                            CurveIsFinite(m_ForwardFriction) && CurveIsFinite(m_SidewaysFriction);
        if (!finite)
        {
            ErrorStringObject("WheelCollider: a stored value is not finite; the defaults are used", this);
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
            m_Radius = 1.0f;
            m_SuspensionDistance = 0.1f;
            m_SuspensionSpring = JointSpring();
            m_SuspensionSpring.spring = 1.0f;
            m_Mass = 1.0f;
            m_ForwardFriction = kResetCurve;
            m_SidewaysFriction = kResetCurve;
        }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(WheelCollider)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
