// The base particle emitter: the active list, timed and counted emission, script particle transfer and
// the per-frame drive of the animator, the world collider and the renderer.

#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
// Owns and emits particles and runs the per-frame chain over the emitters linked in one global
// list. UpdateAllParticleSystems calls UpdateParticleSystem for each, which fills the shared frame
// record, emits, and then passes the arrays and the record to the animator and the collider before
// the renderer updates. Positions and particles are parallel arrays that must keep equal lengths
// and matching indices. The current and previous emitter positions carry the emitter's motion into
// new particles, so they are reset whenever a jump should not count as speed.
List gActiveEmitters;
// One generator serves the rates of all emitters. A continuous emitter draws once per timed
// emission even if nothing comes out; a one-shot emitter draws only when it is empty.
Rand gEmissionRand(1);

// A particle count from a float setting: non-numbers, negatives and anything from the limit up give the
// limit (as an unsigned comparison of the truncated value would), so no conversion goes out of range.
size_t LimitedCount(float count)
{
    // The negated comparison also catches a NaN, for which count < 0 would be false and the cast
    // below undefined.
    if (!(count >= 0.0f) || count >= float(kMaxParticleCount))
        return kMaxParticleCount;
    return size_t(count);
}
} // namespace

ParticleEmitter::ParticleEmitter(ObjectCreationMode mode)
    : Component(mode), m_MinSize(0.1f), m_MaxSize(0.1f), m_MinEnergy(3.0f), m_MaxEnergy(3.0f),
      m_MinEmission(50.0f), m_MaxEmission(50.0f), m_WorldVelocity(Vector3f::zero), m_LocalVelocity(Vector3f::zero),
      m_RndVelocity(Vector3f::zero), m_EmitterVelocityScale(0.05f), m_TangentVelocity(Vector3f::zero),
      m_UseWorldSpace(true), m_OneShot(false), m_CurrentEmitterPosition(Vector3f::zero),
      m_PreviousEmitterPosition(Vector3f::zero), m_Emit(true), m_EmissionRemainder(0.0f),
      m_PositionResetPending(true), m_ReservedRoom(0), m_ActiveLink(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // The link is a member, so the global list must let go of it before the emitter's memory does.
    m_ActiveLink.RemoveFromList();
}

Rand& ParticleEmitter::GetEmissionRand()
{
    return gEmissionRand;
}

float ParticleEmitter::FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float ParticleEmitter::FrameInvDeltaTime()
{
    TimeManager* time = GetTimeManager();
    // A zero delta time gives an inverse of 0, so the emitter's motion adds no velocity in that
    // frame instead of an infinite one.
    return time != nullptr && time->GetDeltaTime() > 0.0f ? time->GetInvDeltaTime() : 0.0f;
}

void ParticleEmitter::InstallUpdateHook()
{
    GetSubsystemHooks().updateAllParticleSystems = &ParticleEmitter::UpdateAllParticleSystems;
}

void ParticleEmitter::UninstallUpdateHook()
{
    GetSubsystemHooks().updateAllParticleSystems = nullptr;
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    // The emitters are taken by instance ID first: an update (a collision message to a script) may
    // unlink or destroy any emitter, this one or a later one. The list is kept between frames.
    static std::vector<SInt32> emitters;
    // The vector is static and cleared on entry, so this function must not be called again from
    // inside an update. Emitters that join the list during the loop wait for the next frame.
    emitters.clear();
    for (List::iterator i = gActiveEmitters.begin(); i != gActiveEmitters.end(); ++i)
        emitters.push_back(static_cast<ListNode<ParticleEmitter*>&>(*i).GetData()->GetInstanceID());
    const float dt = FrameDeltaTime();
    for (SInt32 id : emitters)
        if (ParticleEmitter* emitter = dynamic_cast<ParticleEmitter*>(Object::IDToPointer(id)))
            emitter->UpdateParticleSystem(dt);
}

