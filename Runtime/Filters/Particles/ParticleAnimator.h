#pragma once

// The component that makes particles live and die: each frame it ages them, removes the expired ones,
// moves the rest under force, random force, damping and rotation, grows them, colours them through five
// keys over their life, rebuilds the emitter's bounds, and can destroy its game object once the system
// has burnt out.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Random.h"

class ParticleAnimator : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(ParticleAnimator, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit ParticleAnimator(ObjectCreationMode mode);

    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructFired = 2 // particles have existed
    };

    // The generator of the random force (seed 1 at start).
    static Rand& GetRand();

    // One frame of dt seconds for the emitter's particles.
    void UpdateAnimator(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info, float dt);
    void UpdateParticles(float dt, ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info);
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;

    void SetColorAnimation(const ColorRGBAf* colors);
    void GetColorAnimation(ColorRGBAf* colors) const;
    int GetAutodestruct() const { return m_Autodestruct; }
    // Armed for true, off for false (a fired animator is armed again).
    void SetAutodestruct(bool on) { m_Autodestruct = on ? kAutodestructArmed : kAutodestructOff; }
    float GetEnergyRemainder() const { return m_EnergyRemainder; }

    bool m_DoesAnimateColor;
    ColorRGBA32 m_ColorAnimation[5];
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    float m_SizeGrow;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    bool m_StopSimulation;

private:
    int m_Autodestruct;
    float m_EnergyRemainder;
};

// A random point of the box [-e, e]; three draws.
Vector3f RandomPointInsideCube(Rand& r, const Vector3f& e);
// a moved w/256 of the way to b on every channel, each step rounded down.
ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, int w);
