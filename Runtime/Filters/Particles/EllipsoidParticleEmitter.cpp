// The ellipsoid emitter: its stored form and the set-up of new particles; the draw order fixes the
// random sequence.

#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <cmath>

namespace
{
Rand gRand(1);
} // namespace

Vector3f RandomPointInsideEllipsoid(Rand& r, const Vector3f& extents)
{
    return Scale(RandomPointInsideUnitSphere(r), extents);
}

Vector3f RandomPointBetweenEllipsoid(Rand& r, const Vector3f& extents, float minRange)
{
    const Vector3f v = Scale(RandomUnitVector(r), extents);
    const float t = r.GetFloat();
    return v * std::pow((1.0f - t) + minRange * t, MathConstants::kOneThird);
}

SInt32 NewParticleTicks(Rand& r, float maxEnergy, float minEnergy, float dt)
{
    const float t = r.GetFloat();
    return SecondsToTicks(maxEnergy * (1.0f - t) + minEnergy * t + dt) + 1;
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(ObjectCreationMode mode)
    : ParticleEmitter(mode), m_Ellipsoid(1.0f, 1.0f, 1.0f), m_MinEmitterRange(0.0f)
{
}

Rand& EllipsoidParticleEmitter::GetRand()
{
    return gRand;
}

void EllipsoidParticleEmitter::SetupParticles(ParticlePositions& positions, ParticleArray& particles,
                                              const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                                              size_t firstIndex)
{
    const float dt = FrameDeltaTime();
    const Vector3f path = m_CurrentEmitterPosition - m_PreviousEmitterPosition;
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        // 1. Life, with the frame the animator takes at once.
        p.energy = NewParticleTicks(gRand, m_MaxEnergy, m_MinEnergy, dt);
        // 2. A random part of the frame already flown, at a random point of the emitter's path.
        Vector3f position = m_PreviousEmitterPosition;
        position += velocityOffset * (dt * (1.0f - gRand.GetFloat()));
        position += path * gRand.GetFloat();
        // 3. The spawn point in the ellipsoid.
        const Vector3f e = RandomPointBetweenEllipsoid(gRand, m_Ellipsoid, m_MinEmitterRange);
        position += rotation.MultiplyVector3(e);
        // 4. Inherited, random and tangential velocity (the z part pushes outward).
        Vector3f velocity = velocityOffset + rotation.MultiplyVector3(RandomPointInsideEllipsoid(gRand, m_RndVelocity));
        const Vector3f a = NormalizeSafe(Vector3f(e.z, 0.0f, -e.x));
        const Vector3f b = NormalizeSafe(Vector3f(e.x, 0.0f, -e.y));
        const Vector3f c = NormalizeSafe(e);
        velocity += rotation.MultiplyVector3(a * m_TangentVelocity.x);
        velocity += rotation.MultiplyVector3(b * m_TangentVelocity.y);
        velocity += rotation.MultiplyVector3(c * m_TangentVelocity.z);
        p.velocity = velocity;
        // 5. Opaque white, a random size.
        p.color = ColorRGBA32(255, 255, 255, 255);
        const float s = gRand.GetFloat();
        p.size = m_MaxSize * (1.0f - s) + m_MinSize * s;
        positions[i] = position;
        m_PrivateInfo.bounds.Encapsulate(position);
    }
}

template <class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kSimpleEditorMask);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

IMPLEMENT_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