void ParticleEmitter::UpdateParticleSystem(float dt)
{
    if (!IsActive())
        return;
    // 1. The frame's record for the other components.
    m_PrivateInfo.spawnMaxSize = m_MaxSize;
    // Without an animator, or with a stopped one, this value stands; an animator that simulates
    // overwrites it with the grown size.
    m_PrivateInfo.grownMaxSize = m_MaxSize;
    m_PrivateInfo.maxLifetime = m_MaxEnergy;
    m_PrivateInfo.worldSpace = m_UseWorldSpace;
    // Set here and never cleared by a frame; only Activate and AwakeFromLoad reset it, so it still
    // holds after emission is switched off.
    if (m_Emit)
        m_PrivateInfo.everEmitted = true;
    m_PrivateInfo.emitting = m_Emit;
    // 2. Emission, unless a burnt-out one-shot system is about to destroy itself.
    ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
    // Since emitting was just set from m_Emit, only a fired animator can hold emission back here.
    // A one-shot system therefore gets its first burst while armed, is fired by the update that
    // sees those particles, and once they are gone emits no second burst, so that UpdateAnimator
    // finds it empty and destroys the object.
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() &&
                    animator->WillAutoDestructIfNoParticles(m_PrivateInfo)))
        TimedEmit(dt);
    // 3. Aging and motion.
    const SInt32 selfID = GetInstanceID();
    if (animator != nullptr)
        animator->UpdateAnimator(m_Positions, m_Particles, m_PrivateInfo, dt);
    // 4. Collisions; their messages may destroy this emitter.
    if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
    {
        collider->UpdateParticleCollider(m_Positions, m_Particles, m_PrivateInfo, dt);
        // The check compares the looked-up pointer with this and reads no member, so it works even
        // if the emitter was destroyed.
        if (Object::IDToPointer(selfID) != this)
            return;
    }
    // 5. The renderer's bounds and visibility.
    if (ParticleRenderer* renderer = QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
}

void ParticleEmitter::TimedEmit(float dt)
{
    // 1. The room: the most particles this emitter's rate and life can keep alive.
    const size_t bound = m_OneShot ? LimitedCount(std::round(m_MaxEmission)) : LimitedCount(std::trunc(m_MaxEmission * m_MaxEnergy) + 1.0f);
    // The room only grows, so lowering the rate or life later does not lower the cap used below.
    if (bound > m_ReservedRoom)
    {
        m_ReservedRoom = bound;
        m_Positions.reserve(bound);
        m_Particles.reserve(bound);
    }
    // 2. How many this frame.
    size_t count = 0;
    if (!m_OneShot)
    {
        const float r = gEmissionRand.GetFloat();
        // The draw blends the two rates, and the fraction is carried so that low rates still emit.
        // At 50 per second and dt = 0.03125 the first sum is 1.5625: one particle comes out and
        // 0.5625 stays, and the next sum of 2.125 gives two.
        const float sum = m_EmissionRemainder + (m_MaxEmission * (1.0f - r) + m_MinEmission * r) * dt;
        if (sum >= float(kMaxParticleCount))
        {
            // More than any emitter holds (an infinite rate too): fill the room, carry nothing.
            count = kMaxParticleCount;
            m_EmissionRemainder = 0.0f;
        }
        else if (std::isfinite(sum))
        {
            // A negative rate emits nothing and carries its fraction, as truncation toward zero gives.
            const float whole = std::trunc(sum);
            count = whole > 0.0f ? size_t(whole) : 0;
            m_EmissionRemainder = sum - whole;
        }
        else
            m_EmissionRemainder = 0.0f;
    }
    else if (m_Particles.empty())
    {
        const float r = gEmissionRand.GetFloat();
        const float wanted = std::round(m_MaxEmission * (1.0f - r) + m_MinEmission * r);
        // LimitedCount turns negatives and NaN into the full limit, so they must be stopped here
        // and give 0.
        count = wanted >= 1.0f ? LimitedCount(wanted) : 0;
    }
    // 3. No more than the room left.
    const size_t held = m_Particles.size();
    // Script emission may have pushed the number held past the reserved room, and the comparison
    // keeps the unsigned difference from wrapping. Particles cut off here are lost, not added to
    // the remainder.
    count = std::min(count, m_ReservedRoom > held ? m_ReservedRoom - held : 0);
    // 4. Where the emitter is.
    if (m_UseWorldSpace)
    {
        // This runs even when nothing is emitted, so that the distance between the two positions
        // stays that of a single frame.
        m_PreviousEmitterPosition = m_CurrentEmitterPosition;
        Transform* transform = QueryComponent<Transform>();
        m_CurrentEmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    }
    else
    {
        m_PreviousEmitterPosition = Vector3f::zero;
        m_CurrentEmitterPosition = Vector3f::zero;
    }
    // 5. The new particles.
    if (count > 0)
        Emit(unsigned(count));
}

