#pragma once

// The emitter that spawns particles at random points inside an ellipsoid around it (or in the shell
// between an inner and the outer ellipsoid), with random, tangential and inherited velocities.

#include "Runtime/Filters/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()

    explicit EllipsoidParticleEmitter(ObjectCreationMode mode);

    // The generator shared by all ellipsoid emitters (seed 1 at start).
    static Rand& GetRand();

    Vector3f m_Ellipsoid;
    float m_MinEmitterRange;

protected:
    void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                        const Matrix3x3f& rotation, size_t firstIndex) override;
};

// A random point inside the ellipsoid of the half extents; three draws.
Vector3f RandomPointInsideEllipsoid(Rand& r, const Vector3f& extents);
// A random point between the ellipsoid scaled by minRange and the ellipsoid itself; three draws.
Vector3f RandomPointBetweenEllipsoid(Rand& r, const Vector3f& extents, float minRange);
// Life of a new particle: seconds between the energies plus the frame it is born in, as ticks plus one.
SInt32 NewParticleTicks(Rand& r, float maxEnergy, float minEnergy, float dt);
