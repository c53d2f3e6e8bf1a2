#pragma once

// Bounces the particles of its game object's emitter off the world: each frame a ray is cast along the
// path each particle has just travelled; on a hit the velocity is reflected and damped, the particle is
// put back at the contact, loses life, may die, and both game objects may hear of it. The rays go
// through the raycast function the physics integration installs; without one nothing is hit.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

// What a particle's ray hit: the contact point and normal and the collider (a component) by instance ID.
struct ParticleRayHit
{
    Vector3f point;
    Vector3f normal;
    SInt32 colliderInstanceID;
};

// Casts a ray of the given length from origin along the unit direction against the layers of the mask;
// true with the nearest hit.
typedef bool ParticleRaycastFunction(const Vector3f& origin, const Vector3f& direction, float distance,
                                     UInt32 layerMask, ParticleRayHit& hit);

class WorldParticleCollider : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit WorldParticleCollider(ObjectCreationMode mode);

    void Reset() override;

    // Null: no world to hit.
    static void SetRaycastFunction(ParticleRaycastFunction* function);
    static ParticleRaycastFunction* GetRaycastFunction();

    // One frame of dt seconds for the emitter's particles (after the animator moved them). Stops early
    // when a collision message destroys this component or its game object.
    void UpdateParticleCollider(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info,
                                float dt);

    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    BitField m_CollidesWith;
    bool m_SendCollisionMessage;
    float m_MinKillVelocity;

private:
    // Tells both game objects; false when this component did not survive it.
    bool SendCollisionMessages(SInt32 colliderInstanceID);
};

// v mirrored at the plane of the unit normal n.
inline Vector3f ReflectVector(const Vector3f& v, const Vector3f& n)
{
    return v - n * (2.0f * Dot(v, n));
}