void ParticleEmitter::Emit(unsigned count)
{
    if (count == 0)
        return;
    // On the first counted emission there is no earlier position to trust, so both are set to the
    // present one and the particles inherit no emitter motion.
    if (m_PositionResetPending)
    {
        ResetEmitterPos();
        m_PositionResetPending = false;
    }
    const size_t old = m_Particles.size();
    // A request past the limit is cut to the slots left; a full emitter returns below without
    // calling SetupParticles.
    const size_t grown = std::min<size_t>(old + count, kMaxParticleCount);
    if (grown <= old)
        return;
    // Slots that a concrete emitter cannot fill hold nothing alive.
    m_Positions.resize(grown, Vector3f::zero);
    // The energy of 0 means that an unfilled slot is removed by the next animator pass that
    // simulates.
    Particle none = {Vector3f::zero, 0.0f, 0, ColorRGBA32(0, 0, 0, 0)};
    m_Particles.resize(grown, none);
    // The emission frame: a velocity offset and the rotation of the spawn shapes.
    Transform* transform = QueryComponent<Transform>();
    Matrix3x3f rotation;
    Vector3f velocityOffset;
    if (m_UseWorldSpace)
    {
        // Read again because this method is public and the emitter may have moved since the last
        // timed emission.
        m_CurrentEmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
        if (transform != nullptr)
            QuaternionToMatrix(transform->GetRotation(), rotation);
        else
            rotation.SetIdentity();
        // An emitter that moved 0.5 units in a 0.02 second frame has a speed of 25, of which the
        // default scale of 0.05 passes on 1.25.
        velocityOffset = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                         (m_CurrentEmitterPosition - m_PreviousEmitterPosition) * FrameInvDeltaTime() *
                             m_EmitterVelocityScale;
    }
    else
    {
        // Local particles are carried along by the transform when drawn, so the spawn shape stays
        // unrotated and no emitter motion is added; only the world velocity has to be turned into
        // local space.
        rotation.SetIdentity();
        velocityOffset = m_LocalVelocity +
                         (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
    SetupParticles(m_Positions, m_Particles, velocityOffset, rotation, old);
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                           const ColorRGBA32& color)
{
    if (m_Particles.size() >= size_t(kMaxParticleCount))
        return;
    // One tick is added to the converted life here, while WriteParticles stores the conversion as
    // it is.
    Particle particle = {velocity, size, SecondsToTicks(energy) + 1, color};
    m_Particles.push_back(particle);
    m_Positions.push_back(position);
    // An emitter that was off the list may have become active through this particle, and it must
    // be linked for the frame update to reach it.
    UpdateActiveList();
}

void ParticleEmitter::ResetEmitterPos()
{
    Transform* transform = QueryComponent<Transform>();
    m_CurrentEmitterPosition = m_UseWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    // Equal positions make the next motion term zero, so a jump to a new place is not taken for
    // speed.
    m_PreviousEmitterPosition = m_CurrentEmitterPosition;
}

void ParticleEmitter::ClearParticles()
{
    m_Positions.clear();
    m_Particles.clear();
    UpdateActiveList();
}

bool ParticleEmitter::ReadParticles(SimpleParticle* out, int start, int count) const
{
    // The sum is formed in 64 bits because start + count could overflow an int and slip past the
    // check. On failure nothing is written to out.
    if (start < 0 || count < 0 || SInt64(start) + count > SInt64(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[size_t(start + i)];
        SimpleParticle& s = out[i];
        s.position = m_Positions[size_t(start + i)];
        s.velocity = p.velocity;
        s.size = p.size;
        s.energy = TicksToSeconds(p.energy);
        s.color = p.color;
    }
    return true;
}

void ParticleEmitter::WriteParticles(const SimpleParticle* in, int count)
{
    if (count > kMaxParticleCount)
    {
        ErrorString(Format("You are assigning more than %d particles", kMaxParticleCount));
        count = kMaxParticleCount;
    }
    // A null array or a negative count empties the emitter.
    if (count < 0 || in == nullptr)
        count = 0;
    m_PrivateInfo.bounds.Init();
    m_Positions.resize(size_t(count));
    m_Particles.resize(size_t(count));
    // Particles without life are dropped; the others keep their order.
    size_t w = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& s = in[i];
        m_PrivateInfo.bounds.Encapsulate(s.position);
        // Each entry is written to slot w, which advances only if it has life, so the next entry
        // overwrites a dead one. Lives of 2, 0 and 1 seconds leave the first and third in slots 0
        // and 1, and the resize below cuts the rest.
        Particle& p = m_Particles[w];
        m_Positions[w] = s.position;
        p.velocity = s.velocity;
        p.size = s.size;
        p.energy = SecondsToTicks(s.energy);
        p.color.Set(s.color);
        if (p.energy > 0)
            ++w;
    }
    m_Positions.resize(w);
    m_Particles.resize(w);
}

void ParticleEmitter::SetEmit(bool emit)
{
    // Repeating the present value must not reset the position, or calling this every frame would
    // cancel the inherited motion.
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    UpdateActiveList();
    if (emit)
        ResetEmitterPos();
}

void ParticleEmitter::UpdateActiveList()
{
    const bool active = IsActive();
    // The link is added only when it is not in the list already, so this can be called after any
    // change of state.
    if (active && !m_ActiveLink.IsInList())
        gActiveEmitters.push_back(m_ActiveLink);
    else if (!active && m_ActiveLink.IsInList())
        m_ActiveLink.RemoveFromList();
}

void ParticleEmitter::Activate()
{
    ResetEmitterPos();
    // An armed animator on an empty system must then wait for new emission before it may destroy
    // the object.
    m_PrivateInfo.everEmitted = false;
    if (!m_ActiveLink.IsInList())
        gActiveEmitters.push_back(m_ActiveLink);
}

void ParticleEmitter::Deactivate(Krelo::DeactivateOperation)
{
    // The particles stay in their arrays; only the frame update stops reaching them.
    m_ActiveLink.RemoveFromList();
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ResetEmitterPos();
    if ((mode & 1) != 0)
        m_PrivateInfo.everEmitted = false;
    // An emptied one-shot emitter meets TimedEmit's condition for a new burst.
    if (m_OneShot)
        ClearParticles();
    UpdateActiveList();
}

void ParticleEmitter::KillParticle(ParticlePositions& positions, ParticleArray& particles, size_t i)
{
    // The index must be valid and the arrays not empty. Removing index 1 of A, B, C, D leaves A,
    // D, C, so the order changes and a caller in a loop has to look at slot i again. For the last
    // particle the copy goes onto itself.
    positions[i] = positions.back();
    particles[i] = particles.back();
    positions.pop_back();
    particles.pop_back();
}

template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Emit, "m_Emit", kSimpleEditorMask);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kSimpleEditorMask);
    transfer.Transfer(m_MaxSize, "maxSize", kSimpleEditorMask);
    transfer.Transfer(m_MinEnergy, "minEnergy", kSimpleEditorMask);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kSimpleEditorMask);
    transfer.Transfer(m_MinEmission, "minEmission", kSimpleEditorMask);
    transfer.Transfer(m_MaxEmission, "maxEmission", kSimpleEditorMask);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kSimpleEditorMask);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kSimpleEditorMask);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kSimpleEditorMask);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    // Version 1 stored the scale 40 times larger.
    if (transfer.IsOldVersion(1))
        m_EmitterVelocityScale /= 40.0f;
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

IMPLEMENT_CLASS(ParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)
// The concrete emitters' transfers run this one.
template void ParticleEmitter::Transfer(ProxyTransfer&);
// The template's body is in this source file, so other source files can link only against the
// instantiations listed here; a further transfer type needs its own line.
template void ParticleEmitter::Transfer(SafeBinaryRead&);
template void ParticleEmitter::Transfer(StreamedBinaryWrite<false>&);
template void ParticleEmitter::Transfer(StreamedBinaryRead<true>&);
template void ParticleEmitter::Transfer(StreamedBinaryRead<false>&);
template void ParticleEmitter::Transfer(RemapPPtrTransfer&);
