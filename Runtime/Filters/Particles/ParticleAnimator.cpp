// The particle animator: aging in ticks with a carried remainder, the colour keys, forces, damping,
// rotation and growth, bounds, and the autodestruct states.

#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Advances one emitter's particles by a frame. UpdateAnimator gets the emitter's arrays and frame
// record by reference, deals with the empty system and the autodestruct states, then lets
// UpdateParticles age, colour, move and grow the survivors in place. Positions and particles are
// parallel arrays, so a removal must hit both. Life is held in whole ticks, and the time they do
// not cover waits in the animator for the next frame. The random generator is shared by all
// animators, so their update order decides which numbers each one draws.
Rand gAnimatorRand(1);

// (d · w) / 256 rounded toward minus infinity.
int FloorDiv256(int d, int w)
{
    // Plain integer division truncates toward zero. With d = -1 and w = 128, x is -128 and the
    // result is -(383 / 256) = -1, where -128 / 256 would give 0.
    const int x = d * w;
    return x >= 0 ? x / 256 : -((-x + 255) / 256);
}
} // namespace

Vector3f RandomPointInsideCube(Rand& r, const Vector3f& e)
{
    // The draws go into named locals because C++ does not fix the evaluation order of constructor
    // arguments. Each axis comes to e * (1 - 2r), so r = 0.25 gives half of e.
    const float r1 = r.GetFloat();
    const float r2 = r.GetFloat();
    const float r3 = r.GetFloat();
    return Vector3f(e.x * (1.0f - r1) - e.x * r1, e.y * (1.0f - r2) - e.y * r2, e.z * (1.0f - r3) - e.z * r3);
}

ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, int w)
{
    // UpdateParticles passes at most w = 255, so a rising channel stops just short of b: 0 toward
    // 255 gives 65025 / 256 = 254, while 255 toward 0 steps by -255 and reaches 0.
    return ColorRGBA32(UInt8(a.r + FloorDiv256(b.r - a.r, w)), UInt8(a.g + FloorDiv256(b.g - a.g, w)),
                       UInt8(a.b + FloorDiv256(b.b - a.b, w)), UInt8(a.a + FloorDiv256(b.a - a.a, w)));
}

ParticleAnimator::ParticleAnimator(ObjectCreationMode mode)
    : Component(mode), m_DoesAnimateColor(true), m_WorldRotationAxis(Vector3f::zero),
      m_LocalRotationAxis(Vector3f::zero), m_SizeGrow(0.0f), m_RndForce(Vector3f::zero), m_Force(Vector3f::zero),
      m_Damping(1.0f), m_StopSimulation(false), m_Autodestruct(kAutodestructOff), m_EnergyRemainder(0.0f)
{
    // The default keys are all white and differ only in alpha, so particles fade in toward the
    // middle key and out again.
    const UInt8 alpha[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alpha[i]);
}

Rand& ParticleAnimator::GetRand()
{
    return gAnimatorRand;
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    // The caller must supply five colours. They are stored with 8 bits per channel, so
    // GetColorAnimation may return slightly different values.
    for (int i = 0; i < 5; ++i)
        m_ColorAnimation[i].Set(colors[i]);
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int i = 0; i < 5; ++i)
        colors[i] = m_ColorAnimation[i];
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    // The particle count is not looked at here, so callers test for an empty system first. A fired
    // animator needs only a playing world; an armed one also needs emission to have happened and
    // to be switched off.
    return m_Autodestruct != kAutodestructOff && IsWorldPlaying() &&
           (m_Autodestruct == kAutodestructFired || (info.everEmitted && !info.emitting));
}

