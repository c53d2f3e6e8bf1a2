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

void Wheel::Step(float dt)
{
    Actor& actor = m_Shape->GetActor();
    if (!actor.IsDynamic() || actor.IsSleeping())
        return;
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
    float const previousCompression = m_Compression;
    bool const wasGrounded = m_ContactShape != nullptr;
    if (ray.shape == nullptr)
    {
        m_ContactShape = nullptr;
        m_Compression = 0.0f;
        Brake(Spin(dt));
        return;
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
        return;
    }

    btRigidBody* body = actor.m_Body;
    Actor* groundActor = &ray.shape->GetActor();
    btRigidBody* ground = groundActor->IsDynamic() && !groundActor->IsKinematic() ? groundActor->m_Body : nullptr;
    btRigidBody const* groundMoving = groundActor->IsDynamic() ? groundActor->m_Body : nullptr;
    auto velocity = [&]() {
        btVector3 v = body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
        if (groundMoving != nullptr)
            v -= groundMoving->getVelocityInLocalPoint(point - groundMoving->getCenterOfMassPosition());
        return v;
    };
    auto denominator = [&](btVector3 const& direction) {
        float d = body->computeImpulseDenominator(point, direction);
        if (ground != nullptr)
            d += ground->computeImpulseDenominator(point, direction);
        return d;
    };
    // An impulse no larger than what stops the slip (or compression speed) it acts against.
    auto limited = [](float impulse, float slip, float denominator) {
        return denominator > kTiny ? std::copysign(std::min(std::fabs(impulse), std::fabs(slip) / denominator), impulse)
                                   : impulse;
    };
    auto push = [&](btVector3 const& impulse) {
        body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
        if (ground != nullptr)
        {
            ground->activate(true);
            ground->applyImpulse(-impulse, point - ground->getCenterOfMassPosition());
        }
    };

    // 3. Suspension: the spring about its rest position and the damper on the compression speed; it only
    //    pushes, and the damper never more than stops the compression.
    float const rate = wasGrounded ? (m_Compression - previousCompression) / dt : 0.0f;
    float const springForce = m_Suspension.spring * (m_Compression - m_Suspension.targetValue * m_SuspensionTravel);
    float const damperImpulse = limited(m_Suspension.damper * rate * dt, rate, denominator(up));
    float suspensionImpulse = std::max(springForce * dt + damperImpulse, 0.0f);
    if (!std::isfinite(suspensionImpulse))
        suspensionImpulse = 0.0f;
    push(up * suspensionImpulse);

    // 4. Longitudinal tyre force from the tread's slip against the ground; the wheel takes the reaction
    //    and the brake resists it. A wheel the brake can hold is solved as locked; otherwise the wheel
    //    turns with the brake's whole torque against it.
    float const braking = Spin(dt);
    float const inertia = GetInertia();
    float const groundSpeed = velocity().dot(forward);
    float const longitudalSlip = m_AxleSpeed * radius - groundSpeed;
    float const bodyDenominator = denominator(forward);
    float longImpulse = limited(EvaluateTire(m_Longitudal, -groundSpeed) * dt, -groundSpeed, bodyDenominator);
    float const heldSpeed = m_AxleSpeed - longImpulse * radius / inertia;
    if (std::fabs(heldSpeed) <= braking)
        m_AxleSpeed = 0.0f;
    else
    {
        float const turn = std::copysign(braking, heldSpeed);
        float const slip = (m_AxleSpeed - turn) * radius - groundSpeed;
        longImpulse = limited(EvaluateTire(m_Longitudal, slip) * dt, slip, bodyDenominator + radius * radius / inertia);
        float const spun = m_AxleSpeed - longImpulse * radius / inertia - turn;
        m_AxleSpeed = spun * heldSpeed < 0.0f ? 0.0f : spun;
    }
    push(forward * longImpulse);

    // 5. Lateral tyre force against the sideways slide.
    float const lateralSlip = velocity().dot(lateral);
    push(lateral * limited(-EvaluateTire(m_Lateral, lateralSlip) * dt, lateralSlip, denominator(lateral)));

    m_Contact.contactForce = suspensionImpulse / dt;
    m_Contact.longitudalSlip = longitudalSlip;
    m_Contact.lateralSlip = lateralSlip;
}
} // namespace kit
