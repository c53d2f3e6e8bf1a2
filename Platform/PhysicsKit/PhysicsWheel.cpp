// Kit wheels: the suspension ray, the spring and damper, the tyre forces and the wheel's spin.

#include "Platform/PhysicsKit/PhysicsWheel.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsShape.h"

#include <algorithm>
#include <cmath>

namespace kit
{
namespace
{
float const kTiny = 1e-6f;
// The least cosine between the ground's normal and the suspension that a wheel's spring is solved with.
float const kMinSuspensionCosine = 0.1f;

// The closest shape below the wheel that the wheel's shape collides with; its own actor is never hit.
// The ray is exact: an approximate one jitters by millimetres, which the damper would feel as speed.
struct WheelRay : Scene::ShapeVisitor
{
    WheelRay(Scene const& scene, Shape const& wheel, btVector3 const& from, btVector3 const& to)
        : scene(scene), wheel(wheel), from(FromBt(from)), length((to - from).length())
    {
        direction = length > 0.0f ? FromBt((to - from) / length) : Vector3f(0, -1, 0);
    }
    bool Visit(Shape& shape) override
    {
        Actor const& actor = shape.GetActor();
        if (&actor == &wheel.GetActor() || !shape.IsSolid() || actor.ReadActorFlag(kActorDisableCollision) ||
            !scene.ShapesCollide(wheel, shape))
            return true;
        RaycastHit candidate;
        if (shape.CastRay(from, direction, length, candidate) && (this->shape == nullptr || candidate.distance < hit.distance))
        {
            hit = candidate;
            this->shape = &shape;
        }
        return true;
    }
    Scene const& scene;
    Shape const& wheel;
    Vector3f from;
    Vector3f direction;
    float length;
    RaycastHit hit;
    Shape* shape = nullptr;
};

float Smooth(float from, float to, float t)
{
    t = std::min(std::max(t, 0.0f), 1.0f);
    return from + (to - from) * t * t * (3.0f - 2.0f * t);
}

btVector3 Unit(btVector3 const& v, btVector3 const& fallback)
{
    float const length = v.length();
    return length > kTiny ? v / length : fallback;
}
} // namespace

Wheel::Wheel(Shape& shape, ShapeDesc const& desc)
    : m_Shape(&shape), m_SuspensionTravel(std::max(desc.suspensionTravel, 0.0f)), m_Suspension(desc.suspension),
      m_Longitudal(desc.longitudalTireForceFunction), m_Lateral(desc.lateralTireForceFunction),
      m_InverseMass(desc.inverseWheelMass), m_Flags(desc.wheelFlags)
{
    SetInverseWheelMass(desc.inverseWheelMass);
}

void Wheel::SetSuspensionTravel(float travel)
{
    m_SuspensionTravel = std::max(travel, 0.0f);
    m_Compression = std::min(m_Compression, m_SuspensionTravel);
}

void Wheel::SetInverseWheelMass(float inverseMass)
{
    m_InverseMass = std::isfinite(inverseMass) && inverseMass > 0.0f ? inverseMass : 1.0f;
}

Shape* Wheel::GetContact(WheelContactData& data) const
{
    if (m_ContactShape != nullptr)
        data = m_Contact;
    return m_ContactShape;
}

void Wheel::ForgetShape(Shape const& shape)
{
    if (m_ContactShape == &shape)
        m_ContactShape = nullptr;
}

float Wheel::EvaluateTire(TireFunctionDesc const& f, float slip)
{
    float const s = std::fabs(slip);
    float const extremumSlip = std::max(f.extremumSlip, kTiny);
    float value;
    if (s < extremumSlip)
    {
        // Rises steeply from zero and flattens into the extremum.
        float const t = s / extremumSlip;
        value = f.extremumValue * t * (2.0f - t);
    }
    else if (s < f.asymptoteSlip)
        value = Smooth(f.extremumValue, f.asymptoteValue, (s - extremumSlip) / (f.asymptoteSlip - extremumSlip));
    else
        value = f.asymptoteValue;
    value *= f.stiffnessFactor;
    if (!std::isfinite(value) || value < 0.0f)
        value = 0.0f;
    return slip < 0.0f ? -value : value;
}

float Wheel::GetInertia() const
{
    float const radius = std::max(m_Shape->GetRadius(), kTiny);
    return 0.5f * radius * radius / m_InverseMass;
}

float Wheel::Spin(float dt)
{
    // Motor torque on the axle; returns how much axle speed the brake can take away in the step.
    float const inertia = GetInertia();
    m_AxleSpeed += m_MotorTorque / inertia * dt;
    if (!std::isfinite(m_AxleSpeed))
        m_AxleSpeed = 0.0f;
    float const braking = std::fabs(m_BrakeTorque) / inertia * dt;
    return std::isfinite(braking) ? braking : 0.0f;
}

void Wheel::Brake(float braking)
{
    // Towards rest, never the other way.
    m_AxleSpeed = std::fabs(m_AxleSpeed) <= braking ? 0.0f : m_AxleSpeed - std::copysign(braking, m_AxleSpeed);
}

bool Wheel::Touch(float dt)
{
    m_Body = nullptr;
    m_SuspensionImpulse = 0.0f;
    Actor& actor = m_Shape->GetActor();
    if (!actor.IsDynamic() || actor.IsSleeping())
        return false;
    Scene& scene = actor.GetScene();

    // 1. The suspension ray from the top of the travel down the shape's local y axis.
    btTransform const pose = m_Shape->WorldTransform();
    btVector3 const up = Unit(pose.getBasis().getColumn(1), btVector3(0, 1, 0));
    float const radius = std::max(m_Shape->GetRadius(), kTiny);
    float const reach = m_SuspensionTravel + radius;
    btVector3 const from = pose.getOrigin();
    btVector3 const to = from - up * reach;
    WheelRay ray(scene, *m_Shape, from, to);
    scene.VisitShapesAlong(FromBt(from), FromBt(to), Vector3f(0, 0, 0), ray);
    if (ray.shape == nullptr)
    {
        m_ContactShape = nullptr;
        m_Compression = 0.0f;
        Brake(Spin(dt));
        return false;
    }
    m_ContactShape = ray.shape;
    btVector3 const point = ToBt(ray.hit.worldImpact);
    btVector3 const normal = Unit(ToBt(ray.hit.worldNormal), up);
    m_Compression = std::min(std::max(reach - ray.hit.distance, 0.0f), m_SuspensionTravel);

    // 2. Rolling and lateral directions on the contact plane, the wheel turned by its steer angle.
    btMatrix3x3 const steered = pose.getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 1, 0), m_SteerAngle));
    btVector3 const rolling = steered.getColumn(2);
    btVector3 const forward = Unit(rolling - normal * rolling.dot(normal), up.cross(steered.getColumn(0)));
    btVector3 const lateral = Unit(normal.cross(forward), steered.getColumn(0));

    m_Contact.contactPoint = FromBt(point);
    m_Contact.contactNormal = FromBt(normal);
    m_Contact.longitudalDirection = FromBt(forward);
    m_Contact.lateralDirection = FromBt(lateral);
    m_Contact.contactForce = 0.0f;
    m_Contact.longitudalSlip = 0.0f;
    m_Contact.lateralSlip = 0.0f;
    if (actor.IsKinematic())
    {
        Brake(Spin(dt));
        return false;
    }

    Actor* groundActor = &ray.shape->GetActor();
    m_Body = actor.m_Body;
    m_Ground = groundActor->IsDynamic() && !groundActor->IsKinematic() ? groundActor->m_Body : nullptr;
    m_GroundMoving = groundActor->IsDynamic() ? groundActor->m_Body : nullptr;
    m_ContactPoint = FromBt(point);
    m_AttachmentPoint = FromBt(from);
    m_Normal = FromBt(normal);
    m_SuspensionAxis = FromBt(up);
    m_RollingDirection = FromBt(forward);
    m_LateralDirection = FromBt(lateral);
    return true;
}