void ParticleAnimator::UpdateAnimator(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info,
                                      float dt)
{
    if (particles.empty())
    {
        m_EnergyRemainder = 0.0f;
        if (WillAutoDestructIfNoParticles(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // This stands before the stop check, so an animator whose simulation is stopped still goes
    // from armed to fired once it sees particles.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructFired;
    if (m_StopSimulation)
        return;
    // The box is emptied only when UpdateParticles is about to refill it; a stopped animator has
    // returned above and keeps its last box.
    info.bounds.Init();
    UpdateParticles(dt, positions, particles, info);
    info.grownMaxSize = info.spawnMaxSize + m_SizeGrow * info.maxLifetime;
}

void ParticleAnimator::UpdateParticles(float dt, ParticlePositions& positions, ParticleArray& particles,
                                       PrivateParticleInfo& info)
{
    // The frame's steps, worked out once.
    const Vector3f forceStep = m_Force * dt;
    // Both rotation axes must be in the space the velocities use: the local axis is turned into
    // world space for world particles, the world axis into local space otherwise.
    Transform* transform = QueryComponent<Transform>();
    Vector3f rotationStep;
    if (info.worldSpace)
        rotationStep = (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis) +
                       m_WorldRotationAxis;
    else
        rotationStep = (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis)
                                             : m_WorldRotationAxis) + m_LocalRotationAxis;
    rotationStep = rotationStep * dt;
    // The power makes m_Damping the share of velocity left after one second, whatever the frame
    // rate: with 0.5, two half-second frames multiply to 0.5 as well.
    const float damping = std::pow(m_Damping, dt);
    const Vector3f randomBox = m_RndForce * dt;
    const float age = dt + m_EnergyRemainder;
    const SInt32 ticks = SecondsToTicks(age);
    m_EnergyRemainder = age - TicksToSeconds(ticks);
    // A non-finite remainder would otherwise be added to the age of every later frame.
    if (!std::isfinite(m_EnergyRemainder))
        m_EnergyRemainder = 0.0f;
    // The phase counts down from 4 to 0 and is measured against the longest lifetime, not the
    // particle's own. With a lifetime of 3 seconds, a particle with 1.5 left has phase 2 and shows
    // key 2, even if it was only just born.
    const float colorScale = (4.0f / info.maxLifetime) * (1.0f / kTicksPerSecond);
    // Staying below 4 keeps k at 3 or less; a phase of 4 would make 3 - k index key -1.
    const float highestPhase = 4.0f - 0.00001f;
    const float grow = std::pow(m_SizeGrow + 1.0f, dt);

    // The index advances only past a survivor, because a removal puts an unprocessed particle into
    // the same slot.
    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        // 1. Age; the expired leave (the last particle takes the slot).
        const SInt64 left = SInt64(p.energy) - ticks;
        // The 64-bit difference cannot overflow, and the upper clamp covers a negative tick count,
        // which lengthens life.
        p.energy = left <= 0 ? 0 : SInt32(std::min<SInt64>(left, 0x7FFFFFFF));
        if (p.energy <= 0)
        {
            ParticleEmitter::KillParticle(positions, particles, i);
            // After the removal p no longer refers to the expired particle, so nothing below may
            // run for it.
            continue;
        }
        // 2. Colour through the keys, from key 0 at birth to key 4 at death.
        if (m_DoesAnimateColor)
        {
            float phase = colorScale * float(p.energy);
            phase = phase >= 0.0f ? std::min(phase, highestPhase) : 0.0f; // a lifetime of no sense shows the last key
            const int k = int(phase);
            const float f = phase - float(k);
            p.color = Lerp(m_ColorAnimation[4 - k], m_ColorAnimation[3 - k], int(f * 255.0f + 0.5f));
        }
        // 3. Force, damping, random force and rotation, then the move and the growth.
        p.velocity = forceStep + p.velocity * damping;
        p.velocity += RandomPointInsideCube(gAnimatorRand, randomBox);
        p.velocity += Cross(rotationStep, p.velocity);
        positions[i] += p.velocity * dt;
        p.size *= grow;
        // Taken after the move, so the box fits the positions that will be drawn. It covers
        // centres only; the renderer widens it by half of grownMaxSize.
        info.bounds.Encapsulate(positions[i]);
        ++i;
    }
}

template <class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(m_ColorAnimation[0], "colorAnimation[0]", kSimpleEditorMask);
    transfer.Transfer(m_ColorAnimation[1], "colorAnimation[1]", kSimpleEditorMask);
    transfer.Transfer(m_ColorAnimation[2], "colorAnimation[2]", kSimpleEditorMask);
    transfer.Transfer(m_ColorAnimation[3], "colorAnimation[3]", kSimpleEditorMask);
    transfer.Transfer(m_ColorAnimation[4], "colorAnimation[4]", kSimpleEditorMask);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", kSimpleEditorMask);
    transfer.Transfer(m_RndForce, "rndForce", kSimpleEditorMask);
    transfer.Transfer(m_Force, "force", kSimpleEditorMask);
    transfer.Transfer(m_Damping, "damping", kSimpleEditorMask);
    transfer.Transfer(m_StopSimulation, "stopSimulation", kHideInEditorMask);
    // Stored as a bool: reading true arms an animator that is off and keeps an armed or fired one.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    // Armed and fired are both written as true, so a fired state is not stored: a newly built
    // animator, which starts off, reads true and becomes armed.
    if (TransferFunction::ReadsData())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
}

IMPLEMENT_CLASS(ParticleAnimator)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
