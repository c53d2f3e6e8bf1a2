#pragma once

// The base particle emitter: owns a game object's particles as two parallel arrays (positions, and
// records of velocity, size, life and colour), emits at its rate or at once, and drives the animator,
// the world collider and the renderer of its game object once per frame. The concrete emitters place
// the new particles (SetupParticles).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/LinkedList.h"

class ParticleEmitter : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit ParticleEmitter(ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;

    // Once per frame: every active emitter's emission, then its animator, collider and renderer.
    static void UpdateAllParticleSystems();
    // The player loop's particle step.
    static void InstallUpdateHook();
    static void UninstallUpdateHook();
    // The generator of emission rates (seed 1 at start).
    static Rand& GetEmissionRand();
    // The frame's delta time (0 without a time manager) and its inverse.
    static float FrameDeltaTime();
    static float FrameInvDeltaTime();

    // Emission, animation, collision and the renderer's update of one frame of dt seconds.
    void UpdateParticleSystem(float dt);
    void Emit(unsigned count);
    // One particle given in full; nothing while the emitter is full.
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color);
    void ClearParticles();
    // The script form of particles start .. start + count - 1; false after an error when out of range.
    bool ReadParticles(SimpleParticle* out, int start, int count) const;
    // Replaces the particles; at most kMaxParticleCount are read, those without life are dropped.
    void WriteParticles(const SimpleParticle* in, int count);
    void SetEmit(bool emit);
    bool GetEmit() const { return m_Emit; }
    void ResetEmitterPos();
    int GetParticleCount() const { return int(m_Particles.size()); }
    // Room the timed emission keeps for particles.
    size_t GetReservedRoom() const { return m_ReservedRoom; }

    const ParticlePositions& GetPositions() const { return m_Positions; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticlePositions& GetPositions() { return m_Positions; }
    ParticleArray& GetParticles() { return m_Particles; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    // Removes particle i by moving the last one into its slot.
    static void KillParticle(ParticlePositions& positions, ParticleArray& particles, size_t i);

    // Stored settings; scripts read and write them directly.
    float m_MinSize;
    float m_MaxSize;
    float m_MinEnergy;
    float m_MaxEnergy;
    float m_MinEmission;
    float m_MaxEmission;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_RndVelocity;
    float m_EmitterVelocityScale;
    Vector3f m_TangentVelocity;
    bool m_UseWorldSpace;
    bool m_OneShot;

protected:
    // Gives particles firstIndex .. end their position, velocity, size, life and colour, and grows the
    // bounds by each new position.
    virtual void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& rotation, size_t firstIndex) = 0;

    Vector3f m_CurrentEmitterPosition;
    Vector3f m_PreviousEmitterPosition;
    PrivateParticleInfo m_PrivateInfo;

private:
    void TimedEmit(float dt);
    void UpdateActiveList();

    bool m_Emit;
    ParticlePositions m_Positions;
    ParticleArray m_Particles;
    float m_EmissionRemainder;
    bool m_PositionResetPending;
    size_t m_ReservedRoom;
    ListNode<ParticleEmitter*> m_ActiveLink;
};