Vector3f Wheel::RelativeVelocity(Vector3f const& at) const
{
    btVector3 const point = ToBt(at);
    btVector3 v = m_Body->getVelocityInLocalPoint(point - m_Body->getCenterOfMassPosition());
    if (m_GroundMoving != nullptr)
        v -= m_GroundMoving->getVelocityInLocalPoint(ToBt(m_ContactPoint) - m_GroundMoving->getCenterOfMassPosition());
    return FromBt(v);
}

float Wheel::Denominator(Vector3f const& at, Vector3f const& direction) const
{
    float d = m_Body->computeImpulseDenominator(ToBt(at), ToBt(direction));
    if (m_Ground != nullptr)
        d += m_Ground->computeImpulseDenominator(ToBt(m_ContactPoint), ToBt(direction));
    return d;
}

void Wheel::Push(Vector3f const& at, Vector3f const& impulse)
{
    btVector3 const point = ToBt(at);
    m_Body->applyImpulse(ToBt(impulse), point - m_Body->getCenterOfMassPosition());
    if (m_Ground != nullptr)
    {
        m_Ground->activate(true);
        m_Ground->applyImpulse(-ToBt(impulse), ToBt(m_ContactPoint) - m_Ground->getCenterOfMassPosition());
    }
}

void Wheel::SolveSuspension(float dt)
{
    // 3. Suspension: the spring about its rest position and the damper on the compression speed, solved
    //    implicitly, as the spring stands and the body moves at the step's end (gravity's pull of the
    //    step included): the accumulated impulse j meets j = dt k e + s v', where s = dt (k dt + c), e is
    //    the compression past rest and v' the compression speed the step leaves, v' = (v - w dj) / a for
    //    the closing speed v and inverse mass w along the contact normal and the cosine a between the
    //    normal and the suspension. Each pass over a body's wheels brings their impulses nearer the
    //    joint solution, which rests each spring at m g / k and stays stable under any stiffness and
    //    mass; an explicit spring as stiff as a car's on a light body overshoots more each step and
    //    throws the body off the ground. The suspension pushes along the ground's normal, and only
    //    pushes: measured along a pitched body's own axis, the speed along the ground would read as
    //    compression and drop a fast car.
    if (m_Body == nullptr)
        return;
    float const cosine = std::max(Dot(m_Normal, m_SuspensionAxis), kMinSuspensionCosine);
    float const stiffness = std::max(m_Suspension.spring, 0.0f);
    float const softness = dt * (stiffness * dt + std::max(m_Suspension.damper, 0.0f)) / cosine;
    float const stretch = m_Compression - m_Suspension.targetValue * m_SuspensionTravel;
    float const closing = -Dot(RelativeVelocity(m_ContactPoint) + FromBt(m_Body->getGravity()) * dt, m_Normal);
    float const change = (softness * closing - m_SuspensionImpulse + dt * stiffness * stretch) /
                         (1.0f + softness * Denominator(m_ContactPoint, m_Normal));
    float const total = std::max(m_SuspensionImpulse + (std::isfinite(change) ? change : 0.0f), 0.0f);
    Push(m_ContactPoint, m_Normal * (total - m_SuspensionImpulse));
    m_SuspensionImpulse = total;
}

