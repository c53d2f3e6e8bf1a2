// The world particle collider: one ray per moving particle along its path of the frame, the bounce,
// the life taken per collision, the kill speed and the collision messages.

#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
ParticleRaycastFunction* gRaycast = nullptr;
} // namespace

WorldParticleCollider::WorldParticleCollider(ObjectCreationMode mode)
    : Component(mode), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0.0f), m_CollidesWith(0xFFFFFFFFu),
      m_SendCollisionMessage(false), m_MinKillVelocity(0.0f)
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith = BitField(0xFFFFFFFFu);
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

void WorldParticleCollider::SetRaycastFunction(ParticleRaycastFunction* function)
{
    gRaycast = function;
}

ParticleRaycastFunction* WorldParticleCollider::GetRaycastFunction()
{
    return gRaycast;
}

bool WorldParticleCollider::SendCollisionMessages(SInt32 colliderInstanceID)
{
    // A script may destroy either side (or this component) in either message: each is looked up again.
    const SInt32 selfID = GetInstanceID();
    Object* hitObject = Object::IDToPointer(colliderInstanceID);
    Krelo::Component* hit = dynamic_cast<Krelo::Component*>(hitObject);
    MessageData toSelf;
    toSelf.SetData(hit != nullptr ? hit->GetGameObjectPtr() : static_cast<Krelo::GameObject*>(nullptr));
    SendMessageAny(kParticleCollisionEvent, toSelf);
    if (Object::IDToPointer(selfID) != this || GetGameObjectPtr() == nullptr)
        return false;
    hit = dynamic_cast<Krelo::Component*>(Object::IDToPointer(colliderInstanceID));
    if (hit != nullptr)
    {
        MessageData toHit;
        toHit.SetData(GetGameObjectPtr());
        hit->SendMessageAny(kParticleCollisionEvent, toHit);
    }
    return Object::IDToPointer(selfID) == this && GetGameObjectPtr() != nullptr;
}

void WorldParticleCollider::UpdateParticleCollider(ParticlePositions& positions, ParticleArray& particles,
                                                   PrivateParticleInfo& info, float dt)
{
    if (gRaycast == nullptr)
        return;
    // 1. Life taken per collision and the squared kill speed.
    const SInt32 loss = SecondsToTicks(m_CollisionEnergyLoss);
    const float killSpeed2 = m_MinKillVelocity * m_MinKillVelocity;
    // 2. Local particles are tested in world space through the transform without scale.
    Matrix4x4f toWorld;
    Transform* transform = QueryComponent<Transform>();
    if (!info.worldSpace && transform != nullptr)
        toWorld = transform->GetLocalToWorldMatrixNoScale();
    else
        toWorld.SetIdentity();
    const bool local = !info.worldSpace;
    // The arrays belong to the emitter: a message that destroys it ends the work too.
    const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    const SInt32 emitterID = emitter != nullptr ? emitter->GetInstanceID() : 0;
    for (size_t i = 0; i < particles.size();)
    {
        // 3. The ray along this frame's path.
        Vector3f step = particles[i].velocity * dt;
        Vector3f position = positions[i];
        if (local)
        {
            step = toWorld.MultiplyVector3(step);
            position = toWorld.MultiplyPoint3(position);
        }
        const float length = Magnitude(step);
        ParticleRayHit hit;
        if (!(length >= 0.00001f) ||
            !gRaycast(position - step, step / length, length, m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        // 4. The bounce: reflected, damped, a hundredth of the size off the surface.
        Particle& p = particles[i];
        const Vector3f velocity = local ? toWorld.MultiplyVector3(p.velocity) : p.velocity;
        const Vector3f reflected = ReflectVector(velocity * m_BounceFactor, hit.normal);
        const Vector3f placed = hit.point + hit.normal * (p.size * 0.01f);
        positions[i] = local ? toWorld.InverseMultiplyPoint3Affine(placed) : placed;
        p.velocity = local ? toWorld.InverseMultiplyVector3Affine(reflected) : reflected;
        // 5. Both game objects hear of it; a destroyed side ends the frame's work.
        if (m_SendCollisionMessage)
        {
            if (!SendCollisionMessages(hit.colliderInstanceID) ||
                (emitterID != 0 && Object::IDToPointer(emitterID) != emitter))
                return;
            // A script may have changed the particles meanwhile.
            if (i >= particles.size())
                break;
        }
        // 6. Life lost; too little life or speed kills.
        Particle& q = particles[i];
        const SInt64 left = SInt64(q.energy) - loss;
        q.energy = left <= 0 ? 0 : SInt32(left < 0x7FFFFFFF ? left : 0x7FFFFFFF);
        if (q.energy <= 0 || SqrMagnitude(q.velocity) < killSpeed2)
        {
            ParticleEmitter::KillParticle(positions, particles, i);
            continue;
        }
        info.bounds.Encapsulate(positions[i]);
        ++i;
    }
}

template <class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

IMPLEMENT_CLASS(WorldParticleCollider)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