void Wheel::Drive(float dt)
{
    if (m_Body == nullptr)
        return;
    // An impulse no larger than what stops the slip it acts against.
    auto limited = [](float impulse, float slip, float denominator) {
        return denominator > kTiny ? std::copysign(std::min(std::fabs(impulse), std::fabs(slip) / denominator), impulse)
                                   : impulse;
    };
    // An impulse no larger than the grip allows.
    auto gripped = [](float impulse, float grip) { return std::copysign(std::min(std::fabs(impulse), grip), impulse); };

    // 4. Longitudinal tyre force from the tread's slip against the ground; the wheel takes the reaction
    //    and the brake resists it. A wheel the brake can hold is solved as locked; otherwise the wheel
    //    turns with the brake's whole torque against it. The tyre grips no harder than the wheel's load
    //    (a friction of 1 on the suspension's impulse, shared with the lateral force): a wheel that barely
    //    touches the ground does not drive.
    float const grip = m_SuspensionImpulse;
    float const radius = std::max(m_Shape->GetRadius(), kTiny);
    float const braking = Spin(dt);
    float const inertia = GetInertia();
    float const groundSpeed = Dot(RelativeVelocity(m_AttachmentPoint), m_RollingDirection);
    float const longitudalSlip = m_AxleSpeed * radius - groundSpeed;
    float const bodyDenominator = Denominator(m_AttachmentPoint, m_RollingDirection);
    float longImpulse =
        gripped(limited(EvaluateTire(m_Longitudal, -groundSpeed) * dt, -groundSpeed, bodyDenominator), grip);
    float const heldSpeed = m_AxleSpeed - longImpulse * radius / inertia;
    if (std::fabs(heldSpeed) <= braking)
        m_AxleSpeed = 0.0f;
    else
    {
        float const turn = std::copysign(braking, heldSpeed);
        float const slip = (m_AxleSpeed - turn) * radius - groundSpeed;
        longImpulse = gripped(
            limited(EvaluateTire(m_Longitudal, slip) * dt, slip, bodyDenominator + radius * radius / inertia), grip);
        float const spun = m_AxleSpeed - longImpulse * radius / inertia - turn;
        m_AxleSpeed = spun * heldSpeed < 0.0f ? 0.0f : spun;
    }
    Push(m_AttachmentPoint, m_RollingDirection * longImpulse);

    // 5. Lateral tyre force against the sideways slide, with the grip the longitudinal force leaves.
    float const lateralSlip = Dot(RelativeVelocity(m_AttachmentPoint), m_LateralDirection);
    float const lateralGrip = std::sqrt(std::max(grip * grip - longImpulse * longImpulse, 0.0f));
    float const lateralImpulse = limited(-EvaluateTire(m_Lateral, lateralSlip) * dt, lateralSlip,
                                         Denominator(m_AttachmentPoint, m_LateralDirection));
    Push(m_AttachmentPoint, m_LateralDirection * gripped(lateralImpulse, lateralGrip));

    m_Contact.contactForce = m_SuspensionImpulse / dt;
    m_Contact.longitudalSlip = longitudalSlip;
    m_Contact.lateralSlip = lateralSlip;
}
} // namespace kit
